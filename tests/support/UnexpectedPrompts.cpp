#include "UnexpectedPrompts.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTextDocumentFragment>
#include <QWidget>
#include <QtTest>

namespace
{
int sExpected = 0;
int sCount = 0;

// Sees the message page being shown. The check runs as a queued call, which
// the box's own wait loop delivers once it is running: by then the box
// waits, and an answer that was expected has its holder registered.
class ShowWatch : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType() && watched->inherits("MsgBox")) {
            QPointer<QWidget> box(static_cast<QWidget*>(watched));
            QMetaObject::invokeMethod(
                this, [box] { Check(box); }, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static void Check(const QPointer<QWidget>& box)
    {
        // A box without the property (none of ours) or one that no longer
        // waits has nothing to answer.
        if (!box || !box->property("waiting").toBool() || sExpected > 0)
            return;
        ++sCount;
        const auto* title = box->findChild<QLabel*>(QStringLiteral("lblTitle"));
        const QString text = title ? QTextDocumentFragment::fromHtml(title->text()).toPlainText() : QString();
        const QByteArray message = QByteArrayLiteral("an unexpected message box came up: \"") + text.toUtf8() + '"';
        // As a failed check, so that a test of this watch can expect it.
        QTest::qVerify(false, "no message box waits unexpected", message.constData(), __FILE__, __LINE__);
        // Dismissed as NAV dismisses it: the cancel answer.
        QMetaObject::invokeMethod(box, "reject", Qt::QueuedConnection);
    }
};
} // namespace

void UnexpectedPrompts::Install()
{
    static ShowWatch* watch = nullptr;
    if (watch || !qApp)
        return;
    watch = new ShowWatch(qApp);
    qApp->installEventFilter(watch);
}

int UnexpectedPrompts::Expected()
{
    return sExpected;
}

int UnexpectedPrompts::Count()
{
    return sCount;
}

void UnexpectedPrompts::Add(int count)
{
    sExpected += count;
}
