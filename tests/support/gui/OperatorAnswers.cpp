/*
 * Plays the operator from a queue of answers that a timer works through. Key and Pin queue an
 * answer and start the timer; each Poll gives at most one, and only when a message box or the PIN
 * page is on top and waiting. Give turns the answer into key presses through gHwApi or touches on
 * the PIN keypad. The timer stops when the queue is empty, so queuing another answer has to start
 * it again.
 */
#include "OperatorAnswers.h"

#include "GuiNavigator.h"
#include "HwApi.h"
#include "ManualTimer.h"
#include "MsgBox.h"
#include "PinEntryDlg.h"
#include "TestAnimationClock.h"
#include "TouchInjector.h"
#include "UnexpectedPrompts.h"

#include <QLabel>
#include <QPushButton>
#include <QTextDocumentFragment>
#include <QTimer>

OperatorAnswers::OperatorAnswers(QObject* parent)
    : QObject(parent)
    , mPoll(new QTimer(this))
{
    connect(mPoll, &QTimer::timeout, this, &OperatorAnswers::Poll);
}

OperatorAnswers::~OperatorAnswers() = default;

void OperatorAnswers::Key(E_Key key)
{
    // The ExpectPrompt is made now and shared with the queue entry, so it exists before the prompt
    // comes and lasts until the answer has been given.
    mQueue.append({false, key, QString(), std::make_shared<ExpectPrompt>()});
    mPoll->start(TestAnimationClock::Installed() ? 1 : 10);
}

void OperatorAnswers::Pin(const QString& digits)
{
    mQueue.append({true, eYes, digits, std::make_shared<ExpectPrompt>()});
    mPoll->start(TestAnimationClock::Installed() ? 1 : 10);
}

void OperatorAnswers::SetDoublePressTimer(ManualTimer* timer)
{
    mDblPress = timer;
}

int OperatorAnswers::Pending() const
{
    return mQueue.size();
}

QStringList OperatorAnswers::Asked() const
{
    return mAsked;
}

QStringList OperatorAnswers::Mismatches() const
{
    return mMismatches;
}

void OperatorAnswers::Poll()
{
    if (mQueue.isEmpty()) {
        mPoll->stop();
        return;
    }
    // The slide to the prompt ends before the operator can use it: soft keys
    // do nothing while a page slides.
    if (gGuiNavigator.IsSliding()) {
        // With a test clock installed the slide is played to its end here. Without one it runs in
        // real time, and the check below leaves the answer for a later tick.
        if (TestAnimationClock* clock = TestAnimationClock::Installed())
            clock->AdvanceUntil([] { return !gGuiNavigator.IsSliding(); });
        if (gGuiNavigator.IsSliding())
            return;
    }

    const E_PageId onTop = gGuiNavigator.CurrentPageId();
    auto* box = qobject_cast<MsgBox*>(gGuiNavigator.GetPage(eMsgBoxPage));
    const bool question = onTop == eMsgBoxPage && box && box->IsWaiting();
    const bool pin = onTop == ePinEntryPage && gPinEntryDlg && gPinEntryDlg->IsWaiting();
    // No prompt is ready yet: the answer stays queued and the timer keeps running.
    if (!question && !pin)
        return;

    QWidget* page = question ? static_cast<QWidget*>(box) : gPinEntryDlg;
    const QLabel* title = page->findChild<QLabel*>(QStringLiteral("lblTitle"));
    // The title label may hold markup; Asked() gets its plain text.
    const QString asked = title ? QTextDocumentFragment::fromHtml(title->text()).toPlainText() : QString();
    mAsked.append(asked);

    // Taken off the queue before it is given, so that a Poll entered again while the keys are
    // handled cannot give the same answer twice.
    const T_Answer answer = mQueue.takeFirst();
    if (answer.pin && !pin) {
        mMismatches.append(QStringLiteral("a PIN was ready, the question \"%1\" came").arg(asked));
        // NAV stands in for the PIN, which is used up: the next prompt gets the next answer in the
        // queue.
        Give({false, eNav, QString(), nullptr});
    } else {
        Give(answer);
    }
    if (mQueue.isEmpty())
        mPoll->stop();
}

void OperatorAnswers::Give(const T_Answer& answer)
{
    if (answer.pin) {
        for (const QChar digit : answer.digits) {
            // Keys are found by object name, so digit 7 touches "btn7". A missing key is noted and
            // the remaining digits still go in.
            auto* key = gPinEntryDlg->findChild<QPushButton*>(QStringLiteral("btn") + digit);
            if (key)
                TouchCentre(key);
            else
                mMismatches.append(QStringLiteral("no key %1 on the PIN page").arg(digit));
        }
        PressKey(HwApi::eKeySoftLast);
        return;
    }
    switch (answer.key) {
    case eYes:
        PressKey(HwApi::eKeySoftLast);
        break;
    case eNo:
        // The middle soft key is the one after the first.
        PressKey(HwApi::eKeySoftFirst + 1);
        break;
    case eCancel:
        PressKey(HwApi::eKeySoftFirst);
        break;
    case eNav:
        PressKey(HwApi::eKeyNav);
        // The operator's next NAV comes later than a double press would.
        if (mDblPress)
            mDblPress->Expire();
        break;
    }
}

void OperatorAnswers::PressKey(int keyId)
{
    gHwApi.OnButtonDown(keyId);
    gHwApi.OnButtonUp(keyId);
}

void OperatorAnswers::TouchCentre(QWidget* widget)
{
    QWidget* window = widget->window();
    // The point is mapped to the top-level window because the injector works on that window, not
    // on the key itself.
    const QPoint at = widget->mapTo(window, widget->rect().center());
    TouchInjector touch(window);
    T_TouchEvent report;
    report.type = 1;
    report.x = WORD(at.x());
    report.y = WORD(at.y());
    touch.Deliver(report);
    report.type = 0;
    touch.Deliver(report);
}
