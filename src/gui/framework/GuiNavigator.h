#pragma once

#include "ShowWriter.h"
#include "PageIds.h"
#include "Types.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

#include <functional>

class OneShotTimer;
class QLabel;
class QLayout;
class QPropertyAnimation;
class QSettings;
class QUndoStack;
class QWidget;
class VexaDlgBase;

// The page manager: every page object by its id, the stack of opened pages
// with Home at the bottom, the horizontal slides between them, and the
// surface's NAV, UNDO, HELP and soft keys turned into navigation. It also asks
// the operator questions (message boxes) and puts up the busy label.
// One global object, gGuiNavigator; GUI thread only.
class GuiNavigator : public QObject
{
    Q_OBJECT

public:
    GuiNavigator();
    ~GuiNavigator() override;

    // Builds a page for the given parent; the page carries its own id.
    using PageCreator = std::function<VexaDlgBase*(QWidget* parent)>;
    // The constructor of a page family's page. Pages nobody registers are
    // built as stand-ins showing the page's name. Call before CreatePages.
    void RegisterPage(E_PageId id, PageCreator creator);

    // Builds every page once, hidden, as children of frame, appended to its
    // layout; connects the surface's keys and the action requests of the
    // tools, system, firmware-update and service pages to the frame's
    // OnAction(int); creates the busy label and shows the Home page.
    void CreatePages(QWidget* frame, QLayout* layout);
    // Builds one page the program leaves out of its pages (with its
    // registered constructor) beside those CreatePages built, with the same
    // frame and layout, so that it is opened, left and covered by boxes as
    // any page is: the pages the program does not reach yet, built by tests
    // and tools. False when the pages do not exist or that id has its page.
    bool AddPage(E_PageId id, QWidget* frame, QLayout* layout);
    // Deletes every page (ending any wait first) and undoes what CreatePages
    // connected; safe to call again.
    void DeletePages();

    // The page registered under id; Home for an id without a page; null while
    // no page exists.
    VexaDlgBase* GetPage(E_PageId id) const;
    // The page on top of the stack. Until the pages exist it is the page
    // last asked for, so code running without a screen still sees where the
    // operator would be.
    E_PageId CurrentPageId() const;
    // The ids on the stack, Home first.
    QVector<E_PageId> PageStack() const;
    bool IsSliding() const;
    QLabel* BusyLabel() const;

    void GotoPage(E_PageId id);
    void ShowHelp(E_PageId forPage);

    // Message boxes, GUI thread only; they wait in a local event loop.
    // kind is an E_MsgKind (an int, so that a bad kind from outside is
    // answered Cancel); the answer an E_MsgResult.
    // The title is plain text, broken at "\n"; the text is rich text (line
    // breaks as "<br>"), so a name from a show file, another console or the
    // network goes into it through QString::toHtmlEscaped.
    // A question asked while another waits is answered Cancel at once and
    // leaves the waiting one on screen; an information or error box asked
    // meanwhile is shown after it.
    int ShowMsgBox(int kind, const QString& title, const QString& text);
    // Puts text into the message of this title that waits for the operator
    // or for its turn; false when there is none.
    bool UpdateMsgBox(const QString& title, const QString& text);
    // While held (the console's start-up, behind its splash, before the
    // touch screen reaches the pages) no box opens: information and errors
    // wait, in the order they came, and are shown once the hold ends; a
    // question is answered Cancel at once and named in the log.
    void HoldMessages(bool hold);
    bool IsHoldingMessages() const { return mHoldMessages; }
    int QuestionCancel(const QString& title, const QString& text);
    int Question(const QString& title, const QString& text);
    void Info(const QString& title, const QString& text);
    void Error(const QString& title, const QString& text);

    void SetBusy(bool busy);
    void ClearBusy();

    // Ends the touch in progress: a page about to delete the widgets under
    // the finger lets a slider being dragged report its release first. The
    // top-level window, which turns the surface's touches into mouse
    // events, follows TouchReleaseRequest.
    void SendTouchRelease();

