// The console's triggers against outside senders: loads a show file (its
// network name, memories and triggers) into the real memory store, ticks the
// engine every 40 ms and prints one line per executed trigger on stdout:
//
//   EXEC name=<name> from=<address> action=<n> [memory=<n> running=<cues>
//        level=<0..65535> fade=<ms> allcuesoff=<0|1>]
//   PANIC <0|1>
//
// Commands on stdin, one per line: "contact <0..2> <0|1>", "level <memory>
// <0..65535>" (at once), "go <memory> <cue index>", "live" (a change of the
// live memory), "quit". Usage: trigger_harness <show.kvt> [--wing1]
#include "EngineRig.h"
#include "LogMsg.h"
#include "FakeWings.h"
#include "Memory.h"
#include "MemoryStore.h"
#include "Network.h"
#include "SceneChangeRelay.h"
#include "TestSandbox.h"
#include "Triggers.h"

#include <QApplication>
#include <QSettings>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace
{
void Print(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

QString RunningCues(Memory* memory)
{
    QStringList cues;
    for (WORD cue : memory->RunningCues())
        cues << QString::number(cue);
    return cues.join(QLatin1Char(','));
}

void PrintExecuted(int index, const QString& peer)
{
    const T_Trigger t = Triggers::GetInstance()->GetTrigger(index);
    QString line = QStringLiteral("EXEC name=%1 from=%2 action=%3").arg(t.Name, peer).arg(t.Action);
    if (t.Action == eActionPlayMemory) {
        Memory* memory = t.Memory < 300 && gMemoryStore.Exists(t.Memory) ? gMemoryStore.GetMemory(t.Memory) : nullptr;
        line += QStringLiteral(" memory=%1 running=%2 level=%3 fade=%4 allcuesoff=%5")
                    .arg(t.Memory)
                    .arg(memory ? RunningCues(memory) : QStringLiteral("none"))
                    .arg(quint32(t.Level) * 65535u / 100u)
                    .arg(t.FadeTime)
                    .arg(int(t.AllCuesOff));
    }
    Print(line);
}

void Command(const QString& text)
{
    const QStringList words = text.simplified().split(QLatin1Char(' '));
    const QString verb = words.value(0);
    const int a = words.value(1).toInt();
    const int b = words.value(2).toInt();
    Memory* memory = gMemoryStore.Exists(WORD(a)) ? gMemoryStore.GetMemory(WORD(a)) : nullptr;
    if (verb == QLatin1String("contact"))
        Triggers::GetInstance()->OnTarvoGpio(a, b != 0);
    else if (verb == QLatin1String("level") && memory)
        memory->FadeLevelTo(WORD(b), 0);
    else if (verb == QLatin1String("go") && memory)
        memory->GoToCue(WORD(b));
    else if (verb == QLatin1String("live"))
        emit SceneChangeRelay::GetInstance()->SceneChange(300, 0, 65535, 0);
    else if (verb == QLatin1String("quit"))
        QCoreApplication::quit();
    Print(QStringLiteral("DONE ") + verb);
}
} // namespace

int main(int argc, char* argv[])
{
    TestSandbox sandbox;
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fputs("usage: trigger_harness <show.kvt> [--wing1]\n", stderr);
        return 2;
    }
    // The senders' checks count every line the triggers write: each starts
    // a window of its own in the budget of lines other hosts cause.
    PeerLogScope::SetClock([] {
        static qint64 sNow = 0;
        return sNow += PeerLogScope::cWindowMs;
    });
    if (!EngineRig::Start())
        return 1;
    int result = 0;
    {
        EngineRig rig;
        WingCtrlTest::SetConnected(0, args.contains(QStringLiteral("--wing1")));
        rig.Patch(0, EngineRig::eDimmer, 0);
        rig.Patch(1, EngineRig::eDimmer, 1);

        Triggers* triggers = Triggers::GetInstance();
        QObject::connect(SceneChangeRelay::GetInstance(), &SceneChangeRelay::SceneChange, triggers,
                         &Triggers::SceneChange);
        QObject::connect(triggers, &Triggers::Executed, &PrintExecuted);
        QObject::connect(triggers, &Triggers::SetPanicMode,
                         [](bool on) { Print(QStringLiteral("PANIC %1").arg(int(on))); });

        QSettings show(args.at(1), QSettings::IniFormat);
        Network::GetInstance()->Load(show);
        gMemoryStore.Load(show);
        triggers->Load(show);

        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&rig] { rig.Tick(); });
        tick.start(40);

        QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
        QByteArray pending;
        QObject::connect(&input, &QSocketNotifier::activated, [&] {
            char buffer[512];
            const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (got <= 0) {
                input.setEnabled(false);
                QCoreApplication::quit();
                return;
            }
            pending.append(buffer, int(got));
            for (int end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
                Command(QString::fromUtf8(pending.left(end)));
                pending.remove(0, end + 1);
            }
        });
        Print(QStringLiteral("READY"));
        result = app.exec();
        triggers->Clear();
    }
    EngineRig::Stop();
    return result;
}
