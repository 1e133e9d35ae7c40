/*
 * Passes remote requests straight to the console's singletons and keeps no state of its own.
 */
#include "ConsoleRemoteHost.h"

#include "FinalOutput.h"
#include "MainFrame.h"
#include "Scheduler.h"

QString ConsoleRemoteHost::CurrentShowPath() const
{
    // Null before the window exists and after it is destroyed; the empty path then reads like no
    // show.
    const MainFrame* frame = MainFrame::GetInstance();
    return frame ? frame->CurrentShowPath(false) : QString();
}

void ConsoleRemoteHost::SetRemoteDmx(const QByteArray& data, const QByteArray& mask)
{
    FinalOutput::GetInstance()->SetRemoteData(data, mask);
}

T_TimeSettings ConsoleRemoteHost::TimeSettings() const
{
    return Scheduler::GetInstance()->TimeSettings();
}

QDateTime ConsoleRemoteHost::CurrentUtc() const
{
    return QDateTime::currentDateTimeUtc();
}
