#include "VirtKbd.h"

#include <QEvent>
#include <QFocusEvent>

#include "GuiNavigator.h"
#include "VexaDlgBase.h"
#include "VirtKbdForm.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPropertyAnimation>
#include <QPushButton>

namespace
{
VirtKbd* sKeyboard = nullptr;

// The property that holds the key code a key sends.
const char* const cValue = "value";

bool IsLetterKey(const QString& name)
{
    return name.size() == 4 && name.at(3) >= QLatin1Char('A') && name.at(3) <= QLatin1Char('Z');
}
} // namespace

VirtKbd::VirtKbd()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
    , ui(new Ui_VirtKbd)
    , mKbdSlide(new QPropertyAnimation(this, "pos", this))
    , mPageShift(new QPropertyAnimation(this))
{
    Q_ASSERT_X(sKeyboard == nullptr, "src/gui/framework/VirtKbd.cpp", "second on-screen keyboard");
    ui->setupUi(this);
    setFixedSize(size());
    // Shown without becoming the active window, so the field keeps the focus.
    setAttribute(Qt::WA_ShowWithoutActivating);

    for (QPushButton* key : qAsConst(ui->keys)) {
        const QString name = key->objectName();
        const QString last = name.mid(3);
        int code = 0;
        if (last.size() == 1 && (last.at(0).isDigit() || IsLetterKey(name)))
            code = last.at(0).unicode(); // digits 48..57, letters as upper case 65..90
        else if (name == QLatin1String("btnMinus"))
            code = '-';
        else if (name == QLatin1String("btnStar"))
            code = '*';
        else if (name == QLatin1String("btnQuestion"))
            code = '?';
        else if (name == QLatin1String("btnDot"))
            code = '.';
        else if (key == ui->btnSpace)
            code = ' ';
        else if (key == ui->btnBackspace)
            code = Qt::Key_Backspace;
        else if (key == ui->btnLeft)
            code = Qt::Key_Left;
        else if (key == ui->btnRight)
            code = Qt::Key_Right;
        else if (key == ui->btnEnter)
            code = Qt::Key_Enter;
        else if (key == ui->btnHide)
            code = Qt::Key_Tab;
        if (key == ui->btnShift || key == ui->btnCaps) {
            connect(key, SIGNAL(clicked()), this, SLOT(OnBtnShift()));
        } else {
            key->setProperty(cValue, code);
            connect(key, SIGNAL(clicked()), this, SLOT(OnBtn()));
        }
    }

    for (QPropertyAnimation* animation : {mKbdSlide, mPageShift}) {
        animation->setPropertyName("pos");
        animation->setDuration(cSlideMs);
        animation->setEasingCurve(QEasingCurve::InOutQuad);
    }
    connect(mKbdSlide, SIGNAL(finished()), this, SLOT(OnAnimationDone()));
    connect(&gGuiNavigator, &GuiNavigator::NewPageDisplayed, this, &VirtKbd::OnPageArrived);

    QLoggingCategory::setFilterRules(QStringLiteral("qt.accessibility.cache=false"));
    sKeyboard = this;
}

VirtKbd::~VirtKbd()
{
    if (sKeyboard == this)
        sKeyboard = nullptr;
    delete ui;
}

void VirtKbd::Show(QWidget* field)
{
    if (sKeyboard && field)
        sKeyboard->ShowFor(field);
}

void VirtKbd::Hide()
{
    if (sKeyboard)
        sKeyboard->HideKbd();
}

void VirtKbd::FollowFocus(QObject* field, const QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(field);
    switch (event->type()) {
    case QEvent::FocusIn: {
        // Only a touch, or a page that hands its field the focus, asks for
        // the keyboard. Focus passed on along the focus chain because the
        // widget that had it went away (a page or a field hidden), or given
        // to the first field of a window that came back to the front, was
        // asked for by nobody.
        const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
        if (reason == Qt::MouseFocusReason || reason == Qt::OtherFocusReason)
            Show(widget);
        break;
    }
    case QEvent::FocusOut:
        Hide();
        break;
    case QEvent::MouseButtonPress:
        // A field that has the focus already gets no focus-in from the touch.
        if (sKeyboard && widget && widget->hasFocus() && !sKeyboard->IsUpFor(widget))
            Show(widget);
        break;
    default:
        break;
    }
}

bool VirtKbd::IsUpFor(const QWidget* field) const
{
    return mTarget == field && (mAwaitingPage || (mShown && isVisible()));
}

bool VirtKbd::IsVisible()
{
    return sKeyboard && sKeyboard->isVisible();
}

