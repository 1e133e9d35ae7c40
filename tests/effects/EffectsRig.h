#pragma once

#include "EngineRig.h"
#include "FixtureCtrl.h"
#include "PatchStore.h"
#include "Scene.h"
#include "Selection.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QPointF>
#include <QtTest>

// Small helpers of the effects tests, on the one engine rig of the program.
namespace EffectsRig
{
// Patches channels 0..types.size()-1, one fixture type each, side by side.
inline bool PatchRow(EngineRig& rig, const QList<int>& types)
{
    static const int cFootprints[] = {9, 4, 1};
    int slot = 0;
    for (int ch = 0; ch < types.size(); ++ch) {
        if (!rig.Patch(ch, EngineRig::E_Fixture(types.at(ch)), slot))
            return false;
        slot += cFootprints[types.at(ch)];
    }
    return true;
}

// The live scene as fixture control reaches it (the console wires this at
// start-up): a pan/tilt press copies the live position from there.
inline void WireLiveScene()
{
    gPatchStore.SetLiveSceneSource([]() -> LiveSceneLink* { return GetLiveScene(); });
}

inline QList<int> Repeat(int count, int type)
{
    QList<int> types;
    for (int i = 0; i < count; ++i)
        types << type;
    return types;
}

inline QByteArray Channels(int count)
{
    QByteArray channels;
    for (int ch = 0; ch < count; ++ch)
        channels.append(char(ch));
    return channels;
}

inline void Select(const QByteArray& channels)
{
    gSelection.SetSelection(channels);
}

// A cue of the rig's own: the given channels used, master full (showing).
inline void UseChannels(Scene& scene, const QByteArray& channels)
{
    for (const char ch : channels)
        scene.SetUsed(BYTE(ch), true);
}

inline bool Near(const QPointF& a, const QPointF& b, double tolerance = 1e-3)
{
    return qAbs(a.x() - b.x()) <= tolerance && qAbs(a.y() - b.y()) <= tolerance;
}

inline QString PointText(const QPointF& p)
{
    return QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y());
}
} // namespace EffectsRig
