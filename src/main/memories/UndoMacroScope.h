#pragma once

#include "UndoStack.h"

#include <QString>

// One undo macro for the lifetime of the scope: whatever is pushed
// inside it becomes one step of the history, closed also on an early return.
class UndoMacroScope
{
public:
    explicit UndoMacroScope(const QString& text) { gUndoStack.beginMacro(text); }
    ~UndoMacroScope() { gUndoStack.endMacro(); }
    UndoMacroScope(const UndoMacroScope&) = delete;
    UndoMacroScope& operator=(const UndoMacroScope&) = delete;
};
