#include "GuiNavigator.h"

#include "HelpDlg.h"
#include "HwApi.h"
#include "LogMsg.h"
#include "MsgBox.h"
#include "OneShotTimer.h"
#include "PinEntryDlg.h"
#include "StandInPage.h"
#include "VexaDlgBase.h"
#include "VirtKbd.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QLabel>
#include <QLayout>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QTimer>
#include <QUndoStack>

GuiNavigator gGuiNavigator;

namespace
{
// The order in which the pages are built: some constructors rely on pages
// built before them. They are registered and laid out in the same order, except
// that the message page goes in right after the colour gels page.
const E_PageId cBuildOrder[] = {
    eUndoPage,          eHelpPage,
    eHomePage,          eToolsPage,
    eAppsPage,          eSetupPage,
    ePatchPage,         eColourPickPage,
    eColourSelPage,     ePanTiltPage,
    eAttribPage,        eAboutPage,
    eMsgBoxPage,        eAnimateIntensityPage,
    eAnimateColourPage, eAnimatePositionPage,
    eFwUpdatePage,      eSelectPage,
    eSystemPage,        eFilePage,
    eClearPage,         ePatchViewPage,
    eFxtEditPage,       ePinEntryPage,
    eServicePage,       eMemEditPage,
    eColourSlidersPage, eShapePage,
    eRecordPage,        eLanguagePage,
    eLiveSpeedPage,     eUnpatchPage,
    eStreamingPage,     eViewIOPage,
    eTriggerPage,       eTriggerEditPage,
    eLicensePage,
};

// The pages whose show-file and system actions go to the top-level window.
const E_PageId cActionPages[] = {eSystemPage, eToolsPage, eFwUpdatePage, eServicePage};

// Pages that going back never stops on.
bool IsSkippedGoingBack(E_PageId id)
{
    return id == ePinEntryPage || id == eMsgBoxPage || id == eUndoPage || id == eHelpPage;
}

const QCursor& PageCursor()
{
    // One cursor for the program's life.
    static const QCursor* sCursor = new QCursor(QPixmap(QStringLiteral(":/images/cursor")), 2, 2);
    return *sCursor;
}
} // namespace

GuiNavigator::GuiNavigator()
    : mOutAnimation(new QPropertyAnimation())
    , mInAnimation(new QPropertyAnimation())
    , mDblPressTimer(new OneShotTimer(cDoublePressMs, this))
{
    for (QPropertyAnimation* animation : {mOutAnimation, mInAnimation}) {
        animation->setPropertyName("pos");
        animation->setDuration(cSlideMs);
        animation->setEasingCurve(QEasingCurve::InOutQuad);
    }
    // Receivers in other threads get page changes queued.
    qRegisterMetaType<E_PageId>("E_PageId");
}

GuiNavigator::~GuiNavigator()
{
    DeletePages();
    delete mOutAnimation;
    delete mInAnimation;
}

void GuiNavigator::RegisterPage(E_PageId id, PageCreator creator)
{
    mCreators.insert(id, std::move(creator));
}

VexaDlgBase* GuiNavigator::CreatePage(E_PageId id, QWidget* parent)
{
    VexaDlgBase* page = nullptr;
    const auto creator = mCreators.constFind(id);
    if (creator != mCreators.constEnd() && *creator)
        page = (*creator)(parent);
    if (page)
        return page;
    if (id == eMsgBoxPage)
        return new MsgBox(parent);
    if (id == eHelpPage)
        return new HelpDlg(parent);
    if (id == ePinEntryPage)
        return new PinEntryDlg(parent);
    return new StandInPage(id, parent);
}

