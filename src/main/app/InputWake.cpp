/*
 * Two paths meet in OnInput: signals of followed senders, and input events on objects this filter
 * is installed on.
 */
#include "InputWake.h"

#include "RtThread.h"

#include <QEvent>
#include <QMetaMethod>

InputWake::InputWake(QObject* parent)
    : QObject(parent)
{
}

void InputWake::Follow(const QObject* sender)
{
    const QMetaObject* meta = sender->metaObject();
    // Found by its text: renaming the slot compiles but leaves nothing to connect.
    const QMetaMethod wake = metaObject()->method(metaObject()->indexOfSlot("OnInput()"));
    // Starting at methodOffset skips inherited signals, such as QObject's destroyed.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        // Direct runs the wake in the emitting thread; unique keeps a repeated Follow from
        // connecting twice.
        if (method.methodType() == QMetaMethod::Signal)
            connect(sender, method, this, wake, Qt::ConnectionType(Qt::DirectConnection | Qt::UniqueConnection));
    }
}

void InputWake::OnInput()
{
    RtThread::GetInstance()->Wake();
}

bool InputWake::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
        OnInput();
        break;
    default:
        break;
    }
    // The base returns false, so the event still reaches its target.
    return QObject::eventFilter(watched, event);
}
