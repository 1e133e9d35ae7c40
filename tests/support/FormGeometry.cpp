#include "FormGeometry.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QWidget>

namespace FormGeometry
{
namespace
{
QString Name(const QWidget* widget)
{
    const QString name = widget->objectName();
    return name.isEmpty() ? QString::fromLatin1(widget->metaObject()->className()) : name;
}

QString Size(const QSize& size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

QString Rect(const QRect& rect)
{
    return QStringLiteral("(%1,%2 %3)").arg(rect.x()).arg(rect.y()).arg(Size(rect.size()));
}

// Lays out every layout below form, as a show would, so that the geometry
// is the one the operator gets.
void LayOut(QWidget* form)
{
    form->ensurePolished();
    const QList<QWidget*> widgets = form->findChildren<QWidget*>();
    for (QWidget* widget : widgets)
        widget->ensurePolished();
    if (form->layout())
        form->layout()->activate();
    for (QWidget* widget : widgets) {
        if (widget->layout())
            widget->layout()->activate();
    }
}

// Whether the text of a label or a button is drawn whole.
QString TextFault(const QWidget* widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        if (label->text().isEmpty())
            return QString();
        if (label->wordWrap()) {
            const int needed = label->heightForWidth(label->width());
            if (needed > label->height())
                return QStringLiteral("wrapped text needs %1 px of height, has %2").arg(needed).arg(label->height());
            return QString();
        }
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        if (button->text().isEmpty())
            return QString();
    } else {
        return QString();
    }
    const QSize hint = widget->sizeHint();
    if (hint.width() > widget->width() || hint.height() > widget->height())
        return QStringLiteral("text needs %1, has %2").arg(Size(hint), Size(widget->size()));
    return QString();
}

// The part of the form a widget can be seen in: a scroll area shows its
// contents through its viewport only, so what lies outside the viewport is
// scrolled out of sight, not off the screen. The whole form when no scroll
// area holds the widget.
QRect VisibleArea(const QWidget* widget, QWidget* form)
{
    QRect area = form->rect();
    for (const QWidget* up = widget->parentWidget(); up && up != form; up = up->parentWidget()) {
        const auto* scroll = qobject_cast<const QAbstractScrollArea*>(up->parentWidget());
        if (scroll && scroll->viewport() == up)
            area &= QRect(up->mapTo(form, QPoint(0, 0)), up->size());
    }
    return area;
}
} // namespace

bool UseConsoleStyleSheet(QString* why)
{
    QFile file(QStringLiteral(":/stylesheet"));
    if (!file.open(QIODevice::ReadOnly)) {
        if (why)
            *why = QStringLiteral("the style sheet resource is missing");
        return false;
    }
    qApp->setStyleSheet(QString::fromUtf8(file.readAll()));
    return true;
}

QStringList Problems(QWidget* form, const QRect& screen)
{
    LayOut(form);
    const QRect screenRect = screen.isEmpty() ? form->rect() : screen;
    QStringList problems;
    QList<QPair<QWidget*, QRect>> buttons;
    QList<QPair<QWidget*, QRect>> labels;
    const QList<QWidget*> widgets = form->findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        const bool isButton = qobject_cast<QAbstractButton*>(widget) != nullptr;
        if ((!isButton && !qobject_cast<QLabel*>(widget)) || !widget->isVisibleTo(form))
            continue;
        const QRect onForm = QRect(widget->mapTo(form, QPoint(0, 0)), widget->size()) & VisibleArea(widget, form);
        if (onForm.isEmpty())
            continue; // scrolled out of sight
        const QString name = Name(widget);
        if (!widget->parentWidget()->rect().contains(widget->geometry()))
            problems << QStringLiteral("%1 %2 reaches outside its parent %3")
                            .arg(name, Rect(widget->geometry()), Size(widget->parentWidget()->size()));
        if (!screenRect.contains(onForm))
            problems << QStringLiteral("%1 %2 reaches outside the screen %3").arg(name, Rect(onForm), Rect(screenRect));
        const QString text = TextFault(widget);
        if (!text.isEmpty())
            problems << QStringLiteral("%1: %2").arg(name, text);
        if (isButton) {
            for (const auto& other : qAsConst(buttons)) {
                if (other.second.intersects(onForm))
                    problems << QStringLiteral("%1 %2 overlaps %3 %4")
                                    .arg(name, Rect(onForm), Name(other.first), Rect(other.second));
            }
            buttons.append({widget, onForm});
        } else {
            labels.append({widget, onForm});
        }
    }
    // A label drawn over a button hides the button's text, or its own.
    for (const auto& label : qAsConst(labels)) {
        for (const auto& button : qAsConst(buttons)) {
            if (label.second.intersects(button.second) && !button.first->isAncestorOf(label.first))
                problems << QStringLiteral("%1 %2 lies over %3 %4")
                                .arg(Name(label.first), Rect(label.second), Name(button.first), Rect(button.second));
        }
    }
    return problems;
}
} // namespace FormGeometry
