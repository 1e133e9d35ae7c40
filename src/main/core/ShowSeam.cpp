/*
 * Forwards each question about the loaded show to callbacks held in one function-local static. A
 * callback that is not set gives an empty string or a failed save, so callers need no check of
 * their own.
 */
#include "ShowSeam.h"

#include "Failure.h"

namespace
{
ShowSeam::T_Show& Installed()
{
    static ShowSeam::T_Show sShow;
    return sShow;
}
} // namespace

void ShowSeam::Install(T_Show show)
{
    Installed() = std::move(show);
}

ShowSeam* ShowSeam::GetInstance()
{
    static ShowSeam sInstance;
    return &sInstance;
}

QString ShowSeam::DisplayName()
{
    return Installed().displayName ? Installed().displayName() : QString();
}

QString ShowSeam::ShowPath(bool full)
{
    return Installed().showPath ? Installed().showPath(full) : QString();
}

bool ShowSeam::SaveDefaultShow(const QString& pin, QString* why)
{
    if (!Installed().saveDefaultShow)
        return Fail(why, tr("There is no show to save."));
    return Installed().saveDefaultShow(pin, why);
}
