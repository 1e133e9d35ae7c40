#pragma once

#include "ShowWriter.h"
#include "PageIds.h"

#include <QDialog>
#include <QMap>
#include <QString>

class QSettings;

// The base of every full-screen page. A page is a dialog used as a plain child
// of the top-level window: it has its page id, a fixed 800x480 size, the hooks
// the page manager calls when it arrives and when it has left, the questions
// the page manager asks before opening it or letting NAV leave it, and the
// three soft keys under the screen. Escape and the right mouse button act as
// the surface's NAV key.
class VexaDlgBase : public QDialog
{
    Q_OBJECT

public:
    VexaDlgBase(E_PageId id, QWidget* parent);
    ~VexaDlgBase() override;

    E_PageId GetPageId() const;

    static constexpr int cPageWidth = 800;
    static constexpr int cPageHeight = 480;
    // The shorter side a control needs for a fingertip to hit it.
    static constexpr int cFingerSize = 40;

    // Makes the page visible and takes the faders' positions as the reference
    // for their next reported move.
    virtual void ShowDlg();
    // Drops the page's touch connections, hides it and parks it at (0, 0).
    virtual void HideDlg();
    // Whether the page may be opened now; a refusing page tells the operator why.
    virtual bool CanShow();
    // Whether the NAV key may leave the page.
    virtual bool CanGoBack();
    // Soft key n (0 left, 1 middle, 2 right) -> OnSoftBtn1..3.
    virtual void OnSoftButton(int n);
    virtual void OnSoftBtn1();
    virtual void OnSoftBtn2();
    virtual void OnSoftBtn3();
    // Ends a wait of the page's own (a question, a PIN prompt, a file choice)
    // with its cancel answer, without navigating. The page manager calls it
    // when navigation takes a waiting page off the stack, so nothing is ever
    // answered for the operator. Pages without a wait of their own ignore it.
    virtual void CancelWait();

    // The page's own groups of the show file (the colour picker's recent
    // colours, the Home page's rig view), written and read through the page
    // manager while the show is; most pages keep nothing there.
    virtual void SaveShowSettings(ShowWriter& settings);
    virtual void LoadShowSettings(QSettings& settings);
    // A new, empty show: the page goes back to its default view.
    virtual void RestoreDefaultView();
    // Another show is replacing the one the page's state belongs to: the page
    // forgets what it holds of the old show (a memory, cue, event or trigger,
    // the start values of edits it would commit on leaving) and commits
    // nothing of it, neither now nor when it is left.
    virtual void ForgetShow();

    // The page's controls narrower than a finger (cFingerSize) that are
    // still no dead end, by object name (a list's or a tab bar's name stands
    // for its rows or tabs; an unnamed part goes by its owner's name and its
    // class, "edtSearch/QLineEditIconButton"), each with the reason: the
    // other road to the same function on the page, or that a tap there does
    // nothing. Every other control is big enough to hit. Most pages have
    // none.
    virtual QMap<QString, QString> NarrowTouchTargets() const;

    // Lets every widget below the page accept touch events.
    void EnableTouch();

    // True while the page shows again because the pages opened over it
    // (Help, the undo history, a page it leads to, a box) were left: what
    // the operator typed on it is still being worked on and stays. False
    // when the page is opened anew. The page manager sets it around the
    // show; a page reads it in its showEvent.
    bool IsComingBack() const { return mComingBack; }
    void SetComingBack(bool back) { mComingBack = back; }

    // What a finger taps is at least cFingerSize high: a button, a radio, a
    // check box, a field, a slider's strip. A size the page's form gives
    // that is larger stays: this raises the least height, never lowers it.
    // Every control of the page gets it when the page is first polished; a
    // page that builds controls later calls it on each.
    static void FitToFinger(QWidget* control);

signals:
    // Asks the top-level window for a show-file or system action (E_Action).
    void actionReq(int action);

protected:
    // Only the animation pages, built three times from one class, set their
    // id after the base was built.
    void SetPageId(E_PageId id);

    bool event(QEvent* event) override;

    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    E_PageId mPageId;
    bool mComingBack = false;
};
