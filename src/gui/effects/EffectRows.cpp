/*
 * Keeps the id and scene of each effect in its list item's own data roles, so that the pages look
 * up an effect from a row, or a row from an id, by scanning the list instead of holding a separate
 * table.
 */
#include "EffectRows.h"

#include "Scene.h"

#include <QListWidget>
#include <QSlider>

namespace EffectRows
{
namespace
{
enum E_Role
{
    eIdRole = Qt::UserRole,
    eSceneRole
};
} // namespace

void Add(QListWidget* list, const QString& text, Scene* scene, int id)
{
    auto* row = new QListWidgetItem(text, list);
    row->setData(eIdRole, id);
    // Stored as a plain QObject pointer, a type QVariant already knows; SceneOf casts it back, and
    // the row does not own the scene.
    row->setData(eSceneRole, QVariant::fromValue(static_cast<QObject*>(scene)));
    row->setSizeHint(QSize(list->width(), cRowHeight));
}

int IdOf(const QListWidgetItem* row)
{
    return row ? row->data(eIdRole).toInt() : cNewRowId;
}

Scene* SceneOf(const QListWidgetItem* row)
{
    return row ? qobject_cast<Scene*>(row->data(eSceneRole).value<QObject*>()) : nullptr;
}

bool MakeCurrent(QListWidget* list, int id)
{
    for (int i = 0; i < list->count(); ++i) {
        if (IdOf(list->item(i)) == id) {
            list->setCurrentRow(i);
            return true;
        }
    }
    return false;
}

int NewestId(const QListWidget* list)
{
    int newest = cNewRowId;
    for (int i = 0; i < list->count(); ++i)
        newest = qMax(newest, IdOf(list->item(i)));
    return newest;
}

bool CanStep(const QSlider* slider, int delta)
{
    return delta > 0 ? slider->value() < slider->maximum() : slider->value() > slider->minimum();
}
} // namespace EffectRows
