#pragma once

#include <QStringList>
#include <QtGlobal>

// Collects the debug and warning lines written while it lives, so that a
// test can count them.
class MessageLog
{
public:
    MessageLog();
    ~MessageLog();
    MessageLog(const MessageLog&) = delete;
    MessageLog& operator=(const MessageLog&) = delete;

    // Lines that contain the text.
    int Count(const QString& text) const;
    QStringList Lines() const { return mLines; }

private:
    static void Handler(QtMsgType type, const QMessageLogContext& context, const QString& message);

    QStringList mLines;
    QtMessageHandler mPrevious;
};