void GuiNavigator::CreatePages(QWidget* frame, QLayout* layout)
{
    if (!mPages.isEmpty()) {
        LogMsg("[GuiNavigator] The pages exist already");
        return;
    }

    QMap<E_PageId, VexaDlgBase*> built;
    for (E_PageId id : cBuildOrder)
        built.insert(id, CreatePage(id, frame));

    connect(&gHwApi, SIGNAL(NavBtnDown()), this, SLOT(OnNavBtn()));
    connect(&gHwApi, SIGNAL(BtnDown(int)), this, SLOT(OnBtnDown(int)));
    connect(&gHwApi, SIGNAL(SoftBtnUp(BYTE)), this, SLOT(OnSoftButton(BYTE)));
    for (E_PageId id : cActionPages)
        connect(built.value(id), SIGNAL(actionReq(int)), frame, SLOT(OnAction(int)));
    connect(mDblPressTimer, SIGNAL(Timeout()), this, SLOT(OnDblTapTimeout()));
    connect(mInAnimation, SIGNAL(finished()), this, SLOT(OnAnimationDone()));

    for (E_PageId id : cBuildOrder) {
        if (id == eMsgBoxPage)
            continue;
        RegisterCreated(built.value(id), layout);
        if (id == eColourSelPage)
            RegisterCreated(built.value(eMsgBoxPage), layout);
    }

    connect(this, SIGNAL(ShowPage(E_PageId)), this, SLOT(ScrollForward(E_PageId)));
    connect(this, SIGNAL(GoHome()), this, SLOT(OnGoHome()));
    connect(this, SIGNAL(GoBack()), this, SLOT(ScrollBackward()));
    connect(this, SIGNAL(GoBack2()), this, SLOT(OnGoBack2()));

    auto* label = new QLabel(QStringLiteral("Please Wait..."));
    label->setObjectName(QStringLiteral("lblBusy"));
    label->setParent(frame);
    label->setFixedSize(260, 100);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("font-size:24pt; background-color:rgb(35, 31, 32); border:1px solid white;"));
    label->move((VexaDlgBase::cPageWidth - label->width()) / 2, (VexaDlgBase::cPageHeight - label->height()) / 2);
    mBusyLabel = label;

    VexaDlgBase* home = mPages.value(eHomePage);
    mPageStack.append(home);
    home->ShowDlg();
}

bool GuiNavigator::AddPage(E_PageId id, QWidget* frame, QLayout* layout)
{
    if (mPages.isEmpty() || mPages.contains(id))
        return false;
    VexaDlgBase* page = CreatePage(id, frame);
    if (page->GetPageId() != id) {
        delete page;
        return false;
    }
    RegisterCreated(page, layout);
    return true;
}

void GuiNavigator::RegisterCreated(VexaDlgBase* page, QLayout* layout)
{
    const E_PageId id = page->GetPageId();
    if (mPages.contains(id)) {
        LogMsg("[GuiNavigator] A second page with id %d is dropped", int(id));
        delete page;
        return;
    }
    mPages.insert(id, page);
    if (layout)
        layout->addWidget(page);
}

void GuiNavigator::DeletePages()
{
    if (mPages.isEmpty() && !mBusyLabel)
        return;

    disconnect(&gHwApi, nullptr, this, nullptr);
    disconnect(mDblPressTimer, nullptr, this, nullptr);
    disconnect(mInAnimation, nullptr, this, nullptr);
    disconnect(this, nullptr, this, nullptr);

    StopAnimations();
    mOutAnimation->setTargetObject(nullptr);
    mInAnimation->setTargetObject(nullptr);
    mDblPressTimer->Stop();
    mPendingPress = ePendingNone;
    mQueuedMessages.clear();

    // A question or prompt still waiting gets its cancel answer before its
    // page goes.
    for (VexaDlgBase* page : qAsConst(mPages))
        page->CancelWait();

    mPageStack.clear();
    mLeavingPage = nullptr;
    while (!mPages.isEmpty())
        delete mPages.take(mPages.firstKey());

    delete mBusyLabel;
    mSliding = false;
    mStartupSlideDone = false;
    mHeadlessPage = eHomePage;
}

VexaDlgBase* GuiNavigator::GetPage(E_PageId id) const
{
    VexaDlgBase* page = mPages.value(id);
    return page ? page : mPages.value(eHomePage);
}

namespace
{
// The pages that keep groups in the show file, in the file's order.
const E_PageId cShowSettingsPages[] = {eColourPickPage, eHomePage};
} // namespace

void GuiNavigator::SaveGuiSettings(ShowWriter& settings)
{
    for (const E_PageId id : cShowSettingsPages) {
        if (VexaDlgBase* page = mPages.value(id))
            page->SaveShowSettings(settings);
    }
}

