#pragma once

#include <QString>

class QListWidget;
class QListWidgetItem;
class QSlider;
class Scene;

// The effect pages' lists: a first row for the next effect (no scene, id -1)
// and one row per effect of a scene, each carrying beside its text the scene
// it belongs to and the effect's id. Row texts are written by the program
// (effect names), never taken from a show file, since the rows are painted
// as HTML.
namespace EffectRows
{
constexpr int cNewRowId = -1;
constexpr int cRowHeight = 40;

void Add(QListWidget* list, const QString& text, Scene* scene, int id);
// -1 for no row and for the first row.
int IdOf(const QListWidgetItem* row);
// Null for no row and for the first row.
Scene* SceneOf(const QListWidgetItem* row);
// Makes the row carrying id current; false (nothing changed) when none does.
bool MakeCurrent(QListWidget* list, int id);
// The largest id of the list's rows, -1 for none: ids only grow, so it is
// the newest effect's.
int NewestId(const QListWidget* list);

// A plus or minus press on a value row: false, and nothing done, when the
// slider already stands at that end; otherwise the slider moves by delta.
bool CanStep(const QSlider* slider, int delta);
} // namespace EffectRows
