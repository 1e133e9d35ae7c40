#pragma once

#include "Types.h"

#include <QMetaObject>

class QObject;

// How a colour page edits the live scene. Every colour page has the signal
// ColourChanged(QColor, E_ModifyOp, E_FanMode); while the page is shown the
// link carries it to the live scene's colour edit of the selected channels
// and, for the pages that make their edit what the console outputs, to the
// merger, which then gives the colour of the selected channels to the live
// scene. The page links in its showEvent and unlinks in its hideEvent, so a
// hidden page edits nothing and two colour pages on screen during a slide
// never undo each other's link. GUI thread only.
class ColourLink
{
public:
    enum E_Output
    {
        eSceneOnly,     // the live scene alone; the output keeps its owners
        eSceneAndOutput // the live scene, and it becomes the colour owner
    };

    ColourLink(QObject* page, E_Output output);
    ~ColourLink();

    ColourLink(const ColourLink&) = delete;
    ColourLink& operator=(const ColourLink&) = delete;

    // Makes the page's connections; a second call changes nothing.
    void Connect();
    // Removes exactly the connections Connect made.
    void Disconnect();
    bool IsConnected() const;

    // Whether there are selected channels to colour. Without any, a press
    // (op 0) tells the operator; the drag and release of the same gesture
    // then pass quietly.
    static bool HasSelection(E_ModifyOp op);
    // Whether a colour page can be used: some patched channel has colour.
    // When none has, the operator is told and the page stays closed.
    static bool CanShowColourPage();

private:
    QObject* mPage;
    const E_Output mOutput;
    QMetaObject::Connection mToScene;
    QMetaObject::Connection mToOutput;
};
