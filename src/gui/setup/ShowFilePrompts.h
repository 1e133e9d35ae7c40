#pragma once

#include <QString>

// Ask the user for a show file on the file page and return the chosen path:
// "" when cancelled, "error" when the page found no valid choice. GUI thread
// only; they return when the user has chosen or cancelled.

// Open mode: a file with extension in folder (loading, importing).
QString ShowFileDialogPath(QString folder, QString extension);
// Save mode: a name in folder, pre-filled from the current show (saving
// under a new name, export, import).
QString ShowFileSaveDialogPath(QString folder, QString currentShowPath);
