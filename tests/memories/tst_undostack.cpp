#include "Scene.h"
#include "TestMain.h"
#include "UndoDefaultFadeTime.h"
#include "UndoFlashLevel.h"
#include "UndoStack.h"

// The conventions of the global undo stack that every command follows.
class UndoStackTest : public QObject
{
    Q_OBJECT

    // Logs its redo and undo, so that the order of a macro shows.
    class LogCommand : public QUndoCommand
    {
    public:
        LogCommand(QStringList* log, const QString& name)
            : mLog(log)
            , mName(name)
        {
            setText(name);
        }
        void redo() override { mLog->append(QStringLiteral("redo ") + mName); }
        void undo() override { mLog->append(QStringLiteral("undo ") + mName); }

    private:
        QStringList* mLog;
        QString mName;
    };

    QStringList mLog;

    // The show counts as changed exactly while a command is done.
    static bool ShowChanged() { return gUndoStack.index() > 0; }

private slots:
    void init()
    {
        gUndoStack.clear();
        mLog.clear();
        Scene::StoreFlashLevel(65535);
        Scene::StoreDefaultFadeTime(2000);
    }

    void undoAndRedoOnAnEmptyStackChangeNothing()
    {
        gUndoStack.undo();
        gUndoStack.redo();
        QCOMPARE(gUndoStack.count(), 0);
        QVERIFY(!ShowChanged());
        QVERIFY(gUndoStack.isClean());
    }

    void pushRunsRedoAndCleanMeansUnchanged()
    {
        gUndoStack.push(new LogCommand(&mLog, QStringLiteral("a")));
        QCOMPARE(mLog, QStringList{"redo a"});
        QVERIFY(ShowChanged());
        QVERIFY(!gUndoStack.isClean());
        gUndoStack.undo();
        QVERIFY(!ShowChanged());
        QVERIFY(gUndoStack.isClean());
        gUndoStack.redo();
        gUndoStack.clear(); // a save to the show's own file
        QVERIFY(!ShowChanged());
        QVERIFY(gUndoStack.isClean());
    }

    void newEditDropsTheUndoneStep()
    {
        gUndoStack.push(new LogCommand(&mLog, QStringLiteral("a")));
        gUndoStack.push(new LogCommand(&mLog, QStringLiteral("b")));
        gUndoStack.undo();
        gUndoStack.push(new LogCommand(&mLog, QStringLiteral("c")));
        mLog.clear();
        gUndoStack.redo();
        QVERIFY(mLog.isEmpty());
        QCOMPARE(gUndoStack.count(), 2);
        QCOMPARE(gUndoStack.text(1), QStringLiteral("c"));
    }

    void macroIsOneStepUndoneNewestFirst()
    {
        gUndoStack.beginMacro(QStringLiteral("Colour of 3 channels"));
        for (const char* name : {"ch1", "ch2", "ch3"})
            gUndoStack.push(new LogCommand(&mLog, QLatin1String(name)));
        QCOMPARE(gUndoStack.index(), 0); // the position moves when the macro closes
        gUndoStack.endMacro();
        QCOMPARE(gUndoStack.count(), 1);
        QCOMPARE(gUndoStack.text(0), QStringLiteral("Colour of 3 channels"));
        mLog.clear();
        gUndoStack.undo();
        QCOMPARE(mLog, (QStringList{"undo ch3", "undo ch2", "undo ch1"}));
        mLog.clear();
        gUndoStack.redo();
        QCOMPARE(mLog, (QStringList{"redo ch1", "redo ch2", "redo ch3"}));
    }

    void manyPushesKeepEveryStep()
    {
        for (int i = 0; i < 2000; ++i)
            gUndoStack.push(new LogCommand(&mLog, QString::number(i)));
        QCOMPARE(gUndoStack.count(), 2000);
        QCOMPARE(gUndoStack.text(0), QStringLiteral("0"));
    }

    void aRunOfFlashLevelChangesIsOneStep()
    {
        Scene::SetFlashLevel(40000);
        Scene::SetFlashLevel(32768);
        QCOMPARE(gUndoStack.count(), 1);
        QCOMPARE(gUndoStack.text(0), QStringLiteral("Set flash level to 50%"));
        QCOMPARE(int(Scene::GetFlashLevel()), 32768);
        gUndoStack.undo();
        QCOMPARE(int(Scene::GetFlashLevel()), 65535);

        // Another edit in between ends the run.
        gUndoStack.clear();
        Scene::SetFlashLevel(100);
        gUndoStack.push(new LogCommand(&mLog, QStringLiteral("other")));
        Scene::SetFlashLevel(200);
        QCOMPARE(gUndoStack.count(), 3);
    }

    void defaultFadeTimeCommand_data()
    {
        QTest::addColumn<int>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("2 s") << 2000 << "Set default fade time to 2 sec";
        QTest::newRow("1.5 s") << 1500 << "Set default fade time to 1.5 sec";
        QTest::newRow("0.04 s") << 40 << "Set default fade time to 0.04 sec";
    }

    void defaultFadeTimeCommand()
    {
        QFETCH(int, ms);
        QFETCH(QString, text);
        Scene::SetDefaultFadeTime(3000);
        Scene::SetDefaultFadeTime(DWORD(ms));
        QCOMPARE(gUndoStack.count(), 1);
        QCOMPARE(gUndoStack.text(0), text);
        QCOMPARE(int(Scene::GetDefaultFadeTime()), ms);
        gUndoStack.undo();
        QCOMPARE(int(Scene::GetDefaultFadeTime()), 2000);
    }

    void loaderAppliesWithoutAStep()
    {
        UndoFlashLevel(1234).redo();
        QCOMPARE(int(Scene::GetFlashLevel()), 1234);
        QCOMPARE(gUndoStack.count(), 0);
    }
};

TESSRA_TEST_MAIN(UndoStackTest)
#include "tst_undostack.moc"
