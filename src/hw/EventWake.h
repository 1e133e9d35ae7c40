#pragma once

// A kernel event counter that one thread waits on with poll() and any
// thread bumps: a wake that is never lost, whether the waiter sleeps yet or
// not, and that costs the bumping thread one system call.
class EventWake
{
public:
    EventWake();
    ~EventWake();
    EventWake(const EventWake&) = delete;
    EventWake& operator=(const EventWake&) = delete;

    // The descriptor to poll for POLLIN; -1 when the system gave none.
    int Fd() const { return mFd; }
    // Makes the descriptor readable until the next Drain (any thread).
    void Wake();
    // Takes every wake given so far (the waiting thread).
    void Drain();

private:
    int mFd = -1;
};
