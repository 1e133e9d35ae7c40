#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QStringList>
#include <QWidget>

// Counts the paints a widget receives, for tests that a refresh over an
// unchanged state paints nothing. With eTree it counts the paints of the
// widget and of everything inside it, and names what painted.
class PaintCounter : public QObject
{
public:
    enum E_Scope
    {
        eWidget,
        eTree
    };

    explicit PaintCounter(QWidget* widget, E_Scope scope = eWidget)
        : mWidget(widget)
    {
        if (scope == eTree)
            QCoreApplication::instance()->installEventFilter(this);
        else
            widget->installEventFilter(this);
    }

    int Paints() const { return mPaints; }
    // The widgets that painted, by object name (or class), in order.
    QString Painted() const { return mPainted.join(QLatin1Char(' ')); }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        QWidget* painted = qobject_cast<QWidget*>(object);
        if (painted != mWidget && !(painted && mWidget->isAncestorOf(painted)))
            return false;
        ++mPaints;
        mPainted << (object->objectName().isEmpty() ? QString::fromLatin1(object->metaObject()->className())
                                                    : object->objectName());
        return false;
    }

private:
    QWidget* mWidget;
    int mPaints = 0;
    QStringList mPainted;
};
