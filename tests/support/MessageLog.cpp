/*
 * Qt's message handler is a plain function with no object behind it, so the constructor publishes
 * its line list through file-level pointers, and the handler appends there.
 */
#include "MessageLog.h"

namespace
{
MessageLog* sActive = nullptr;
QStringList* sLines = nullptr;
}  // namespace

MessageLog::MessageLog()
{
    sActive = this;
    sLines = &mLines;
    mPrevious = qInstallMessageHandler(&MessageLog::Handler);
}

MessageLog::~MessageLog()
{
    qInstallMessageHandler(mPrevious);
    sActive = nullptr;
    sLines = nullptr;
}

int MessageLog::Count(const QString& text) const
{
    int count = 0;
    for (const QString& line : mLines) {
        if (line.contains(text))
            ++count;
    }
    return count;
}

// Keeps the bare text of every message type and forwards nothing to mPrevious.
void MessageLog::Handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    Q_UNUSED(type)
    Q_UNUSED(context)
    if (sLines)
        sLines->append(message);
}
