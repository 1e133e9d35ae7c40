#pragma once

#include "Types.h"

// What the record page does, without its screen: the memory the next Add or
// Overwrite acts on, and the two operations. The memory store calls them
// directly whenever no question is needed; the record page shows the
// question (add a cue, or overwrite the only one) and calls them from its
// soft keys. One instance for the program. GUI thread only.
class RecordPageActions
{
public:
    static constexpr WORD cNone = 65535;

    static RecordPageActions& Instance();

    // Remembered when below 300; otherwise ignored.
    void SetMemory(int memory);
    WORD StoredMemory() const { return mMemory; }
    // Another show replaces the one the remembered memory belongs to.
    void Forget() { mMemory = cNone; }

    // A new cue for the remembered memory, after its current cue (one undo
    // step); then the memory is forgotten and the page manager goes back.
    // Nothing at all without a remembered memory; a memory that no longer
    // exists (undone meanwhile) gets nothing.
    void OnBtnAdd();
    // Records the output over the remembered memory: a new memory when the
    // number is free, else its first running cue anew (one undo step). With
    // its fader up the memory then takes its channels on stage; with it down
    // an operator whose live effects moved into the cue is told so. Then the
    // memory is forgotten and, with doGui, the page manager goes back.
    void OnBtnOverwrite(bool doGui);

private:
    RecordPageActions() = default;

    WORD mMemory = cNone;
};
