/*
 * Fills a running console with a fixed set of sample content, then has the console save it to a
 * file and load that file back. Each step works on the console's shared stores and returns an
 * empty string on success or the reason it failed; Make runs the steps in order and stops at the
 * first reason. The dimmers and heads are patched first, because the effects and colours name
 * those channels by number. Constants tie the two patch steps together, so a change to the dimmers
 * must be carried into them.
 */
#include "SampleShow.h"

#include "ColourPickDlg.h"
#include "FixtureLibrary.h"
#include "GuiNavigator.h"
#include "MainFrame.h"
#include "Memory.h"
#include "MemoryStore.h"
#include "PatchStore.h"
#include "Scene.h"
#include "Selection.h"
#include "Show.h"
#include "Triggers.h"

#include <QSettings>
#include <QTemporaryFile>

namespace
{
// The heads follow the eight dimmer channels and their ten slots: two of
// the nine-slot model, then one of the twelve-slot model.
const int cFirstHead = 8;
// Counts the nine-slot heads alone. It also sets how many channels the ellipse takes, so the beam
// head at channel 10 stays out of the shape.
const int cHeads = 2;
// Zero-based, and equal to the sum of the dimmers' footprints: 6 x 1 + 2 x 2 = 10. A smaller value
// would overlap the last dimmer, which ends at 9.
const int cHeadAddress = 10;

// One attribute of a custom model. CustomModel narrows the numbers to 16 bits, so they must fit
// there.
struct T_Row
{
    const char* name;
    // Slot within the head, counted from 1, unlike the zero-based addresses and channels of the
    // patch.
    int channel;
    // Second slot of a 16-bit attribute, or -1 for none: Pan has 2 and 3, Red only 6.
    int fine;
    // On the 16-bit scale even for a one-slot attribute: Zoom's 32768 is the middle.
    int home;
};

// Intensity, 16-bit pan and tilt, RGBW: the nine slots both models share.
const T_Row cHeadRows[] = {{"Intensity", 1, -1, 0}, {"Pan", 2, 3, 32768}, {"Tilt", 4, 5, 32768}, {"Red", 6, -1, 0},
                           {"Green", 7, -1, 0},     {"Blue", 8, -1, 0},   {"White", 9, -1, 0}};
// Appended to the shared rows, so the slots go on from 10 and must end at the beam head's
// footprint of 12.
const T_Row cBeamRows[] = {{"Gobo", 10, -1, 0}, {"Prism", 11, -1, 0}, {"Zoom", 12, -1, 32768}};

// Channels and addresses run on across both kinds: the one-slot dimmers take channels 0 to 5 at
// addresses 0 to 5, the 16-bit ones channels 6 and 7 at 6-7 and 8-9. Nothing is patched if either
// model is missing, since the items are handed over together at the end.
QString PatchDimmers()
{
    QList<PatchItem> items;
    const struct
    {
        const char* model;
        int channels;
        int footprint;
    } kinds[] = {{"Dimmer (1ch)", 6, 1}, {"Dimmer - 16 bit (2ch)", 2, 2}};
    int address = 0;
    BYTE channel = 0;
    for (const auto& kind : kinds) {
        const int id = FixtureLibrary::GetId(QStringLiteral("Generic"), QString::fromLatin1(kind.model));
        if (id <= 0)
            return QStringLiteral("the fixture library has no Generic %1").arg(QString::fromLatin1(kind.model));
        for (int i = 0; i < kind.channels; ++i) {
            PatchItem item;
            item.fixtureId = id;
            item.channel = channel++;
            item.make = QStringLiteral("Generic");
            item.model = QString::fromLatin1(kind.model);
            item.startDmx = address;
            item.endDmx = address + kind.footprint - 1;
            item.startList = {WORD(address)};
            items.append(item);
            address += kind.footprint;
        }
    }
    return gPatchStore.AddPatch(items, true) ? QString() : QStringLiteral("the patch was refused");
}

// A model of the console's own custom library, added unless it is there;
// its id, or 0 with the reason in why.
int CustomModel(const QString& make, const QString& model, const QList<T_Row>& rows, QString* why)
{
    // A model already in the library is reused as it stands, so a change to the row tables does
    // not reach a library that holds this make and model.
    if (FixtureLibrary::GetId(make, model) <= 0) {
        QList<T_Attribute> attributes;
        for (const T_Row& row : rows) {
            T_Attribute attribute;
            attribute.name = QString::fromLatin1(row.name);
            attribute.channel = quint16(row.channel);
            attribute.fine_chan = qint16(row.fine);
            attribute.home = quint16(row.home);
            attribute.value = attribute.home;
            attributes.append(attribute);
        }
        if (!FixtureLibrary::AddCustom(make, model, attributes)) {
            *why = QStringLiteral("the custom %1 could not be added").arg(model);
            return 0;
        }
    }
    // Asked again after the add, so that a new model and one already present get their id the same
    // way.
    const int id = FixtureLibrary::GetId(make, model);
    if (id <= 0)
        *why = QStringLiteral("the custom library has no %1 %2").arg(make, model);
    return qMax(id, 0);
}

// Three moving heads of the console's own custom library after the dimmers:
// two with intensity, 16-bit pan and tilt and RGBW (for the live scene's
// shape), and one that adds gobo, prism and zoom.
QString PatchHeads()
{
    const QString make = QStringLiteral("Sample");
    QList<T_Row> rows;
    for (const T_Row& row : cHeadRows)
        rows << row;
    QList<T_Row> beamRows = rows;
    for (const T_Row& row : cBeamRows)
        beamRows << row;
    const struct
    {
        QString model;
        QList<T_Row> rows;
        int count;
        int footprint;
    } kinds[] = {{QStringLiteral("Moving Head (9ch)"), rows, cHeads, 9},
                 {QStringLiteral("Beam Head (12ch)"), beamRows, 1, 12}};
    QList<PatchItem> items;
    // Both run on through the kinds: the heads take channels 8 to 10 at addresses 10-18, 19-27 and
    // 28-39.
    BYTE channel = cFirstHead;
    int address = cHeadAddress;
    for (const auto& kind : kinds) {
        QString why;
        const int id = CustomModel(make, kind.model, kind.rows, &why);
        // No head has been patched at this point, but a model added for an earlier kind stays in
        // the custom library.
        if (id <= 0)
            return why;
        for (int i = 0; i < kind.count; ++i) {
            PatchItem item;
            item.fixtureId = id;
            item.channel = channel++;
            item.make = make;
            item.model = kind.model;
            item.startDmx = address;
            item.endDmx = address + kind.footprint - 1;
            item.startList = {WORD(address)};
            items.append(item);
            address += kind.footprint;
        }
    }
    return gPatchStore.AddPatch(items, true) ? QString() : QStringLiteral("the heads' patch was refused");
}

// In the live scene: a step animation chasing the intensity of the six
// dimmers and an ellipse on the two heads.
QString AddLiveEffects()
{
    Scene* live = GetLiveScene();
    if (!live)
        return QStringLiteral("the console has no live scene");
    T_AnimateParams animation;
    animation.Type = T_AnimateParams::eIntensity;
    animation.Direction = T_AnimateParams::eForward;
    animation.Speed = 120;
    animation.FadeTime = 200;
    animation.Active = true;
    // The length is given because the first channel is 0: without it the array would end at that
    // byte and be empty.
    animation.channels = QByteArray("\x00\x01\x02\x03\x04\x05", 6);
    live->AddAnimation(animation);

    T_ShapeParams shape;
    shape.Type = T_ShapeParams::eEllipse;
    shape.Speed = 4000;
    shape.ExtX = 20;
    shape.ExtY = 15;
    shape.Spread = 50;
    shape.Active = true;
    for (int i = 0; i < cHeads; ++i)
        shape.channels.append(char(cFirstHead + i));
    live->AddShape(shape);
    // Exactly one of each is expected, so the live scene must hold no effects before this step.
    if (live->AnimationCount() != 1 || live->ShapeCount() != 1)
        return QStringLiteral("the live scene did not take its animation and shape");
    return QString();
}

// The memories as a show file holds them; the store reads them the way a
// load does.
QString MemoryText()
{
    QString text;
    // %3 stands twice in the text and a single arg call fills both, so a cue's fade in and fade
    // out are equal.
    const auto cue = [&text](int memory, int index, int fadeIn, const QList<QPair<int, int>>& levels) {
        text += QStringLiteral("[Memory%1-Cue%2]\nName=\nFadeIn=%3\nFadeOut=%3\nLinkTime=0\n")
                    .arg(memory)
                    .arg(index)
                    .arg(fadeIn);
        for (const auto& level : levels)
            text += QStringLiteral("Channel%1_Level=%2\n").arg(level.first).arg(level.second);
    };
    // The cue count is written as given, so it must match the cue calls that follow, whose indexes
    // start at 0.
    const auto memory = [&text](int number, const QString& name, bool chase, int cues) {
        text += QStringLiteral("[Memory%1]\nName=%2\nIsChase=%3\nChaseBpm=120\nXfade=50\nDirection=0\nNumScenes=%4\n")
                    .arg(number)
                    .arg(name)
                    .arg(chase ? QStringLiteral("true") : QStringLiteral("false"))
                    .arg(cues);
    };
    memory(0, QStringLiteral("Opening"), false, 3);
    // Levels span 16 bits: 65535 is full, 49152 three quarters and 32768 half.
    cue(0, 0, 2000, {{1, 65535}, {2, 65535}});
    cue(0, 1, 3000, {{1, 32768}, {3, 65535}, {4, 65535}});
    cue(0, 2, 5000, {{5, 65535}, {6, 49152}, {7, 65535}});
    memory(1, QStringLiteral("Running lights"), true, 4);
    // Step 0 lights Channel1 alone, step 3 Channel4, each with a fade of 0.
    for (int step = 0; step < 4; ++step)
        cue(1, step, 0, {{step + 1, 65535}});
    memory(2, QStringLiteral("Blackout wash"), false, 1);
    cue(2, 0, 1000, {{7, 40000}, {8, 40000}});
    return text;
}

QString AddMemories()
{
    QTemporaryFile file;
    if (!file.open())
        return QStringLiteral("no temporary file for the memories");
    file.write(MemoryText().toUtf8());
    // Closing flushes the text before QSettings opens the file by name. The file is removed only
    // when the QTemporaryFile goes out of scope, after the settings.
    file.close();
    QSettings settings(file.fileName(), QSettings::IniFormat);
    for (WORD number : {WORD(0), WORD(1), WORD(2)}) {
        auto* memory = new Memory(number);
        memory->Load(settings);
        gMemoryStore.AddMemory(memory);
    }
    return QString();
}
// Colours for the colour pages: each head its own live colour (the rings
// over the colour picker's field), and the picker's recent colours (its
// swatches), which the show file keeps.
QString AddColours()
{
    // Make runs AddLiveEffects before this, which ends the build when there is no live scene.
    Scene* live = GetLiveScene();
    const QColor heads[] = {QColor::fromHsv(210, 220, 255), QColor::fromHsv(30, 170, 255),
                            QColor::fromHsv(300, 90, 255)};
    // Counts up with the colours, so they land on channels 8, 9 and 10; a further colour would
    // need a further head.
    BYTE channel = cFirstHead;
    for (const QColor& colour : heads) {
        gSelection.SetSelection(QByteArray(1, char(channel++)));
        live->NewColour(colour, eModifyPress, eFanOff);
        live->NewColour(colour, eModifyRelease, eFanOff);
    }
    gSelection.Clear();
    auto* picker = qobject_cast<ColourPickDlg*>(gGuiNavigator.GetPage(eColourPickPage));
    if (!picker)
        return QStringLiteral("the console has no colour picker page");
    QList<QColor> recent;
    // Hue climbs by 47 while saturation falls by 25: the first is hue 10 at 255, the last hue 292
    // at 105. A twelfth colour would have a negative saturation, which QColor does not accept.
    for (int i = 0; i < 7; ++i)
        recent << QColor::fromHsv((i * 47 + 10) % 360, 255 - i * 25, 255);
    picker->SetRecentColours(recent);
    return QString();
}

// Three remote triggers for the trigger pages: a UDP text playing the cue
// list, a Cue Change report to a listener on this machine and the OSC Play
// Memory trigger.
QString AddTriggers()
{
    T_Trigger go;
    go.Name = QStringLiteral("Band GO");
    go.Type = eTriggerUdp;
    go.Action = eActionPlayMemory;
    go.GpiMode = eGpiLatch;
    // The cue list "Opening" from MemoryText.
    go.Memory = 0;
    go.Scene = 1;
    go.Level = 80;
    go.FadeTime = 2500;
    go.Port = 9471;
    go.Message = QStringLiteral("GO\r");
    T_Trigger report;
    report.Name = QStringLiteral("Cue report");
    report.Type = eTriggerUdp;
    report.Action = eActionCueChange;
    report.IpAddress = QStringLiteral("127.0.0.1");
    report.Port = 9472;
    report.Message = QStringLiteral("Tessra::CueInfo::$n::$p:$m:$c::l=$l%::t=$tms");
    T_Trigger osc;
    osc.Name = QStringLiteral("Desk OSC");
    osc.Type = eTriggerOsc;
    osc.Action = eActionPlayMemory;
    osc.Port = 9470;
    osc.Message = QStringLiteral("/PlayMemory/Page=$p/Memory=$m/Cue=$c/Level=$l/Fade=$t");
    for (const T_Trigger& trigger : {go, report, osc}) {
        // The first refusal ends the step; triggers stored before it remain.
        if (!Triggers::GetInstance()->StoreTrigger(trigger))
            return QStringLiteral("the trigger '%1' was refused").arg(trigger.Name);
    }
    return QString();
}
} // namespace

namespace SampleShow
{
// A failure undoes nothing: what the earlier steps made stays in the console. The file is written
// only after every step has succeeded.
QString Make(MainFrame* console, const QString& path)
{
    Show* show = console->CurrentShow();
    if (!show)
        return QStringLiteral("the console has no show");
    QString why = PatchDimmers();
    if (why.isEmpty())
        why = PatchHeads();
    if (why.isEmpty())
        why = AddMemories();
    if (why.isEmpty())
        why = AddLiveEffects();
    if (why.isEmpty())
        why = AddColours();
    if (why.isEmpty())
        why = AddTriggers();
    if (!why.isEmpty())
        return why;
    if (!show->SaveAs(path))
        return QStringLiteral("the show could not be written to ") + path;
    if (!console->LoadShow(path, false))
        return QStringLiteral("the written show could not be loaded");
    return QString();
}
} // namespace SampleShow
