#pragma once

#include <QUndoStack>

// The program's one undo stack. Every edit of show content is a command on
// it; the show counts as changed while it holds a done command. Used in the
// GUI thread only; no undo limit, so nothing is dropped for want of room.
extern QUndoStack gUndoStack;