void VirtKbd::ShowFor(QWidget* field)
{
    ui->btnCaps->setChecked(false);
    ui->btnShift->setChecked(false);
    OnBtnShift();

    mTarget = field;
    mPage = nullptr;
    for (QWidget* up = field->parentWidget(); up; up = up->parentWidget()) {
        if (auto* page = qobject_cast<VexaDlgBase*>(up)) {
            mPage = page;
            break;
        }
    }
    // A page sliding in is not where it will stand: the keyboard and the
    // page's lift wait for the slide's end.
    if (mPage && gGuiNavigator.IsSliding()) {
        mAwaitingPage = true;
        return;
    }
    mAwaitingPage = false;
    Animate(true);
}

void VirtKbd::HideKbd()
{
    mAwaitingPage = false;
    if (isVisible())
        Animate(false);
}

void VirtKbd::OnPageArrived()
{
    if (!mAwaitingPage)
        return;
    mAwaitingPage = false;
    if (mTarget && mTarget->hasFocus() && mPage && mPage->isVisible())
        Animate(true);
}

QWidget* VirtKbd::Frame() const
{
    if (mPage)
        return mPage->window();
    return mTarget ? mTarget->window() : nullptr;
}

int VirtKbd::RaisedTop() const
{
    return VexaDlgBase::cPageHeight - height();
}

void VirtKbd::Animate(bool in)
{
    if (mPageShift->state() == QAbstractAnimation::Running || mKbdSlide->state() == QAbstractAnimation::Running) {
        mPageShift->stop();
        mKbdSlide->stop();
    }
    mShown = in;
    mPageShift->setTargetObject(mPage.data());

    QWidget* frame = Frame();
    const auto onScreen = [frame](const QPoint& at) { return frame ? frame->mapToGlobal(at) : at; };
    const int kbdTop = RaisedTop();

    if (in) {
        // Under the page as it stands on screen: the window's left edge.
        const QPoint raised = onScreen(QPoint(0, kbdTop));
        if (isVisible()) {
            // Already up, or on its way down: back to the raised place at once.
            move(raised);
        } else {
            move(onScreen(QPoint(0, VexaDlgBase::cPageHeight - 1)));
            show(); // a window that comes up lies on top
        }
        mKbdSlide->setStartValue(pos());
        mKbdSlide->setEndValue(raised);

        if (mPage && mTarget) {
            const int fieldBottom = mTarget->mapTo(mPage, QPoint(0, 0)).y() + mTarget->height() + cFieldGap;
            const int dy = kbdTop > fieldBottom ? -cFieldGap : kbdTop - fieldBottom;
            mPageShift->setStartValue(mPage->pos());
            mPageShift->setEndValue(QPoint(0, dy));
        }
    } else {
        mKbdSlide->setStartValue(pos());
        mKbdSlide->setEndValue(onScreen(QPoint(0, VexaDlgBase::cPageHeight)));
        if (mPage) {
            mPageShift->setStartValue(mPage->pos());
            mPageShift->setEndValue(QPoint(0, 0));
        }
    }

    if (mPage)
        mPageShift->start();
    mKbdSlide->start();
}

void VirtKbd::OnAnimationDone()
{
    if (!mShown) {
        hide();
        ui->btnShift->setChecked(false);
        // A field of the page sliding in waits for the keyboard: it keeps it.
        if (mAwaitingPage)
            return;
        QPointer<QWidget> target = mTarget;
        mTarget = nullptr;
        mPage = nullptr;
        // The field's focus-out asks the keyboard to hide; it is hidden already.
        if (target)
            target->clearFocus();
        return;
    }
    repaint();
    // The first key typed replaces the old content, wherever the tap put the
    // caret: in a number field as in a text field.
    if (auto* edit = qobject_cast<QLineEdit*>(mTarget.data()))
        edit->selectAll();
    else if (auto* number = qobject_cast<QAbstractSpinBox*>(mTarget.data()))
        number->selectAll();
}

void VirtKbd::OnBtnShift()
{
    const bool upper = ui->btnShift->isChecked() != ui->btnCaps->isChecked();
    for (QPushButton* key : qAsConst(ui->keys)) {
        if (IsLetterKey(key->objectName()))
            key->setText(upper ? key->text().toUpper() : key->text().toLower());
    }
}

void VirtKbd::OnBtn()
{
    auto* key = qobject_cast<QPushButton*>(sender());
    if (!key)
        return;
    int code = key->property(cValue).toInt();
    if (code == Qt::Key_Tab) {
        HideKbd();
        return;
    }
    if (code >= 'A' && code <= 'Z' && ui->btnShift->isChecked() == ui->btnCaps->isChecked())
        code += 'a' - 'A';

    if (mTarget) {
        QPointer<QWidget> target = mTarget;
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, QString(QChar(ushort(code & 0xFFFF))), false, 1);
        QApplication::sendEvent(target, &press);
        if (target) {
            QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, QString());
            QApplication::sendEvent(target, &release);
        }
        if (code == Qt::Key_Enter)
            HideKbd();
    }
    ui->btnShift->setChecked(false);
    OnBtnShift();
}
