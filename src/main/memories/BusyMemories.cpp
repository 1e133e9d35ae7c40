/*
 * Keeps the set of marked numbers as bits in atomic 64-bit words. Mark sets a bit and then calls
 * the hook, even for a number too large to keep. Take swaps each non-empty word for zero, so a
 * mark is handed out once.
 */
#include "BusyMemories.h"

static_assert(BusyMemories::cSize % 64 == 0, "whole words of marks");

void BusyMemories::Mark(WORD number)
{
    if (number < cSize)
        mWords[number / 64].fetch_or(quint64(1) << (number % 64));
    if (void (*hook)(WORD) = mHook.load(std::memory_order_relaxed))
        hook(number);
}

bool BusyMemories::AnyMarkedBut(WORD except) const
{
    for (int word = 0; word < cWords; ++word) {
        quint64 bits = mWords[word].load();
        // Number 300 is bit 44 of word 4. An exception outside the set matches no word and hides
        // nothing.
        if (except / 64 == word)
            bits &= ~(quint64(1) << (except % 64));
        if (bits != 0)
            return true;
    }
    return false;
}

bool BusyMemories::IsMarked(WORD number) const
{
    return number < cSize && (mWords[number / 64].load(std::memory_order_acquire) & (quint64(1) << (number % 64)));
}

BusyMemories::T_Taken BusyMemories::Take()
{
    T_Taken taken;
    for (int word = 0; word < cWords; ++word) {
        // A plain read first: most words of a resting show are empty, and
        // an empty one needs no locked exchange.
        if (mWords[word].load(std::memory_order_relaxed) != 0)
            taken.mWords[word] = mWords[word].exchange(0, std::memory_order_acq_rel);
    }
    return taken;
}
