#pragma once

#include <QUndoStack>

#include <functional>

class QString;

// The program's one undo stack. Every edit of show content is a command on
// it; the show counts as changed while it holds a done command (position
// above 0: the clean state is never set, so clean means "nothing done since
// the last clear"). Used in the GUI thread only; no undo limit, so nothing is
// dropped for want of room; commands never merge.
//
// The conventions every mutator of show content follows:
// - it takes a trailing bool undo flag: false applies the change at once and
//   pushes nothing (loaders and the commands' own redo/undo call it so);
//   true builds the command and pushes it, and the push runs its redo;
// - where applying at once is itself done by a command, the caller builds
//   the command, calls its redo and deletes it without pushing;
// - a group edit is a macro: beginMacro(text), one push per channel,
//   endMacro(); one undo reverts the children newest first.
extern QUndoStack gUndoStack;

// Pushes a command so that a run of the same setting leaves one step: when
// the command an undo would revert has a text beginning with runPrefix, it is
// undone first (and so dropped by the push); only then is the new command
// made, so that it takes the value from before the run as its old one.
void PushReplacingRun(const QString& runPrefix, const std::function<QUndoCommand*()>& make);
