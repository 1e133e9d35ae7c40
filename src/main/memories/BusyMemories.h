#pragma once

#include "Types.h"

#include <QtGlobal>

#include <atomic>

// The memory numbers whose tick has work to do: a fixed set of bits that any
// thread marks without a lock and the engine tick takes whole, so that the
// tick walks the busy memories only, in ascending number order.
//
// A writer changes what the tick reads first and marks after it; the tick
// takes the marks first and reads after it. So a mark the tick takes shows
// it the change, and one made after the take stays for the next tick.
class BusyMemories
{
public:
    // Numbers 0..cSize-1: the memories, the live memory (300) and the
    // output scene's number (301); any other number is not kept.
    static constexpr int cSize = 320;
    static constexpr int cWords = cSize / 64;

    // What one take found; ForEach visits it in ascending order.
    class T_Taken
    {
    public:
        template <typename F> void ForEach(F visit) const
        {
            for (int word = 0; word < cWords; ++word) {
                for (quint64 bits = mWords[word]; bits != 0; bits &= bits - 1)
                    visit(WORD(word * 64 + __builtin_ctzll(bits)));
            }
        }

    private:
        friend class BusyMemories;
        quint64 mWords[cWords] = {};
    };

    constexpr BusyMemories() = default;
    BusyMemories(const BusyMemories&) = delete;
    BusyMemories& operator=(const BusyMemories&) = delete;

    // Any thread, no lock. Each mark also calls the hook, after the mark:
    // whoever sleeps until a memory has work (the resting engine) is woken.
    void Mark(WORD number);
    bool IsMarked(WORD number) const;
    // Whether any number but except is marked.
    bool AnyMarkedBut(WORD except) const;
    // Called with the number after every mark, from the marking thread;
    // null for none.
    void SetMarkHook(void (*hook)(WORD)) { mHook.store(hook); }
    // Every mark, the set left empty. The engine thread.
    T_Taken Take();

private:
    std::atomic<quint64> mWords[cWords] = {};
    std::atomic<void (*)(WORD)> mHook{nullptr};
};
