#include "UsbLister.h"

#include <QDebug>
#include <QProcess>
#include <QRegularExpression>

UsbLister::UsbLister(QObject* parent)
    : QObject(parent)
{
    mStartDeadline.setSingleShot(true);
    mStartDeadline.setInterval(cStartTimeoutMs);
    connect(&mStartDeadline, &QTimer::timeout, this, &UsbLister::OnStartDeadline);
    mFinishDeadline.setSingleShot(true);
    mFinishDeadline.setInterval(cFinishTimeoutMs);
    // A tool that hangs is stopped; what it wrote until then is listed.
    connect(&mFinishDeadline, &QTimer::timeout, this, [this] {
        if (mProcess != nullptr)
            mProcess->kill();
    });
}

UsbLister::~UsbLister()
{
    if (mProcess != nullptr) {
        mProcess->disconnect(this);
        mProcess->kill();
        mProcess->waitForFinished(100);
        delete mProcess;
    }
}

void UsbLister::Start()
{
    if (mProcess != nullptr)
        return;
    mProcess = new QProcess(this);
    connect(mProcess, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            Abandon();
    });
    connect(mProcess, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this, &UsbLister::OnFinished);
    connect(mProcess, &QProcess::started, &mStartDeadline, &QTimer::stop);
    mStartDeadline.start();
    mFinishDeadline.start();
    mProcess->start(QStringLiteral("lsusb"), QStringList(), QIODevice::ReadWrite);
}

void UsbLister::OnStartDeadline()
{
    if (mProcess == nullptr)
        return;
    // A tool that started while the window was busy is still "Starting"
    // until its start notice is read: read it now rather than drop a run
    // that is under way.
    if (mProcess->state() == QProcess::Starting)
        mProcess->waitForStarted(0);
    if (mProcess->state() != QProcess::Running)
        Abandon();
}

void UsbLister::Abandon()
{
    if (mProcess == nullptr)
        return;
    qDebug() << "Process Start error" << mProcess->errorString();
    mStartDeadline.stop();
    mFinishDeadline.stop();
    QProcess* process = mProcess;
    mProcess = nullptr;
    process->disconnect(this);
    process->kill();
    process->deleteLater();
}

void UsbLister::OnFinished()
{
    if (mProcess == nullptr)
        return;
    mStartDeadline.stop();
    mFinishDeadline.stop();
    const QByteArray output = mProcess->readAllStandardOutput();
    mProcess->disconnect(this);
    mProcess->deleteLater();
    mProcess = nullptr;
    emit Listed(Parse(output));
}

QStringList UsbLister::Parse(const QByteArray& output)
{
    static const QRegularExpression sHub(QStringLiteral(".* [Hh]ub"));
    static const QRegularExpression sBusDevice(QStringLiteral("Bus [0-9]{3} Device [0-9]{3}: ID "));

    // The output is text up to its first zero byte.
    const int end = output.indexOf('\0');
    const QString text = QString::fromLocal8Bit(end < 0 ? output : output.left(end));
    QStringList lines;
    for (QString part : text.split(QLatin1Char('\n'))) {
        part.remove(QLatin1Char('\r'));
        if (part.isEmpty() || part == QLatin1String("lsusb"))
            continue;
        if (part.startsWith(QLatin1String("VendorID"))) {
            part.remove(QStringLiteral("VendorID:"));
            part.replace(QStringLiteral(" ProductID:"), QStringLiteral(":"));
        }
        // Everything up to the last " hub": a hub's own line goes entirely.
        part.remove(sHub);
        part.remove(sBusDevice);
        if (!part.isEmpty())
            lines << part;
    }
    return lines;
}