void GuiNavigator::LoadGuiSettings(QSettings& settings)
{
    for (const E_PageId id : cShowSettingsPages) {
        if (VexaDlgBase* page = mPages.value(id))
            page->LoadShowSettings(settings);
    }
}

void GuiNavigator::RestoreRigView()
{
    if (VexaDlgBase* home = mPages.value(eHomePage))
        home->RestoreDefaultView();
}

E_PageId GuiNavigator::CurrentPageId() const
{
    return mPageStack.isEmpty() ? mHeadlessPage : mPageStack.last()->GetPageId();
}

QVector<E_PageId> GuiNavigator::PageStack() const
{
    QVector<E_PageId> ids;
    for (VexaDlgBase* page : mPageStack)
        ids.append(page->GetPageId());
    return ids;
}

bool GuiNavigator::IsSliding() const
{
    return mSliding;
}

QLabel* GuiNavigator::BusyLabel() const
{
    return mBusyLabel;
}

VexaDlgBase* GuiNavigator::TopPage() const
{
    return mPageStack.isEmpty() ? nullptr : mPageStack.last();
}

void GuiNavigator::GotoPage(E_PageId id)
{
    if (mPages.isEmpty()) {
        mHeadlessPage = id;
        emit ShowPage(id);
        return;
    }
    if (CurrentPageId() == eHelpPage) {
        ShowHelp(id);
        return;
    }
    emit ShowPage(id);
}

void GuiNavigator::ShowHelp(E_PageId forPage)
{
    // Decided before the help page hears of it: for some pages it goes back
    // at once, and it must not then be opened again.
    const bool helpOnTop = CurrentPageId() == eHelpPage;
    if (auto* help = qobject_cast<HelpDlg*>(mPages.value(eHelpPage)))
        help->SetContext(forPage, mPages.value(eLanguagePage));
    if (!helpOnTop)
        emit ShowPage(eHelpPage);
}

void GuiNavigator::CancelRemovedWaits(const QVector<VexaDlgBase*>& removed)
{
    for (VexaDlgBase* page : removed) {
        if (!mPageStack.contains(page))
            page->CancelWait();
    }
}

void GuiNavigator::ScrollForward(E_PageId dlgId)
{
    VexaDlgBase* page = GetPage(dlgId);
    if (!page || !page->CanShow())
        return;
    const E_PageId curId = CurrentPageId();
    if (dlgId == eHomePage) {
        const QVector<VexaDlgBase*> removed = mPageStack;
        mPageStack.clear();
        CancelRemovedWaits(removed);
    } else if (page == TopPage()) {
        // Already shown; this also keeps a page without a page object of its
        // own (which gets Home) from stacking Home on Home.
        return;
    }
    mPageStack.append(page);
    Slide(curId, true);
}

void GuiNavigator::ScrollBackward()
{
    if (mPageStack.size() <= 1)
        return;
    QVector<VexaDlgBase*> removed;
    removed.append(mPageStack.takeLast());
    const E_PageId removedId = removed.first()->GetPageId();
    while (mPageStack.size() > 1 && IsSkippedGoingBack(mPageStack.last()->GetPageId()))
        removed.append(mPageStack.takeLast());
    CancelRemovedWaits(removed);
    Slide(removedId, false);
}

void GuiNavigator::OnGoHome()
{
    if (mPageStack.isEmpty())
        return;
    const E_PageId formerId = CurrentPageId();
    if (formerId == eHomePage || formerId == eFwUpdatePage)
        return;
    // A slide under way is cut short by Slide itself.
    VexaDlgBase* home = mPages.value(eHomePage);
    const QVector<VexaDlgBase*> removed = mPageStack;
    mPageStack.clear();
    mPageStack.append(home);
    CancelRemovedWaits(removed);
    Slide(formerId, false);
}

void GuiNavigator::OnShowLoading()
{
    for (VexaDlgBase* page : qAsConst(mPages))
        page->ForgetShow();
}

void GuiNavigator::OnShowLoaded()
{
    OnShowLoading();
    OnGoHome();
}

