#pragma once

#include "AttribPageBase.h"
#include "ColourRig.h"
#include "FixtureCtrl.h"
#include "FixtureFiles.h"
#include "HwApi.h"
#include "Merger.h"
#include "OperatorAnswers.h"
#include "OrvSlider.h"
#include "PatchStore.h"
#include "Scene.h"
#include "Selection.h"
#include "UndoStack.h"

#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpacerItem>
#include <QStyle>
#include <QVBoxLayout>

// The attribute pages over the colour pages' rig. The main library adds to
// the rig's spot, par and dimmer:
//   4 Acme Beam: intensity, 16-bit pan and tilt, RGB, the colour feature
//     "Colour Wheel" and seven attributes for the attribute page, "Zoom"
//     16-bit up to 1000;
//   5 Acme CMY: intensity, cyan, magenta, yellow, "Colour Wheel", "Gobo";
//   6 Acme Odd: intensity, red, green and blue without limits, "RED" (a
//     colour level by its spelling) and a 16-bit "Shutter" whose highest
//     value the library converter capped below a hazard (199 × 256 + 255);
//   40 one model converted from the generated library with a 16-bit
//     attribute of the attribute page.
// The custom library adds a mover whose 16-bit "Focus" has no limits.
namespace AttribRig
{
const int cBeamId = 4;
const int cCmyId = 5;
const int cOddId = 6;
const int cConvertedId = 40;
const QString cBeam = QStringLiteral("Beam");
const QString cCmy = QStringLiteral("CMY");
const QString cOdd = QStringLiteral("Odd");
const QString cMover = QStringLiteral("Mover16");
const int cBeamFootprint = 17;
const int cCmyFootprint = 6;
const int cOddFootprint = 7;
const int cMoverFootprint = 7;
const QStringList cBeamAttributes = {"Gobo", "Gobo Rotate", "Prism", "Focus", "Zoom", "Iris", "Frost"};

inline QString LibraryRows()
{
    QString rows = QStringLiteral(
        "INSERT INTO fixtures VALUES(4,'Acme','Beam'),(5,'Acme','CMY'),(6,'Acme','Odd');\n"
        "INSERT INTO attributes (parent_id,name,channel,fine_chan,home,minval,maxval,virt_i) VALUES"
        "(4,'Intensity',1,-1,0,0,255,0),(4,'Pan',2,3,32768,0,65535,0),(4,'Tilt',4,5,32768,0,65535,0),"
        "(4,'Red',6,-1,0,0,255,0),(4,'Green',7,-1,0,0,255,0),(4,'Blue',8,-1,0,0,255,0),"
        "(4,'Colour Wheel',9,-1,0,0,255,0),(4,'Gobo',10,-1,0,0,255,0),(4,'Gobo Rotate',11,-1,0,0,255,0),"
        "(4,'Prism',12,-1,0,0,255,0),(4,'Focus',13,-1,128,0,255,0),(4,'Zoom',14,15,0,0,1000,0),"
        "(4,'Iris',16,-1,0,0,255,0),(4,'Frost',17,-1,0,0,255,0),"
        "(5,'Intensity',1,-1,0,0,255,0),(5,'Cyan',2,-1,0,0,255,0),(5,'Magenta',3,-1,0,0,255,0),"
        "(5,'Yellow',4,-1,0,0,255,0),(5,'Colour Wheel',5,-1,0,0,255,0),(5,'Gobo',6,-1,0,0,255,0),"
        "(6,'Intensity',1,-1,0,0,255,0),(6,'Red',2,-1,0,-1,-1,0),(6,'Green',3,-1,0,-1,-1,0),"
        "(6,'Blue',4,-1,0,-1,-1,0),(6,'RED',5,-1,0,0,255,0),(6,'Shutter',6,7,0,0,51199,0);\n"
        "INSERT INTO features VALUES('Colour Wheel',0,'colour'),('Gobo',0,'gobo');\n");
#ifdef FIXTURE_LIBRARY
    if (!QFile::exists(QStringLiteral(FIXTURE_LIBRARY)))
        return rows;
    // The first model of the generated library with a 16-bit attribute that
    // is neither a position, an intensity nor a colour, as the converter
    // wrote it.
    rows += QStringLiteral(
                "ATTACH '%1' AS generated;\n"
                "CREATE TEMP TABLE pick AS SELECT parent_id AS id FROM generated.attributes WHERE fine_chan != -1 "
                "AND upper(name) NOT IN ('PAN','TILT','INTENSITY','MASTER INTENSITY','HAZE','FOG') "
                "AND name NOT LIKE 'red%' AND name NOT LIKE 'green%' AND name NOT LIKE 'blue%' "
                "AND name NOT LIKE 'cyan%' AND name NOT LIKE 'magenta%' AND name NOT LIKE 'yellow%' "
                "AND name NOT LIKE 'white%' AND name NOT LIKE 'amber%' AND name NOT LIKE 'uv%' "
                "AND name NOT LIKE 'lime%' ORDER BY parent_id LIMIT 1;\n"
                "INSERT INTO fixtures SELECT 40, manufacturer, model FROM generated.fixtures "
                "WHERE id = (SELECT id FROM pick);\n"
                "INSERT INTO attributes (parent_id,name,channel,fine_chan,home,minval,maxval,virt_i) "
                "SELECT 40, name, channel, fine_chan, home, minval, maxval, virt_i FROM generated.attributes "
                "WHERE parent_id = (SELECT id FROM pick) ORDER BY id;\n"
                "DETACH generated;\n")
                .arg(QStringLiteral(FIXTURE_LIBRARY));
#endif
    return rows;
}

// The custom mover: intensity, 16-bit pan and tilt, and a 16-bit "Focus"
// at half.
inline bool AddMover()
{
    struct
    {
        const char* name;
        int channel;
        int fine;
        int home;
    } const rows[] = {{"Intensity", 1, -1, 0}, {"Pan", 2, 3, 32768}, {"Tilt", 4, 5, 32768}, {"Focus", 6, 7, 32768}};
    QList<T_Attribute> attributes;
    for (const auto& row : rows) {
        T_Attribute attribute;
        attribute.name = QString::fromLatin1(row.name);
        attribute.channel = quint16(row.channel);
        attribute.fine_chan = qint16(row.fine);
        attribute.home = quint16(row.home);
        attributes.append(attribute);
    }
    return FixtureLibrary::AddCustom(ColourRig::cMake, cMover, attributes);
}

inline bool Patch(int channel, const QString& model, int footprint, int startSlot)
{
    return PatchRig::Patch(channel, model, startSlot, startSlot + footprint - 1);
}
} // namespace AttribRig

