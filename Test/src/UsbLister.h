#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

class QProcess;

// The USB devices the board computer sees, as "lsusb" lists them. The tool
// runs as a child process that never blocks the window: one run at a time,
// given 1 s to start and 30 s to finish, its lines reported when it ends.
class UsbLister : public QObject
{
    Q_OBJECT

public:
    static constexpr int cStartTimeoutMs = 1000;
    static constexpr int cFinishTimeoutMs = 30000;

    explicit UsbLister(QObject* parent = nullptr);
    ~UsbLister() override;

    // Starts a run unless one is still going.
    void Start();
    bool IsRunning() const { return mProcess != nullptr; }

    // The list lines of the tool's output: hubs and the bus and device
    // numbers dropped.
    static QStringList Parse(const QByteArray& output);

signals:
    // A run ended; lines as Parse gives them (possibly none).
    void Listed(const QStringList& lines);

private:
    void OnStartDeadline();
    void OnFinished();
    // Gives up a run that could not start: no list comes of it.
    void Abandon();

    QProcess* mProcess = nullptr;
    // Children, so that a test finds them.
    QTimer mStartDeadline{this};
    QTimer mFinishDeadline{this};
};