void GuiNavigator::OnGoBack2()
{
    if (mPageStack.size() <= 1 || IsAnimating())
        return;
    QVector<VexaDlgBase*> removed;
    removed.append(mPageStack.takeLast());
    const E_PageId removedId = removed.first()->GetPageId();
    if (mPageStack.size() > 1)
        removed.append(mPageStack.takeLast());
    CancelRemovedWaits(removed);
    Slide(removedId, false);
}

bool GuiNavigator::IsAnimating() const
{
    return mOutAnimation->state() == QAbstractAnimation::Running ||
           mInAnimation->state() == QAbstractAnimation::Running;
}

void GuiNavigator::StopAnimations()
{
    mOutAnimation->stop();
    mInAnimation->stop();
}

void GuiNavigator::Slide(E_PageId fromPage, bool forward)
{
    VirtKbd::Hide();
    if (mSliding) {
        StopAnimations();
        if (auto* target = qobject_cast<VexaDlgBase*>(mOutAnimation->targetObject()))
            HideLeaving(target, mPageStack.isEmpty() ? nullptr : mPageStack.last());
    }
    mSliding = true;

    VexaDlgBase* arriving = mPageStack.last();
    VexaDlgBase* leaving = GetPage(fromPage);
    if (leaving == arriving) {
        // The same page lies directly under itself after a back step, or
        // Home slides onto Home.
        if (mPageStack.size() >= 2) {
            VexaDlgBase* removed = mPageStack.takeLast();
            arriving = mPageStack.last();
            CancelRemovedWaits({removed});
        } else {
            arriving = mPages.value(eHomePage);
        }
    }
    mLeavingPage = leaving;

    const int width = VexaDlgBase::cPageWidth;
    leaving->setFixedSize(width, VexaDlgBase::cPageHeight);
    arriving->setFixedSize(width, VexaDlgBase::cPageHeight);

    // A page never slides against itself: two animations on one page would
    // fight over its position.
    mOutAnimation->setTargetObject(leaving == arriving ? nullptr : leaving);
    mOutAnimation->setStartValue(QPoint(0, 0));
    mOutAnimation->setEndValue(QPoint(forward ? -width : width, 0));
    mInAnimation->setTargetObject(arriving);
    mInAnimation->setStartValue(QPoint(forward ? width : -width, 0));
    mInAnimation->setEndValue(QPoint(0, 0));

    // Home restarts its refresh when it is shown again; Home sliding onto
    // itself stays on screen, so its refresh must keep running.
    VexaDlgBase* home = mPages.value(eHomePage);
    if ((arriving != home && leaving == home) || (arriving == home && mStartupSlideDone && !home->isVisible()))
        emit StopHomeRefresh();

    HoldFocusWhileInactive(arriving);
    // A page reached by going back finds its form as the operator left it.
    arriving->SetComingBack(!forward);
    arriving->ShowDlg();
    arriving->SetComingBack(false);
    if (leaving != arriving)
        mOutAnimation->start();
    mInAnimation->start();
    ClearBusy();
}

void GuiNavigator::HoldFocusWhileInactive(VexaDlgBase* arriving)
{
    // While another window (the simulator) is the active one, the console's
    // window hands its focus out again when it comes back: to the widget
    // that held it, or, where that went (a field of the page that left, a
    // field the keyboard let go), along the focus chain to the first field
    // it finds, which then holds the focus unasked and shows its text's end.
    // The arriving page holds it instead; a field the page gives it itself
    // as it shows keeps it, and a touch gives it to a field.
    if (arriving->isActiveWindow())
        return;
    const QWidget* focus = arriving->window()->focusWidget();
    if (!focus || !arriving->isAncestorOf(focus))
        arriving->setFocus(Qt::OtherFocusReason);
}

void GuiNavigator::HideLeaving(VexaDlgBase* leaving, VexaDlgBase* arriving)
{
    // A page hidden with the focus would pass it on along the focus chain to
    // the next field, wherever that lies, and the keyboard would rise for a
    // field nobody touched: the page that arrives takes it, no field of it.
    // The same for the focus the window keeps while another is active.
    QWidget* focus = leaving->window()->focusWidget();
    if (arriving && arriving != leaving && focus && leaving->isAncestorOf(focus))
        arriving->setFocus(Qt::OtherFocusReason);
    leaving->HideDlg();
}