// A test of the attribute pages: the colour rig with the library above.
class AttribRigTest : public ColourPageTest
{
protected:
    void StartAttribRig()
    {
        StartRig(AttribRig::LibraryRows());
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY(AttribRig::AddMover());
    }

    static void Select(std::initializer_list<int> channels)
    {
        QByteArray selection;
        for (int ch : channels)
            selection.append(char(ch));
        gSelection.SetSelection(selection);
    }

    static QByteArray Selected() { return gSelection.GetSelected(); }

    static void SoftKey(int n)
    {
        gHwApi.OnButtonDown(HwApi::eKeySoftFirst + n);
        gHwApi.OnButtonUp(HwApi::eKeySoftFirst + n);
    }

    template <typename T> static T* Child(QWidget* page, const char* name)
    {
        return page->findChild<T*>(QLatin1String(name));
    }

    // The rows' layouts on screen, top to bottom.
    static QList<QGridLayout*> RowLayouts(AttribPageBase* page)
    {
        QList<QGridLayout*> rows;
        auto* main = Child<QVBoxLayout>(page, "mainLayout");
        for (int i = 0; main && i < main->count(); ++i) {
            if (auto* row = qobject_cast<QGridLayout*>(main->itemAt(i)->layout()))
                rows.append(row);
        }
        return rows;
    }

    // The names of the rows on screen.
    static QStringList RowNames(AttribPageBase* page)
    {
        QStringList names;
        for (QGridLayout* row : RowLayouts(page))
            names << row->property("name").toString();
        return names;
    }

    // The space left under the rows.
    static int SpaceBelow(AttribPageBase* page)
    {
        auto* main = Child<QVBoxLayout>(page, "mainLayout");
        QLayout* below = main && main->count() ? main->itemAt(main->count() - 1)->layout() : nullptr;
        QSpacerItem* spacer = below && below->count() ? below->itemAt(0)->spacerItem() : nullptr;
        return spacer ? spacer->sizeHint().height() : -1;
    }

    // A row's widget in a grid cell.
    template <typename T> static T* InRow(AttribPageBase* page, const QString& name, int row, int column)
    {
        for (QGridLayout* layout : RowLayouts(page)) {
            if (layout->property("name").toString() != name)
                continue;
            QLayoutItem* item = layout->itemAtPosition(row, column);
            return item ? qobject_cast<T*>(item->widget()) : nullptr;
        }
        return nullptr;
    }
    static QSlider* Slider(AttribPageBase* page, const QString& name) { return InRow<QSlider>(page, name, 1, 1); }
    static QPushButton* Minus(AttribPageBase* page, const QString& name)
    {
        return InRow<QPushButton>(page, name, 1, 0);
    }
    static QPushButton* Plus(AttribPageBase* page, const QString& name)
    {
        return InRow<QPushButton>(page, name, 1, 3);
    }
    static QLabel* ValueLabel(AttribPageBase* page, const QString& name) { return InRow<QLabel>(page, name, 1, 4); }
    static QLabel* SnapLabel(AttribPageBase* page, const QString& name) { return InRow<QLabel>(page, name, 0, 2); }
    static QPushButton* SnapButton(AttribPageBase* page, const QString& name)
    {
        return InRow<QPushButton>(page, name, 1, 5);
    }

    // The touch point at which a slider takes exactly value; (-1, -1) for none.
    static QPoint PointFor(const QSlider* slider, int value)
    {
        const int span = slider->width() - 2 * OrvSlider::cDeadZone;
        for (int x = 0; x <= span; ++x) {
            if (QStyle::sliderValueFromPosition(slider->minimum(), slider->maximum(), x, span, false) == value)
                return QPoint(OrvSlider::cDeadZone + x, slider->height() / 2);
        }
        return QPoint(-1, -1);
    }

    // A drag of a row's slider through the console's touches: pressed at
    // one value, moved to the other, released there.
    void DragTo(QSlider* slider, int from, int to)
    {
        const QPoint start = PointFor(slider, from);
        const QPoint end = PointFor(slider, to);
        QVERIFY(start.x() >= 0 && end.x() >= 0);
        mTouch->Press(slider, start);
        mTouch->Move(slider, end);
        mTouch->Release(slider, end);
    }

    static Scene* Live() { return GetLiveScene(); }
    static Scene* Output() { return gMerger.OutputScene(); }
};
