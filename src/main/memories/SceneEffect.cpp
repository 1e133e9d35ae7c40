/*
 * Joins an effect's display name without separators, so on carries its own spaces.
 */
#include "SceneEffect.h"

#include "ChannelList.h"

QString EffectName(const QString& type, const QString& on, const QByteArray& channels)
{
    return type + on + FormatChannelList(channels);
}