    // The show file's GUI groups, by the pages that own them, in this
    // order: the colour picker's "RecentColours", then the Home page's
    // "RigView". Pages that do not exist (yet) write and read nothing.
    void SaveGuiSettings(ShowWriter& settings);
    void LoadGuiSettings(QSettings& settings);
    // The Home page's rig view back to its default zoom and tile positions:
    // a new, empty show starts from it.
    void RestoreRigView();

    // The stack that a double UNDO press undoes one step of.
    void SetUndoStack(QUndoStack* stack);

    // Puts timer (of cDoublePressMs) in place of the double-press timer; the
    // page manager owns it. Tests hand in one that they expire by hand.
    void SetDoublePressTimer(OneShotTimer* timer);

    // Test seam: when set, message boxes are answered by the responder
    // (kind, title, text) -> E_MsgResult instead of being shown.
    using MessageResponder = std::function<int(int, const QString&, const QString&)>;
    void SetMessageResponder(MessageResponder responder);

    static constexpr int cSlideMs = 400;
    static constexpr int cDoublePressMs = 300;

signals:
    void ShowPage(E_PageId dlgId);
    void GoBack();
    void GoBack2();
    void GoHome();
    void NewPageDisplayed(E_PageId dlgId);
    void UndoDblClick();
    // End of every slide after the start-up slide, after NewPageDisplayed:
    // no live channel of the live scene may stay flashing.
    void ClearLiveFlashes();
    // The Home page stops its refresh timer (it restarts it when shown).
    void StopHomeRefresh();
    void TouchReleaseRequest();

public slots:
    void OnNavBtn();
    void OnSoftButton(BYTE softBtnNum);
    void OnAnimationDone();
    void OnUndo();
    void OnHelp();
    void OnBtnDown(int btnId);
    void OnGoHome();
    void ScrollForward(E_PageId dlgId);
    void ScrollBackward();
    void OnGoBack2();
    void OnDblTapTimeout();
    // Another show is loading: every page forgets what it holds of the old
    // one, so that no page leaving later commits it onto the new show.
    void OnShowLoading();
    // The load has ended: the pages forget again (a box of the load may
    // have shown a page anew meanwhile) and the console goes Home.
    void OnShowLoaded();

private slots:
    void ShowQueuedMessage();

private:
    enum E_PendingPress
    {
        ePendingNone = 0,
        ePendingNav = 1,
        ePendingUndo = 2
    };

    struct T_QueuedMessage
    {
        int kind;
        QString title;
        QString text;
    };

    void Slide(E_PageId fromPage, bool forward);
    bool IsAnimating() const;
    void StopAnimations();
    // The window is not the active one: the page that arrives holds its
    // focus, so that the window's activation hands it to no field.
    void HoldFocusWhileInactive(VexaDlgBase* arriving);
    // Hides the page that slid out, the focus it holds handed to the page
    // that arrives.
    void HideLeaving(VexaDlgBase* leaving, VexaDlgBase* arriving);
    VexaDlgBase* TopPage() const;
    // Shows what waited for the hold to end, one box after the other.
    void ShowHeldMessages();
    VexaDlgBase* CreatePage(E_PageId id, QWidget* parent);
    void RegisterCreated(VexaDlgBase* page, QLayout* layout);
    // Ends the waits of pages that navigation has just taken off the stack.
    void CancelRemovedWaits(const QVector<VexaDlgBase*>& removed);

    QVector<VexaDlgBase*> mPageStack;
    QMap<E_PageId, VexaDlgBase*> mPages;
    VexaDlgBase* mLeavingPage = nullptr;
    QPropertyAnimation* mOutAnimation;
    QPropertyAnimation* mInAnimation;
    OneShotTimer* mDblPressTimer;
    int mPendingPress = ePendingNone;
    bool mStartupSlideDone = false;
    bool mSliding = false;
    QPointer<QLabel> mBusyLabel;

    E_PageId mHeadlessPage = eHomePage;
    QMap<E_PageId, PageCreator> mCreators;
    QUndoStack* mUndoStack = nullptr;
    QVector<T_QueuedMessage> mQueuedMessages;
    bool mHoldMessages = false;
    QVector<T_QueuedMessage> mHeldMessages;
    MessageResponder mResponder;
};

extern GuiNavigator gGuiNavigator;
