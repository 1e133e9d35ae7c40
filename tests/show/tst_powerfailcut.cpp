#include "ConsoleStartUp.h"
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
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QSettings>

#include <unistd.h>

namespace {

const char* cStepVariable = "TESSRA_CUT_AFTER_STEP";
const char* cHomeVariable = "TESSRA_CUT_HOME";
// How the child ends: cut after the step it was given, or through the
// whole save without meeting that step.
const int cCutExit = 42;
const int cMissedExit = 43;
const int cSetUpExit = 44;

void SetLastShow(const QString& path)
{
    QSettings ini(IniFilePath(), QSettings::IniFormat);
    ini.setValue(QStringLiteral("Show/last_show"), path);
}

int Flash()
{
    return int(Scene::GetFlashLevel());
}

int FlashIn(const QString& path)
{
    QSettings file(path, QSettings::IniFormat);
    return file.value(QStringLiteral("FlashLevel"), -1).toInt();
}

QString Gig()
{
    return ShowsPath() + QStringLiteral("gig.kvt");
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

    static bool IsChild() { return qEnvironmentVariableIsSet(cStepVariable); }

private slots:
    void initTestCase()
    {
        // The child works in its parent's home: the show and its copy are
        // there, and so must be what it leaves.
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

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(cStepVariable), step.isEmpty() ? QStringLiteral("-") : step);
        environment.insert(QString::fromLatin1(cHomeVariable), QDir::homePath());
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("secondCut")});
        QVERIFY2(child.waitForFinished(TestWaits::cHangMs), qPrintable(child.errorString()));
        const QByteArray output = child.readAll();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit, output.constData());
        QVERIFY2(child.exitCode() == (step.isEmpty() ? 0 : cCutExit), output.constData());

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
        const QString step = qEnvironmentVariable(cStepVariable);
        if (!mFrame->LoadLastShow(mFrame->GetStartupShow()) || Flash() != 20 || !mFrame->CurrentShow()->IsChanged())
            ::_exit(cSetUpExit);
        Scene::StoreFlashLevel(30);
        MakeChanged();
        Show::SetFileStepHookForTest([step](const QString& done) {
            if (done == step)
                ::_exit(cCutExit);
        });
        emit gHwApi.PowerFail();
        ::_exit(step == QLatin1String("-") ? 0 : cMissedExit);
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
            // The box names where this copy is: the file that holds it.
            const QString named = mBoxes.first().section(QStringLiteral("SHOWS :: "), 1);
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
};

TESSRA_TEST_MAIN(PowerFailCutTest)
#include "tst_powerfailcut.moc"