void GuiNavigator::OnAnimationDone()
{
    VexaDlgBase* top = TopPage();
    // The leaving page stays when it is the page on top (Home onto Home).
    if (mLeavingPage && mLeavingPage != top)
        HideLeaving(mLeavingPage, top);
    if (!mStartupSlideDone) {
        mStartupSlideDone = true;
    } else if (top) {
        emit NewPageDisplayed(top->GetPageId());
        emit ClearLiveFlashes();
    }
    mSliding = false;
}

void GuiNavigator::OnNavBtn()
{
    if (mPageStack.isEmpty())
        return;
    if (mDblPressTimer->IsActive()) {
        // A second press within the double-press time never goes back.
        if (mPendingPress == ePendingNav)
            emit GoHome();
        mDblPressTimer->Stop();
        mPendingPress = ePendingNone;
        return;
    }
    if (mPageStack.size() > 1) {
        mDblPressTimer->Start();
        mPendingPress = ePendingNav;
    }
    if (IsAnimating())
        return;
    VexaDlgBase* top = TopPage();
    if (!top->CanGoBack())
        return;
    switch (top->GetPageId()) {
    case eMsgBoxPage:
    case ePinEntryPage:
        top->reject(); // the page ends its own wait
        break;
    case eFilePage:
        top->reject();
        emit GoBack();
        break;
    default:
        emit GoBack();
        break;
    }
}

void GuiNavigator::OnUndo()
{
    if (mPageStack.isEmpty() || IsAnimating())
        return;
    if (!mDblPressTimer->IsActive()) {
        if (CurrentPageId() == eUndoPage) {
            emit GoBack();
            return;
        }
        mDblPressTimer->Start();
        mPendingPress = ePendingUndo;
        return;
    }
    if (mPendingPress == ePendingUndo) {
        if (mUndoStack)
            mUndoStack->undo();
        emit UndoDblClick();
    }
    mDblPressTimer->Stop();
    mPendingPress = ePendingNone;
}

void GuiNavigator::OnDblTapTimeout()
{
    const int pending = mPendingPress;
    mPendingPress = ePendingNone;
    if (pending != ePendingUndo || mPageStack.isEmpty())
        return;
    if (CurrentPageId() == eUndoPage)
        emit GoBack();
    else
        GotoPage(eUndoPage);
}

void GuiNavigator::OnHelp()
{
    if (mPageStack.isEmpty() || IsAnimating() || CurrentPageId() == eMsgBoxPage)
        return;
    ShowHelp(CurrentPageId());
}

void GuiNavigator::OnBtnDown(int btnId)
{
    if (btnId == HwApi::eKeyHelp)
        OnHelp();
    else if (btnId == HwApi::eKeyUndo)
        OnUndo();
}

void GuiNavigator::OnSoftButton(BYTE softBtnNum)
{
    if (mPageStack.isEmpty() || IsAnimating())
        return;
    TopPage()->OnSoftButton(softBtnNum);
}

int GuiNavigator::ShowMsgBox(int kind, const QString& title, const QString& text)
{
    if (mHoldMessages) {
        if (kind == eMsgInfo || kind == eMsgError) {
            LogMsg(QStringLiteral("[GuiNavigator] Told once the start-up is through: ") + title);
            mHeldMessages.append({kind, title, text});
        } else {
            LogMsg(QStringLiteral("[GuiNavigator] Not asked during the start-up: ") + title);
        }
        return eMsgCancel;
    }
    if (mResponder)
        return mResponder(kind, title, text);
    if (kind < eMsgYesNoCancel || kind > eMsgError)
        return eMsgCancel;
    auto* box = qobject_cast<MsgBox*>(mPages.value(eMsgBoxPage));
    if (!box) {
        // No screen: nobody can answer, and nothing is answered for the operator.
        LogMsg(QStringLiteral("[GuiNavigator] ") + title + QStringLiteral(": ") + text);
        return eMsgCancel;
    }
    if (box->IsWaiting()) {
        // The waiting question stays on screen as the operator sees it.
        if (kind == eMsgInfo || kind == eMsgError)
            mQueuedMessages.append({kind, title, text});
        else
            LogMsg(QStringLiteral("[GuiNavigator] Not asked while another question waits: ") + title);
        return eMsgCancel;
    }

    int result = eMsgCancel;
    switch (kind) {
    case eMsgYesNoCancel:
        result = box->AskYesNoCancel(title, text);
        break;
    case eMsgYesNo:
        result = box->AskYesNo(title, text);
        break;
    case eMsgInfo:
        box->ShowInfo(title, text, QString());
        break;
    default:
        box->ShowInfo(title, text, QStringLiteral(":/images/error"));
        break;
    }
    if (!mQueuedMessages.isEmpty())
        QTimer::singleShot(0, this, &GuiNavigator::ShowQueuedMessage);
    return result;
}

