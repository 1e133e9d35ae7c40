/*
 * Connects a colour page's ColourChanged signal to the live scene and, if asked, to the merger,
 * and keeps both connection handles so that just these are removed again. Two static checks tell
 * the operator when there is nothing to colour.
 */
#include "ColourLink.h"

#include "GuiNavigator.h"
#include "Merger.h"
#include "PatchStore.h"
#include "Scene.h"
#include "Selection.h"

#include <QCoreApplication>
#include <QObject>

ColourLink::ColourLink(QObject* page, E_Output output)
    : mPage(page)
    , mOutput(output)
{
}

ColourLink::~ColourLink()
{
    Disconnect();
}

void ColourLink::Connect()
{
    // A second connection would deliver each colour to the scene twice.
    if (IsConnected())
        return;
    // By signature: each colour page declares the signal itself.
    mToScene = QObject::connect(mPage, SIGNAL(ColourChanged(QColor, E_ModifyOp, E_FanMode)), GetLiveScene(),
                                SLOT(NewColour(QColor, E_ModifyOp, E_FanMode)));
    // Connected after the scene: Qt calls direct slots in the order of connection, so the scene
    // has the new colour before the merger hears of it.
    if (mOutput == eSceneAndOutput)
        mToOutput = QObject::connect(mPage, SIGNAL(ColourChanged(QColor, E_ModifyOp, E_FanMode)), &gMerger,
                                     SLOT(OnLiveColourChange()));
}

void ColourLink::Disconnect()
{
    // Disconnecting an empty handle does nothing, so hiding the page and then destroying it is
    // fine.
    QObject::disconnect(mToScene);
    QObject::disconnect(mToOutput);
    mToScene = QMetaObject::Connection();
    mToOutput = QMetaObject::Connection();
}

// The scene's link is made in both output modes, so it alone answers for the pair.
bool ColourLink::IsConnected() const
{
    return bool(mToScene);
}

bool ColourLink::HasSelection(E_ModifyOp op)
{
    if (!gSelection.GetSelected().isEmpty())
        return true;
    if (op == eModifyPress)
        gGuiNavigator.Error(QCoreApplication::translate("ColourPickDlg", "Colour Picker"),
                            QCoreApplication::translate("ColourPickDlg",
                                                        "Please select some fixtures to apply new colour to."));
    return false;
}

bool ColourLink::CanShowColourPage()
{
    if (gPatchStore.CountColourChannels() > 0)
        return true;
    gGuiNavigator.Info(QCoreApplication::translate("ColourPickDlg", "Colour Select"),
                       QCoreApplication::translate("ColourPickDlg", "No colour fixtures found."));
    return false;
}
