#include "ConsoleStartUp.h"
#include "FreshIni.h"
#include "GuiNavigator.h"
#include "HwApi.h"
#include "LineReader.h"
#include "MainFrame.h"
#include "Paths.h"
#include "ShowFiles.h"
#include "TestMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QSettings>

#include <algorithm>
#include <cstdio>

#include <poll.h>
#include <unistd.h>

namespace {

const char* cStepVariable = "TESSRA_CUT_AFTER_STEP";
// The lock file the holder child holds until told.
const char* cHoldVariable = "TESSRA_HOLD_LOCK";
const char* cHomeVariable = "TESSRA_CUT_HOME";
// How the child ends: cut after the step it was given, or through the
// whole save without meeting that step.
const int cCutExit = 42;
const int cMissedExit = 43;
const int cSetUpExit = 44;

void SetLastShow(const QString& path)
{
    FreshSettings ini(IniFilePath());
    ini.setValue(QStringLiteral("Show/last_show"), path);
}

int Flash()
{
    return int(Scene::GetFlashLevel());
}

int FlashIn(const QString& path)
{
    FreshSettings file(path);
    return file.value(QStringLiteral("FlashLevel"), -1).toInt();
}

QString Gig()
{
    return ShowsPath() + QStringLiteral("gig.kvt");
}

// The files a message names in the shows folder, in its order.
QStringList NamedIn(const QString& box)
{
    QStringList named;
    const QStringList parts = box.split(QStringLiteral("SHOWS :: "));
    for (int i = 1; i < parts.size(); ++i)
        named << parts.at(i).section(QStringLiteral("<br/>"), 0, 0);
    return named;
}

// The names in the shows folder of the copies kept of show under tag, found
// by the literal, case-sensitive prefix the console gives them.
QStringList KeptOf(const QString& show, const QString& tag)
{
    QStringList kept;
    const QString prefix = show + QStringLiteral(".sav.") + tag + QLatin1Char('-');
    for (const QString& name : QDir(ShowsPath()).entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (name.startsWith(prefix))
            kept << name;
    }
    return kept;
}

} // namespace

// A second cut while the power-fail copy is written, at every file step of
// that save: a child console (this program again) has the show recovered
// from its whole power-fail copy, changes it, and ends at the step as the
// supply dies; the console then starts again. It must find the newest whole
// show, recovered and changed, and nothing the operator had may be gone.
// Also the power-fail copies cut short that the start-up finds: kept aside,
// the newest few, and the operator told where.
class PowerFailCutTest : public QObject
{
    Q_OBJECT

    MainFrame* mFrame = nullptr;
    QStringList mBoxes;

    static bool IsChild() { return qEnvironmentVariableIsSet(cStepVariable) || IsHolder(); }
    static bool IsHolder() { return qEnvironmentVariableIsSet(cHoldVariable); }

    // Runs this program's slot as the console, cut after step ("" for a
    // run through the whole save), in this home; its exit code, or -1 when
    // it did not end by itself (its output printed).
    static int RunChild(const char* slot, const QString& step)
    {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(cStepVariable), step.isEmpty() ? QStringLiteral("-") : step);
        environment.insert(QString::fromLatin1(cHomeVariable), QDir::homePath());
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(slot)});
        const bool ended = child.waitForFinished(TestWaits::cHangMs);
        const QByteArray output = child.readAll();
        if (!ended || child.exitStatus() != QProcess::NormalExit) {
            qWarning("%s", output.constData());
            return -1;
        }
        if (child.exitCode() != 0 && child.exitCode() != cCutExit)
            qWarning("%s", output.constData());
        return child.exitCode();
    }

    // In the child: the operator sets the flash to 30 and the supply fails;
    // the process ends right after the step it was given ("-": through the
    // whole save).
    [[noreturn]] static void ChangeAndCut()
    {
        const QString step = qEnvironmentVariable(cStepVariable);
        Scene::StoreFlashLevel(30);
        MakeChanged();
        Show::SetFileStepHookForTest([step](const QString& done) {
            if (done == step)
                ::_exit(cCutExit);
        });
        emit gHwApi.PowerFail();
        ::_exit(step == QLatin1String("-") ? 0 : cMissedExit);
    }

