#include "UndoStack.h"

QUndoStack gUndoStack;
