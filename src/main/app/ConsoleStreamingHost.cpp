/*
 * Passes Streaming's calls on to the console's singletons and holds just two values itself, the
 * address and the identifier, both behind one mutex. The address is given at construction and can
 * be replaced while Streaming runs. The identifier is fetched at the first request and then kept.
 */
#include "ConsoleStreamingHost.h"

#include "ConsoleSettingsFile.h"
#include "FinalOutput.h"
#include "Paths.h"
#include "RtThread.h"
#include "SacnCid.h"
#include "Triggers.h"
#include "WingCtrl.h"

#include <QMutexLocker>
#include <QSettings>

ConsoleStreamingHost::ConsoleStreamingHost(const QString& address)
    : mAddress(address)
{
}

QByteArray ConsoleStreamingHost::FinalFrame() const
{
    return FinalOutput::GetInstance()->GetDmx();
}

QByteArray ConsoleStreamingHost::PanicSnapshot() const
{
    return Triggers::GetInstance()->PanicDmx();
}

bool ConsoleStreamingHost::IsWingConnected(int wing) const
{
    return WingCtrl::GetInstance()->IsConnected(wing);
}

QString ConsoleStreamingHost::ConsoleAddress() const
{
    // The copy is made under the lock, so a later SetAddress cannot change what the caller holds.
    QMutexLocker lock(&mMutex);
    return mAddress;
}

void ConsoleStreamingHost::SetAddress(const QString& address)
{
    QMutexLocker lock(&mMutex);
    mAddress = address;
}

void ConsoleStreamingHost::SetArtNetData(int index, const QByteArray& data)
{
    FinalOutput::GetInstance()->SetArtNetData(index, data);
}

void ConsoleStreamingHost::SetSacnData(int index, const QByteArray& data)
{
    FinalOutput::GetInstance()->SetSacnData(index, data);
}

void ConsoleStreamingHost::EndSacnData(int index)
{
    FinalOutput::GetInstance()->SourceLeft(index, FinalOutput::eSacn);
}

QByteArray ConsoleStreamingHost::SourceCid() const
{
    QMutexLocker lock(&mMutex);
    // The lock stays held while the settings are read, so two first callers cannot each create an
    // identifier.
    if (mCid.isEmpty()) {
        ConsoleSettingsFile settings(ConsoleSettingsFile::eWrite);
        mCid = SacnCid::LoadOrCreate(settings);
    }
    return mCid;
}

QThread* ConsoleStreamingHost::EngineThread() const
{
    return RtThread::GetInstance()->Thread();
}