bool GuiNavigator::UpdateMsgBox(const QString& title, const QString& text)
{
    auto* box = qobject_cast<MsgBox*>(mPages.value(eMsgBoxPage));
    if (box && box->IsWaitingMessage(title)) {
        box->UpdateText(text);
        return true;
    }
    for (QVector<T_QueuedMessage>* waiting : {&mHeldMessages, &mQueuedMessages}) {
        for (T_QueuedMessage& queued : *waiting) {
            if (queued.title == title) {
                queued.text = text;
                return true;
            }
        }
    }
    return false;
}

void GuiNavigator::HoldMessages(bool hold)
{
    mHoldMessages = hold;
    // From the event loop: the caller finishes what it is doing first.
    if (!hold && !mHeldMessages.isEmpty())
        QTimer::singleShot(0, this, &GuiNavigator::ShowHeldMessages);
}

void GuiNavigator::ShowHeldMessages()
{
    while (!mHoldMessages && !mHeldMessages.isEmpty()) {
        const T_QueuedMessage message = mHeldMessages.takeFirst();
        ShowMsgBox(message.kind, message.title, message.text);
    }
}

void GuiNavigator::ShowQueuedMessage()
{
    auto* box = qobject_cast<MsgBox*>(mPages.value(eMsgBoxPage));
    if (mQueuedMessages.isEmpty() || !box || box->IsWaiting())
        return;
    const T_QueuedMessage message = mQueuedMessages.takeFirst();
    ShowMsgBox(message.kind, message.title, message.text);
}

int GuiNavigator::QuestionCancel(const QString& title, const QString& text)
{
    return ShowMsgBox(eMsgYesNoCancel, title, text);
}

int GuiNavigator::Question(const QString& title, const QString& text)
{
    return ShowMsgBox(eMsgYesNo, title, text);
}

void GuiNavigator::Info(const QString& title, const QString& text)
{
    ShowMsgBox(eMsgInfo, title, text);
}

void GuiNavigator::Error(const QString& title, const QString& text)
{
    ShowMsgBox(eMsgError, title, text);
}

void GuiNavigator::SetBusy(bool busy)
{
    if (!mBusyLabel)
        return;
    VexaDlgBase* top = TopPage();
    if (busy) {
        mBusyLabel->show();
        mBusyLabel->raise();
        if (top)
            top->setEnabled(false);
        if (mLeavingPage)
            mLeavingPage->setEnabled(false);
        // Let the label be painted before the caller blocks the GUI thread.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        return;
    }
    mBusyLabel->hide();
    if (top) {
        top->setCursor(PageCursor());
        top->setEnabled(true);
    }
    if (mLeavingPage)
        mLeavingPage->setEnabled(true);
}

void GuiNavigator::ClearBusy()
{
    SetBusy(false);
}

void GuiNavigator::SendTouchRelease()
{
    emit TouchReleaseRequest();
}

void GuiNavigator::SetUndoStack(QUndoStack* stack)
{
    mUndoStack = stack;
}

void GuiNavigator::SetDoublePressTimer(OneShotTimer* timer)
{
    // Connected while the pages exist, as the timer it replaces was.
    const bool connected = !mPages.isEmpty();
    delete mDblPressTimer;
    mDblPressTimer = timer;
    mDblPressTimer->setParent(this);
    mPendingPress = ePendingNone;
    if (connected)
        connect(mDblPressTimer, SIGNAL(Timeout()), this, SLOT(OnDblTapTimeout()));
}

void GuiNavigator::SetMessageResponder(MessageResponder responder)
{
    mResponder = std::move(responder);
}