private slots:
    void initTestCase()
    {
        // The child works in its parent's home: the show and its copy are
        // there, and so must be what it leaves.
        if (IsHolder())
            return;
        if (IsChild())
            qputenv("HOME", qgetenv(cHomeVariable));
        gGuiNavigator.SetMessageResponder([this](int, const QString& title, const QString& text) {
            mBoxes << title + QLatin1Char('|') + text;
            return int(eMsgYesOk);
        });
        mFrame = new MainFrame;
    }

    void cleanupTestCase()
    {
        delete mFrame;
        gGuiNavigator.SetMessageResponder(nullptr);
    }

    void init()
    {
        mBoxes.clear();
        if (IsChild())
            return;
        QDir(ShowsPath()).removeRecursively();
        QVERIFY(QDir().mkpath(ShowsPath()));
        QFile::remove(IniFilePath());
        gUndoStack.clear();
    }

    void cutAtEveryStep_data()
    {
        QTest::addColumn<QString>("step");
        for (const QString& step : Show::PowerFailSteps())
            QTest::newRow(qPrintable(QStringLiteral("cut after: ") + step)) << step;
        QTest::newRow("not cut") << QString();
    }

    void cutAtEveryStep()
    {
        QFETCH(QString, step);
        if (IsChild())
            QSKIP("the parent's table");
        // Saved with flash 10; recovered from a first cut with flash 20.
        WriteWholeShow(Gig(), 10);
        WriteWholeShow(Gig() + ".sav", 20);
        SetLastShow(Gig());

        QCOMPARE(RunChild("secondCut", step), step.isEmpty() ? 0 : cCutExit);

        // The start-up's show: the newest copy that came out whole.
        const int stepAt = Show::PowerFailSteps().indexOf(step);
        const bool newCopyInPlace = step.isEmpty() || stepAt >= Show::PowerFailSteps().indexOf("renamed");
        // As the console starts: what the ended run left is cleared first
        // (a copy staged and not yet renamed), then the last show loads.
        ConsoleStartUp::RemoveLeftovers();
        QVERIFY(mFrame->LoadLastShow(mFrame->GetStartupShow()));
        QCOMPARE(Flash(), newCopyInPlace ? 30 : 20);
        QCOMPARE(mFrame->windowTitle(), QStringLiteral("Tessra - gig.kvt*"));
        QVERIFY(mFrame->CurrentShow()->IsChanged());
        QCOMPARE(mFrame->CurrentShowPath(true), Gig());
        // Nothing else lost or left: the show as saved, no second copy, no
        // word to the operator (there is nothing wrong to tell).
        QCOMPARE(FlashIn(Gig()), 10);
        QStringList left = QDir(ShowsPath()).entryList(QDir::Files);
        left.removeAll(QStringLiteral("gig.pg"));
        QCOMPARE(left, (QStringList{"gig.kvt", "gig.kvt.sav"}));
        QCOMPARE(mBoxes, QStringList());
        mFrame->CurrentShow()->DiscardRecoveryCopy();
        gUndoStack.clear();
    }

    // The child of cutAtEveryStep: the start-up loads the recovered show,
    // the operator changes it, and the supply fails; the process ends right
    // after the step it was given.
    void secondCut()
    {
        if (!IsChild())
            QSKIP("run by cutAtEveryStep in a process of its own");
        if (!mFrame->LoadLastShow(mFrame->GetStartupShow()) || Flash() != 20 || !mFrame->CurrentShow()->IsChanged())
            ::_exit(cSetUpExit);
        ChangeAndCut();
    }

    // A cut at every file step of a power-fail save that first keeps another
    // console's copy aside (it stood where the show writes its own): the
    // next start finds the newest whole show, the other console's copy kept
    // whole, and tells the operator once where it is, whichever step the
    // supply died after.
    void cutWhileKeepingAside_data()
    {
        QTest::addColumn<QString>("step");
        for (const QString& step : QStringList{"old copy kept aside"} + Show::PowerFailSteps())
            QTest::newRow(qPrintable(QStringLiteral("cut after: ") + step)) << step;
        QTest::newRow("not cut") << QString();
    }

    void cutWhileKeepingAside()
    {
        QFETCH(QString, step);
        if (IsChild())
            QSKIP("the parent's table");
        WriteWholeShow(Gig(), 10);
        SetLastShow(Gig());
        QCOMPARE(RunChild("keepAsideCut", step), step.isEmpty() ? 0 : cCutExit);

        const int stepAt = Show::PowerFailSteps().indexOf(step);
        const bool newCopyInPlace = step.isEmpty() || stepAt >= Show::PowerFailSteps().indexOf("renamed");
        ConsoleStartUp::RemoveLeftovers();
        QVERIFY(mFrame->LoadLastShow(mFrame->GetStartupShow()));
        // Cut before the new copy was in place, the run's last changes are
        // gone with it; the show as last saved loads, with nothing to save.
        QCOMPARE(Flash(), newCopyInPlace ? 30 : 10);
        QCOMPARE(mFrame->CurrentShow()->IsChanged(), newCopyInPlace);
        const QStringList kept = KeptOf("gig.kvt", "earlier");
        QCOMPARE(kept.size(), 1);
        QCOMPARE(FlashIn(ShowsPath() + kept.first()), 50);
        QCOMPARE(mBoxes.size(), 1);
        QVERIFY2(mBoxes.first().contains("It is kept as<br/>SHOWS :: " + kept.first()), qPrintable(mBoxes.first()));
        QStringList left = QDir(ShowsPath()).entryList(QDir::Files);
        left.removeAll(QStringLiteral("gig.pg"));
        QStringList expected = QStringList{"gig.kvt", kept.first()};
        if (newCopyInPlace)
            expected << "gig.kvt.sav";
        std::sort(expected.begin(), expected.end());
        QCOMPARE(left, expected);
        // Told once: the next load says nothing of it.
        mBoxes.clear();
        QVERIFY(mFrame->LoadShow(Gig()));
        QCOMPARE(mBoxes, QStringList());
        mFrame->CurrentShow()->DiscardRecoveryCopy();
        gUndoStack.clear();
    }

    // The child of cutWhileKeepingAside: the start-up loads the show, the
    // other console's copy arrives, the operator changes the show and the
    // supply fails; the process ends right after the step it was given.
    void keepAsideCut()
    {
        if (!IsChild())
            QSKIP("run by cutWhileKeepingAside in a process of its own");
        if (!mFrame->LoadLastShow(mFrame->GetStartupShow()) || Flash() != 10)
            ::_exit(cSetUpExit);
        WriteWholeShow(Gig() + ".sav", 50);
        ChangeAndCut();
    }

    // Nothing before the power-fail copy is in place waits for a lock: with
    // another process holding the settings file's lock, the copy is on the
    // medium while it still holds it. What goes into the settings file (the
    // note of a copy kept aside, the unnamed show as the last show) comes
    // after, once the lock is free.
    void powerFailSaveWaitsForNoLock_data()
    {
        QTest::addColumn<bool>("named");
        QTest::addColumn<bool>("copyInTheWay");
        QTest::newRow("another console's copy to keep aside") << true << true;
        QTest::newRow("no copy in the way") << true << false;
        QTest::newRow("an unnamed show") << false << false;
    }

    void powerFailSaveWaitsForNoLock()
    {
        QFETCH(bool, named);
        QFETCH(bool, copyInTheWay);
        if (IsChild())
            QSKIP("the parent's table");
        WriteWholeShow(Gig(), 10);
        QVERIFY(mFrame->LoadShow(named ? Gig() : QString()));
        if (copyInTheWay)
            WriteWholeShow(Gig() + ".sav", 50);
        Scene::StoreFlashLevel(21);
        MakeChanged();

        const QString lockFile = IniFilePath() + ".lock";
        QProcess holder;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(cHoldVariable), lockFile);
        holder.setProcessEnvironment(environment);
        holder.start(QCoreApplication::applicationFilePath(), {QStringLiteral("holdSettingsLock")});
        const auto endHolder = qScopeGuard([&holder] {
            if (holder.state() != QProcess::NotRunning) {
                holder.kill();
                holder.waitForFinished(TestWaits::cHangMs);
            }
        });
        QByteArray said;
        while (!said.contains("held\n") && holder.waitForReadyRead(TestWaits::cHangMs))
            said += holder.readAllStandardOutput();
        QVERIFY2(said.contains("held\n"), said.constData());

        const QString copy = named ? Gig() + ".sav" : Show::UnNamedShowPath();
        bool heldWhenInPlace = false;
        int flashInPlace = -1;
        Show::SetFileStepHookForTest([&](const QString& step) {
            if (step != QLatin1String("renamed"))
                return;
            qint64 pid = 0;
            QString host;
            QString program;
            heldWhenInPlace = QLockFile(lockFile).getLockInfo(&pid, &host, &program) && pid == holder.processId();
            flashInPlace = FlashIn(copy);
            // The holder lets go only now: what waits for the lock may come.
            holder.write("release\n");
            holder.waitForBytesWritten(TestWaits::cHangMs);
        });
        const auto unhook = qScopeGuard([] { Show::SetFileStepHookForTest({}); });
        emit gHwApi.PowerFail();
        QVERIFY(heldWhenInPlace);
        QCOMPARE(flashInPlace, 21);
        QVERIFY(holder.waitForFinished(TestWaits::cHangMs));
        QCOMPARE(holder.exitCode(), 0);

        if (!named) {
            QCOMPARE(FreshSettings(IniFilePath()).value("Show/last_show").toString(), Show::UnNamedShowPath());
            QFile::remove(Show::UnNamedShowPath());
        }
        mBoxes.clear();
        QVERIFY(mFrame->LoadShow(Gig()));
        QCOMPARE(Flash(), named ? 21 : 10);
        // The other console's copy kept whole, and the operator told once.
        const QStringList kept = KeptOf("gig.kvt", "earlier");
        QCOMPARE(kept.size(), copyInTheWay ? 1 : 0);
        if (copyInTheWay) {
            QCOMPARE(FlashIn(ShowsPath() + kept.first()), 50);
            QCOMPARE(mBoxes.size(), 1);
            QVERIFY2(mBoxes.first().contains("It is kept as<br/>SHOWS :: " + kept.first()), qPrintable(mBoxes.first()));
        } else {
            QCOMPARE(mBoxes, QStringList());
        }
        mFrame->CurrentShow()->DiscardRecoveryCopy();
        gUndoStack.clear();
    }

    // The child of powerFailSaveWaitsForNoLock: another process that holds
    // the settings file's lock, as QSettings takes it, until it is told.
    void holdSettingsLock()
    {
        if (!IsHolder())
            QSKIP("run by powerFailSaveWaitsForNoLock in a process of its own");
        QLockFile lock(qEnvironmentVariable(cHoldVariable));
        if (!lock.lock())
            ::_exit(cSetUpExit);
        std::fputs("held\n", stdout);
        std::fflush(stdout);
        // Bounded only against a hang: a save that waits for the lock gets
        // it then, and the parent sees the copy came after.
        struct pollfd input = {STDIN_FILENO, POLLIN, 0};
        const bool told = ::poll(&input, 1, TestWaits::cHangMs) == 1;
        lock.unlock();
        ::_exit(told ? 0 : cMissedExit);
    }

    // The power-fail save reads no show file, the old copy least of all: a
    // second cut, with every read of a power-fail copy failing, replaces
    // the copy this run wrote with the new one and keeps nothing aside.
    void secondCutReadsNoShowFile()
    {
        if (IsChild())
            QSKIP("the parent's table");
        WriteWholeShow(Gig(), 10);
        QVERIFY(mFrame->LoadShow(Gig()));
        Scene::StoreFlashLevel(21);
        MakeChanged();
        emit gHwApi.PowerFail();
        QCOMPARE(FlashIn(Gig() + ".sav"), 21);
        LineReader::InjectReadErrorForTest(QStringLiteral(".sav"), 0);
        const auto healed = qScopeGuard([] { LineReader::InjectReadErrorForTest(QString(), -1); });
        Scene::StoreFlashLevel(22);
        MakeChanged();
        emit gHwApi.PowerFail();
        LineReader::InjectReadErrorForTest(QString(), -1);
        QCOMPARE(FlashIn(Gig() + ".sav"), 22);
        QCOMPARE(QDir(ShowsPath()).entryList({"gig.kvt.sav*"}, QDir::Files), QStringList{"gig.kvt.sav"});
        QCOMPARE(mBoxes, QStringList());
        gUndoStack.clear();
    }

    // Each start that finds the show's power-fail copy cut short keeps it
    // aside and tells the operator once where; only the newest few stay.
    void incompleteCopiesBoundedAndTold()
    {
        if (IsChild())
            QSKIP("the parent's table");
        WriteWholeShow(Gig(), 10);
        SetLastShow(Gig());
        QList<QByteArray> cuts;
        for (int cut = 0; cut < 5; ++cut) {
            SaveShowWithFlash(Gig() + ".sav", 100 + cut);
            cuts << ReadAll(Gig() + ".sav").left(300 + cut);
            WriteText(Gig() + ".sav", cuts.last());
            mBoxes.clear();
            QVERIFY(mFrame->LoadLastShow(mFrame->GetStartupShow()));
            QCOMPARE(Flash(), 10);
            QVERIFY(!QFile::exists(Gig() + ".sav"));
            QCOMPARE(mBoxes.size(), 1);
            const QStringList aside =
                QDir(ShowsPath()).entryList({"gig.kvt.sav.incomplete-*"}, QDir::Files, QDir::Name);
            QCOMPARE(aside.size(), qMin(cut + 1, 3));
            QVERIFY2(mBoxes.first().startsWith("Show Load|The show's power-fail copy was incomplete"),
                     qPrintable(mBoxes.first()));
            // The box names where this copy is: the file that holds it (and
            // then the copy the bound removed, if any).
            const QString named = NamedIn(mBoxes.first()).value(0);
            QVERIFY2(aside.contains(named), qPrintable(mBoxes.first()));
            QCOMPARE(ReadAll(ShowsPath() + named), cuts.last());
            // The show as saved: nothing to save, nothing changed.
            QVERIFY(!mFrame->CurrentShow()->IsChanged());
        }
        const QStringList aside = QDir(ShowsPath()).entryList({"gig.kvt.sav.incomplete-*"}, QDir::Files, QDir::Name);
        QCOMPARE(aside.size(), 3);
        QSet<QByteArray> kept;
        for (const QString& name : aside)
            kept.insert(ReadAll(ShowsPath() + name));
        QCOMPARE(kept, (QSet<QByteArray>{cuts.at(2), cuts.at(3), cuts.at(4)}));
        // A later start with nothing cut short says nothing.
        mBoxes.clear();
        QVERIFY(mFrame->LoadLastShow(mFrame->GetStartupShow()));
        QCOMPARE(mBoxes, QStringList());
    }

    // Two shows whose names a wildcard that ignores case would mix up, each
    // with copies kept aside by loads that found them cut short: the bound
    // counts each show's own copies only, removes none of the other's, and
    // the load that removes one names it to the operator.
    void keptCopiesBoundedPerShow_data()
    {
        QTest::addColumn<QString>("show");
        QTest::addColumn<QString>("other");
        QTest::newRow("names differing in case") << "Gig.kvt" << "gig.kvt";
        QTest::newRow("a name holding [ab]") << "[ab].kvt" << "a.kvt";
        QTest::newRow("a name holding *") << "*.kvt" << "x.kvt";
        QTest::newRow("a name holding ?") << "?.kvt" << "q.kvt";
    }

    void keptCopiesBoundedPerShow()
    {
        QFETCH(QString, show);
        QFETCH(QString, other);
        if (IsChild())
            QSKIP("the parent's table");
        // Each load finds the show's power-fail copy cut short and keeps it
        // aside; what the box says of removed copies is returned.
        int flash = 100;
        const auto keepOne = [this, &flash](const QString& name) {
            const QString path = ShowsPath() + name;
            SaveShowWithFlash(path + ".sav", ++flash);
            WriteText(path + ".sav", ReadAll(path + ".sav").left(300));
            mBoxes.clear();
            if (!mFrame->LoadShow(path) || mBoxes.size() != 1)
                return QStringLiteral("load: %1 boxes").arg(mBoxes.size());
            return mBoxes.first();
        };
        WriteWholeShow(ShowsPath() + other, 10);
        WriteWholeShow(ShowsPath() + show, 10);
        for (int copy = 0; copy < 2; ++copy)
            QVERIFY(keepOne(other).startsWith("Show Load|The show's power-fail copy was incomplete"));
        const QStringList othersFirst = KeptOf(other, "incomplete");
        QCOMPARE(othersFirst.size(), 2);

        QStringList before;
        for (int copy = 0; copy < 5; ++copy) {
            before = KeptOf(show, "incomplete");
            const QString box = keepOne(show);
            const QStringList after = KeptOf(show, "incomplete");
            QCOMPARE(after.size(), qMin(copy + 1, 3));
            QCOMPARE(KeptOf(other, "incomplete"), othersFirst);
            // The box names the copy kept, then the copy the bound removed.
            QStringList named = after;
            for (const QString& name : before)
                named.removeOne(name);
            for (const QString& name : before) {
                if (!after.contains(name))
                    named << name;
            }
            QCOMPARE(NamedIn(box), named);
            QCOMPARE(box.contains("was removed"), copy >= 3);
        }
        const QStringList showsKept = KeptOf(show, "incomplete");
        for (int copy = 0; copy < 2; ++copy)
            QVERIFY(keepOne(other).startsWith("Show Load|The show's power-fail copy was incomplete"));
        QCOMPARE(KeptOf(other, "incomplete").size(), 3);
        QCOMPARE(KeptOf(show, "incomplete"), showsKept);
    }

    // A second console's power-fail copy of a show it keeps here, which
    // this console never read, stands where the show on stage writes its
    // own in a power failure: it is kept aside whole, and the next load
    // tells the operator once where, and once which older one the bound
    // removed; the loads after that say nothing of it.
    void earlierCopyKeptAndToldOnce()
    {
        if (IsChild())
            QSKIP("the parent's table");
        WriteWholeShow(Gig(), 10);
        QStringList keptBefore;
        QStringList peersCopies;
        for (int cut = 0; cut <= 5; ++cut) {
            mBoxes.clear();
            QVERIFY(mFrame->LoadShow(Gig()));
            const QStringList kept = KeptOf("gig.kvt", "earlier");
            if (cut == 0) {
                QCOMPARE(mBoxes, QStringList());
            } else {
                // Recovered from this console's own copy, which says nothing;
                // the box is the kept copies'.
                QCOMPARE(Flash(), 20 + cut - 1);
                QCOMPARE(mBoxes.size(), 1);
                const QString box = mBoxes.first();
                QStringList added = kept;
                for (const QString& name : keptBefore)
                    added.removeAll(name);
                QCOMPARE(added.size(), 1);
                QVERIFY2(box.contains("It is kept as<br/>SHOWS :: " + added.first()), qPrintable(box));
                QCOMPARE(ReadAll(ShowsPath() + added.first()), peersCopies.last());
                QStringList named = added;
                for (const QString& name : keptBefore) {
                    if (!kept.contains(name))
                        named << name;
                }
                QCOMPARE(named.size(), cut > 3 ? 2 : 1);
                QCOMPARE(NamedIn(box), named);
                mFrame->CurrentShow()->DiscardRecoveryCopy();
            }
            QCOMPARE(kept.size(), qMin(cut, 3));
            keptBefore = kept;
            if (cut == 5)
                break;
            // The other console's copy arrives, then the supply fails.
            WriteWholeShow(Gig() + ".sav", 50 + cut);
            peersCopies << ReadAll(Gig() + ".sav");
            Scene::StoreFlashLevel(20 + cut);
            MakeChanged();
            emit gHwApi.PowerFail();
            QCOMPARE(FlashIn(Gig() + ".sav"), 20 + cut);
        }
        // Told: later loads say nothing, whichever show they load.
        mBoxes.clear();
        QVERIFY(mFrame->LoadShow(Gig()));
        QVERIFY(mFrame->LoadShow(QString()));
        QCOMPARE(mBoxes, QStringList());
        gUndoStack.clear();
    }
};

TESSRA_TEST_MAIN(PowerFailCutTest)
#include "tst_powerfailcut.moc"
