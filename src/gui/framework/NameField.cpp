/*
 * Switches a single-line edit between two ways of painting. The event handler decides from focus,
 * key and mouse events whether the name is being typed in, and passes each event on to QLineEdit.
 * The paint handler asks for the text to show: if it equals the whole text QLineEdit paints it,
 * otherwise the frame and the shortened text are drawn here. Only the painted string is cut, never
 * the stored one.
 */
#include "NameField.h"

#include <QFocusEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace
{
// The room QLineEdit leaves between its contents rectangle and its text.
constexpr int cHorizontalMargin = 2;
constexpr int cVerticalMargin = 1;
} // namespace

NameField::NameField(QWidget* parent)
    : QLineEdit(parent)
    , mActivation(this)
{
}

void NameField::SetTyping(bool typing)
{
    if (typing == mTyping)
        return;
    mTyping = typing;
    update();
}

bool NameField::event(QEvent* event)
{
    // Follows every event, not just focus ones, and does so before the switch, where FocusIn needs
    // the answer.
    const bool touchedBack = mActivation.Follow(event);
    switch (event->type()) {
    case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // A popup that closes hands back what it took.
        if (reason != Qt::PopupFocusReason)
            SetTyping(touchedBack || reason == Qt::MouseFocusReason || reason == Qt::OtherFocusReason);
        break;
    }
    case QEvent::FocusOut:
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            SetTyping(false);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
        // Covers a field that got its focus back without typing: the next key or press turns
        // typing on.
        if (hasFocus())
            SetTyping(true);
        break;
    default:
        break;
    }
    return QLineEdit::event(event);
}

QRect NameField::TextRect() const
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    // With contents 100 pixels wide and no text margins, 96 remain for the text.
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    return contents.marginsRemoved(textMargins())
        .adjusted(cHorizontalMargin, cVerticalMargin, -cHorizontalMargin, -cVerticalMargin);
}

QString NameField::ShownText() const
{
    // Other echo modes return the raw text, so paintEvent leaves the drawing, and with it the
    // masking, to QLineEdit.
    if ((mTyping && hasFocus()) || echoMode() != QLineEdit::Normal)
        return text();
    return fontMetrics().elidedText(text(), Qt::ElideRight, TextRect().width());
}

void NameField::paintEvent(QPaintEvent* event)
{
    const QString shown = ShownText();
    if (shown == text()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.drawText(TextRect(), int(Qt::AlignLeft | Qt::AlignVCenter), shown);
}
