#pragma once

// A page test that does not expect a message box would otherwise sit in the
// box's own event loop until CTest's time-out ends the whole program, with
// nothing said about why. Installed by TESSRA_TEST_MAIN, this watch fails the
// running test at once when a message box starts waiting while no answer is
// expected, names the box's title, and dismisses the box (as NAV would) so
// the test goes on to its end.
//
// Whoever answers boxes in a test says so by holding an ExpectPrompt for as
// long as an answer may come: OperatorAnswers holds one per queued answer,
// WhenReady one per pending action; a test that answers a box its own way
// holds one itself. GUI thread only.
class UnexpectedPrompts
{
public:
    static void Install();
    // The answers expected now.
    static int Expected();
    // Boxes that came unexpected since the program started.
    static int Count();

private:
    friend class ExpectPrompt;
    static void Add(int count);
};

// While it lives, a message box is expected (and answered by its holder).
class ExpectPrompt
{
public:
    ExpectPrompt() { UnexpectedPrompts::Add(1); }
    ~ExpectPrompt() { UnexpectedPrompts::Add(-1); }
    ExpectPrompt(const ExpectPrompt&) = delete;
    ExpectPrompt& operator=(const ExpectPrompt&) = delete;
};
