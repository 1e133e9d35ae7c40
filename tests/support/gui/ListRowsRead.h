#pragma once

#include <QString>

class QListWidget;

// The first row of the list whose text does not fit the room its row shows
// once scrolled into sight, "<text>: <shown> px for <needed> px"; "" when
// every row reads whole.
QString CutListRow(QListWidget* list);
