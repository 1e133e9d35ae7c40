#include "EffectParams.h"
#include "MemEditRig.h"
#include "Memory.h"
#include "RecordPageActions.h"
#include "TestMain.h"

#include <QTextDocumentFragment>

// The record page: the question a recording onto a one-cue memory asks,
// its soft keys, and the copy question's memory name.
class RecordPageTest : public MemEditRig
{
    Q_OBJECT

    static QString Question() { return On<QLabel>(eRecordPage, "lblQuestion")->text(); }
    static QString Shown(const QString& richText) { return QTextDocumentFragment::fromHtml(richText).toPlainText(); }

    // RECORD, then the playback key of console slot 2 (memory 2 on page 1).
    void RecordOntoSlot2()
    {
        RecordKey();
        QVERIFY(gMemoryStore.IsRecordMode());
        PlaybackKey(2);
        QVERIFY(WaitIdle());
    }

private slots:
    void init() { ResetRig(); }

    void questionNamesTheMemory_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("unnamed") << QString() << "P1-M3";
        QTest::newRow("markup in the name") << "<b>Gala</b>" << "<b>Gala</b>";
    }

    // The question names the memory as the operator typed it: its label when
    // it has no name, and a name's brackets as brackets.
    void questionNamesTheMemory()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QVERIFY(mRig->LoadShow(MemoryIni(2, {0}, false, name)));
        RecordOntoSlot2();
        QCOMPARE(gGuiNavigator.CurrentPageId(), eRecordPage);
        QVERIFY2(Shown(Question()).startsWith(QStringLiteral("This memory (%1) already has a cue recorded.").arg(shown)),
                 qPrintable(Question()));
    }

    // The title is bold, as every page's title is, at its own 16 points.
    void titleIsBold()
    {
        auto* title = On<QLabel>(eRecordPage, "label_7");
        title->ensurePolished();
        QVERIFY2(title->font().weight() >= QFont::Bold, qPrintable(QString::number(title->font().weight())));
        QCOMPARE(title->font().pointSize(), 16);
        QCOMPARE(title->text(), QStringLiteral("Record Memory"));
    }

    void softKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("cues");
        QTest::addColumn<QString>("step");
        QTest::newRow("1 adds a cue") << 1 << 2 << "Add cue to Memory P1-M3";
        QTest::newRow("2 overwrites the cue") << 2 << 1 << "Overwrite cue 1 in Memory P1-M3";
        QTest::newRow("3 does nothing") << 3 << 1 << QString();
    }

    // Soft keys 1 and 2 answer the question, one undo step each, and go
    // back; soft key 3 leaves the question up.
    void softKeys()
    {
        QFETCH(int, key);
        QFETCH(int, cues);
        QFETCH(QString, step);
        QVERIFY(mRig->LoadShow(MemoryIni(2, {0})));
        RecordOntoSlot2();
        QCOMPARE(gGuiNavigator.CurrentPageId(), eRecordPage);
        const int steps = gUndoStack.count();
        SoftKey(key);
        QVERIFY(WaitIdle());
        QCOMPARE(gMemoryStore.GetMemory(2)->CueCount(), cues);
        if (step.isEmpty()) {
            QCOMPARE(gUndoStack.count(), steps);
            QCOMPARE(gGuiNavigator.CurrentPageId(), eRecordPage);
            QCOMPARE(RecordPageActions::Instance().StoredMemory(), WORD(2));
        } else {
            QCOMPARE(gUndoStack.count(), steps + 1);
            QCOMPARE(TopText(), step);
            QCOMPARE(gGuiNavigator.CurrentPageId(), eHomePage);
            QCOMPARE(RecordPageActions::Instance().StoredMemory(), RecordPageActions::cNone);
        }
    }

    // The memory the question is about is undone away while the question is
    // up: Add records nothing, makes no memory, and goes back.
    void addAfterTheMemoryWasUndoneAway()
    {
        RecordOntoSlot2();
        QVERIFY(gMemoryStore.Exists(2));
        RecordOntoSlot2();
        QCOMPARE(gGuiNavigator.CurrentPageId(), eRecordPage);
        gUndoStack.undo();
        QVERIFY(!gMemoryStore.Exists(2));
        const int steps = gUndoStack.count();
        SoftKey(1);
        QVERIFY(WaitIdle());
        QVERIFY(!gMemoryStore.Exists(2));
        QCOMPARE(gUndoStack.count(), steps);
        QCOMPARE(gGuiNavigator.CurrentPageId(), eHomePage);
    }

    // A fader never reported since start-up counts as down: the operator
    // whose live animation moved into the overwritten cue is told so.
    void overwriteWithAnUnreportedFader()
    {
        QVERIFY(mRig->LoadShow(MemoryIni(2, {0})));
        T_AnimateParams animation;
        animation.Type = T_AnimateParams::eIntensity;
        animation.Speed = 60;
        animation.Active = true;
        animation.channels = QByteArray(1, 0);
        GetLiveScene()->AddAnimation(animation);
        QCOMPARE(gHwApi.GetFaderPos(EngineRig::PlayFader(2)), 0);
        RecordOntoSlot2();
        OperatorAnswers answers;
        answers.Key(OperatorAnswers::eYes);
        SoftKey(2);
        QVERIFY(WaitIdle());
        QCOMPARE(answers.Pending(), 0);
        QCOMPARE(answers.Asked(), QStringList{QStringLiteral("Record Memory")});
        QCOMPARE(gGuiNavigator.CurrentPageId(), eHomePage);
        QCOMPARE(TopText(), QStringLiteral("Overwrite cue 1 in Memory P1-M3"));
    }

    // Copying onto a named memory asks before it overwrites it, the name as
    // typed, its markup shown as text.
    void copyQuestionShowsTheNameAsTyped()
    {
        QVERIFY(mRig->LoadShow(MemoryIni(0, {0}, false, QStringLiteral("Source")) +
                               MemoryIni(3, {0}, false, QStringLiteral("<b>Gala</b>"))));
        gMemoryStore.SelectMemory(0);
        QVERIFY(gMemoryStore.IsRecordMode());
        OperatorAnswers answers;
        answers.Key(OperatorAnswers::eNo);
        PlaybackKey(3);
        QVERIFY(WaitIdle());
        QCOMPARE(answers.Asked(), QStringList{QStringLiteral("Copy Memory")});
        QVERIFY2(Shown(BoxText()).contains(QStringLiteral("overwrite <b>Gala</b>?")), qPrintable(BoxText()));
        QCOMPARE(gMemoryStore.GetMemory(3)->Name(), QStringLiteral("<b>Gala</b>"));
    }
};

TESSRA_TEST_MAIN(RecordPageTest)
#include "tst_recordpage.moc"
