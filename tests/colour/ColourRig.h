#pragma once

#include "AttribDlg.h"
#include "ColourPicker.h"
#include "ColourPickDlg.h"
#include "ColourSelDlg.h"
#include "ColourSlidersDlg.h"
#include "EngineRig.h"
#include "FixtureLibrary.h"
#include "GuiNavigator.h"
#include "GuiTestFrame.h"
#include "PanTiltDlg.h"
#include "PatchRig.h"
#include "TouchRig.h"

#include <QColor>
#include <QScopedPointer>
#include <QPoint>

// The colour pages as the console runs them, over the engine rig: the page
// manager builds the colour family's pages (the colour picker, gels, colour
// sliders, attribute and pan/tilt pages; every other page a stand-in) into the
// touch rig's window, so that touches take the console's touch road and the
// message boxes come up as pages the operator answers. The rig's library
// gains an RGBW wash for the "White" that a pick sets.
namespace ColourRig
{
const QString cMake = QStringLiteral("Acme");
const QString cWash = QStringLiteral("Wash");
const int cWashFootprint = 5;

// The wash in the custom library: Intensity, Red, Green, Blue, White.
inline bool AddWash()
{
    QList<T_Attribute> attributes;
    const char* const names[] = {"Intensity", "Red", "Green", "Blue", "White"};
    for (int i = 0; i < cWashFootprint; ++i) {
        T_Attribute attribute;
        attribute.name = QString::fromLatin1(names[i]);
        attribute.channel = quint16(i + 1);
        attribute.fine_chan = 65535;
        attributes.append(attribute);
    }
    return FixtureLibrary::AddCustom(cMake, cWash, attributes);
}

inline bool PatchWash(int channel, int startSlot)
{
    return PatchRig::Patch(channel, cWash, startSlot, startSlot + cWashFootprint - 1);
}

// Every page built in a frame filling the window, Home on top.
inline void StartPages(TouchRig* touch)
{
    auto* frame = new TestFrame;
    frame->setParent(&touch->Window);
    frame->move(0, 0);
    frame->show();
    gGuiNavigator.RegisterPage(eColourPickPage, [](QWidget* parent) { return new ColourPickDlg(parent); });
    gGuiNavigator.RegisterPage(eColourSelPage, [](QWidget* parent) { return new ColourSelDlg(parent); });
    gGuiNavigator.RegisterPage(eColourSlidersPage, [](QWidget* parent) { return new ColourSlidersDlg(parent); });
    gGuiNavigator.RegisterPage(eAttribPage, [](QWidget* parent) { return new AttribDlg(parent); });
    gGuiNavigator.RegisterPage(ePanTiltPage, [](QWidget* parent) { return new PanTiltDlg(parent); });
    gGuiNavigator.CreatePages(frame, frame->layout());
    gGuiNavigator.GotoPage(eHomePage);
    WaitIdle();
}

// Goes to the page and plays the slide; whether it is on top.
inline bool Open(E_PageId id)
{
    gGuiNavigator.GotoPage(id);
    WaitIdle();
    return gGuiNavigator.CurrentPageId() == id;
}

inline void GoHome()
{
    emit gGuiNavigator.GoHome();
    WaitIdle();
}

inline ColourPickDlg* Picker()
{
    return qobject_cast<ColourPickDlg*>(gGuiNavigator.GetPage(eColourPickPage));
}

inline ColourSelDlg* Gels()
{
    return qobject_cast<ColourSelDlg*>(gGuiNavigator.GetPage(eColourSelPage));
}

// A point of the hue/saturation field in the field widget's own pixels.
inline QPoint InWidget(const ColourPicker* field, const QPoint& fieldPoint)
{
    return field->contentsRect().topLeft() + fieldPoint;
}

// The colour a finger at a point of the field picks.
inline QColor ColourAt(const ColourPicker* field, const QPoint& fieldPoint)
{
    return QColor::fromHsv(qBound(0, field->HueAt(fieldPoint.x()), 359),
                           qBound(0, field->SaturationAt(fieldPoint.y()), 255), 255, 255);
}
} // namespace ColourRig

// The ground of a colour page test: the engine rig with the wash in its
// library (and any further types of the main library the test gives), the
// touch rig's window with the pages, a page's end of the touch in progress
// taken as the console's window takes it, and the slides on the test's
// clock. The test's initTestCase calls StartRig, its cleanupTestCase
// StopRig.
class ColourPageTest : public QObject
{
protected:
    void StartRig(const QString& moreLibraryRows = QString())
    {
        QVERIFY(EngineRig::Start(moreLibraryRows));
        mRig.reset(new EngineRig);
        RegisterSharedMetaTypes();
        InitGuiResources();
        // The custom library answers once its thread has set it up.
        QTRY_VERIFY(ColourRig::AddWash());
        mTouch = new TouchRig;
        QVERIFY(mTouch->Exposed);
        TouchRig* touch = mTouch;
        mTouchRelease = QObject::connect(&gGuiNavigator, &GuiNavigator::TouchReleaseRequest,
                                         [touch] { touch->SendRelease(); });
        ColourRig::StartPages(mTouch);
    }

    void StopRig()
    {
        QObject::disconnect(mTouchRelease);
        gGuiNavigator.DeletePages();
        delete mTouch;
        mTouch = nullptr;
        mRig.reset();
        EngineRig::Stop();
    }

    TestAnimationClock mClock;
    QScopedPointer<EngineRig> mRig;
    TouchRig* mTouch = nullptr;
    QMetaObject::Connection mTouchRelease;
};
