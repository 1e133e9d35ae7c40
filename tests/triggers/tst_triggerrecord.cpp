/*
 * Drives the trigger list through its public calls and checks what comes back, what lands on the
 * undo stack and what a saved show holds. Each test starts from the same small show, builds
 * records with the shared helpers, and reads results back through copies taken from the list. The
 * table-driven tests pair a function ending in _data with one of the same name that runs once per
 * row. The trigger list and the undo stack are shared by all tests, so both are emptied between
 * runs. One test reads the Evac snapshot from a second thread while the main thread replaces it,
 * and the last group covers message parsing and formatting without the list.
 */
#include "EngineRig.h"
#include "FakeWings.h"
#include "MemoryTestShows.h"
#include "TestMain.h"
#include "TriggerMessages.h"
#include "TriggerTestUtil.h"
#include "Triggers.h"
#include "UndoStack.h"

#include <QThread>

#include <atomic>

using namespace TriggerTestUtil;
using namespace MemoryTestShows;

// Lets QTest carry a whole record in a data column, since addColumn and QFETCH pass values through
// QVariant.
Q_DECLARE_METATYPE(T_Trigger)

// The trigger record: defaults, validation, the show-file group with its
// snapshot, the undo commands, and the snapshot handed to the engine thread.
class TriggerRecordTest : public EngineRigTest
{
    Q_OBJECT

    Triggers* triggers = Triggers::GetInstance();

    // Builds the expected fault text, in which every fault ends in a newline, the last included.
    // An empty list would still give one newline, so rows that expect no fault use QString()
    // instead.
    static QString Lines(const QStringList& lines) { return lines.join(QLatin1Char('\n')) + QLatin1Char('\n'); }

private slots:
    // QTest runs this before every test function and every data row. The tests rely on what it
    // sets up: no wing connected, no triggers, and memory 0 with cues 0 and 1 as the one recorded
    // memory.
    void init()
    {
        WingCtrlTest::SetConnected(0, false);
        WingCtrlTest::SetConnected(1, false);
        mRig->Reset();
        triggers->Clear();
        QVERIFY(mRig->Patch(0, EngineRig::eDimmer, 0));
        QVERIFY(mRig->LoadShow(MemoryGroup(0, 2) + CueGroup(0, 0, 0, 0, {{1, 65535}}) +
                               CueGroup(0, 1, 0, 0, {{1, 30000}})));
    }

    // Runs after each test or row, also after a failed one, so undo steps and records cannot leak
    // into the next.
    void cleanup()
    {
        gUndoStack.clear();
        triggers->Clear();
    }

    void defaultRecord()
    {
        triggers->StoreTrigger(Record(QStringLiteral("All off"), eTriggerUdp, eActionAllCuesOff, "OFF", 9100));
        QCOMPARE(triggers->Count(), 1);
        // With one record stored, the only valid index is 0. Both -1 and 1 lie just outside and
        // must give a default record rather than fail.
        for (int index : {-1, triggers->Count()}) {
            const T_Trigger t = triggers->GetTrigger(index);
            QCOMPARE(t.Id, -1);
            QVERIFY(t.Active);
            QCOMPARE(t.Type, int(eTriggerUdp));
            QCOMPARE(t.Format, int(eFormatAscii));
            QCOMPARE(t.Action, int(eActionPlayMemory));
            QCOMPARE(t.GpiMode, int(eGpiToggle));
            // 65535 stands for nothing chosen. Zero could not do so, because memory 0 and cue 0
            // are real ones.
            QCOMPARE(int(t.Memory), 65535);
            QCOMPARE(int(t.Scene), 65535);
            QCOMPARE(int(t.Level), 100);
            QCOMPARE(t.FadeTime, DWORD(0));
            QCOMPARE(t.Contact, 0);
            QVERIFY(t.PanicOn);
            QVERIFY(!t.AllCuesOff && !t.Invert);
            // The contacts are 0 to 2, so 3 means that no second contact has been picked for
            // turning Evac off.
            QCOMPARE(t.PanicOffInput, 3);
            QVERIFY(t.Name.isEmpty() && t.Message.isEmpty() && t.IpAddress.isEmpty());
            QCOMPARE(int(t.Port), 0);
            QVERIFY(!t.TcpServer && !t.UdpSocket);
        }
        // A copy out of the list never carries the entry's endpoint.
        const T_Trigger stored = triggers->GetTrigger(0);
        QCOMPARE(stored.Name, QStringLiteral("All off"));
        // Storing gives the record an id of its own; -1 marks one that is not in the list.
        QVERIFY(stored.Id >= 0);
        QVERIFY(!stored.UdpSocket);
    }

    void validate_data()
    {
        QTest::addColumn<T_Trigger>("trigger");
        QTest::addColumn<bool>("snapshot");
        QTest::addColumn<QString>("errors");

        // The remaining faults come from the defaults: empty name, empty message and port 0.
        // Validation must not stop at the first fault, and the order of the lines is part of what
        // is checked.
        T_Trigger bad;
        bad.Type = 5;
        bad.Action = 9;
        QTest::newRow("five faults in order")
            << bad << false
            << Lines({"Trigger Name must not be empty.", "Invalid Message Type.", "Invalid Action.",
                      "Message must not be empty.", "Invalid Port number."});

        // A Play Memory message in OSC form can name the page, memory and cue itself, so the
        // record may leave them open. The same record as UDP has to hold a memory.
        const T_Trigger osc = Record("Osc", eTriggerOsc, eActionPlayMemory, "/PlayMemory", 9000);
        QTest::newRow("OSC Play Memory needs no memory") << osc << false << QString();
        T_Trigger udp = osc;
        udp.Type = eTriggerUdp;
        QTest::newRow("UDP Play Memory needs one") << udp << false << Lines({"A Memory must be selected."});

        // Memory 0 exists in the show from init, so from here on each row has just the one fault
        // it is named after.
        udp.Memory = 0;
        // Fade times are in milliseconds, so the limit of 1800 seconds is 1800000. The values on
        // both sides of 65535 show that passing 16 bits is allowed.
        for (DWORD fade : {DWORD(65534), DWORD(65536), DWORD(1800000), DWORD(0)}) {
            udp.FadeTime = fade;
            QTest::newRow(qPrintable(QStringLiteral("fade %1 accepted").arg(fade))) << udp << false << QString();
        }
        // 65535 is refused although it lies inside the range; 1800001 is the first value past the
        // end.
        for (DWORD fade : {DWORD(65535), DWORD(1800001)}) {
            udp.FadeTime = fade;
            QTest::newRow(qPrintable(QStringLiteral("fade %1 refused").arg(fade)))
                << udp << false << Lines({"Fade time must be 0-1800."});
        }
        // The loop above left a refused fade time in the record, which would add a second fault to
        // the rows below.
        udp.FadeTime = 0;
        udp.Level = 101;
        QTest::newRow("level 101") << udp << false << Lines({"Memory level must be 0-100."});
        udp.Level = 100;
        // Memory 5 is a possible number but is not in the loaded show, so it counts as no
        // selection.
        udp.Memory = 5;
        QTest::newRow("memory not recorded") << udp << false << Lines({"A Memory must be selected."});

        // Turning Evac on needs DMX data to send, so it depends on a stored snapshot. Turning it
        // off does not.
        T_Trigger evac = Record("Evac", eTriggerUdp, eActionEvac, "EVAC", 9001);
        QTest::newRow("Evac on without a snapshot") << evac << false << Lines({"DMX snapshot must be taken."});
        QTest::newRow("Evac on with a snapshot") << evac << true << QString();
        evac.PanicOn = false;
        QTest::newRow("Evac off needs none") << evac << false << QString();

        T_Trigger cue = Record("Cues", eTriggerUdp, eActionCueChange, "x", 7000);
        cue.IpAddress = "239.1.2.3";
        QTest::newRow("Cue Change to a group") << cue << false << QString();
        // An empty text, too few parts and a part above 255. The three-part form matters because
        // common address parsers accept it as shorthand.
        for (const char* address : {"", "1.2.3", "256.1.1.1"}) {
            cue.IpAddress = address;
            QTest::newRow(qPrintable(QStringLiteral("Cue Change to '%1'").arg(address)))
                << cue << false << Lines({"Destination IP address is invalid."});
        }

        // The contact modes each action allows.
        struct
        {
            int action;
            int mode;
            // Null means that the action accepts this mode.
            const char* fault;
        } const contacts[] = {
            {eActionPlayMemory, eGpiOn, "Unsupported GPI mode for selected action (Play Memory)."},
            {eActionPlayMemory, eGpiLatch, nullptr},
            {eActionNextCue, eGpiToggle, "Unsupported GPI mode for selected action (Next Cue)."},
            {eActionNextCue, eGpiOn, nullptr},
            {eActionLiveOverride, eGpiOn, "Unsupported GPI mode for selected action (Live override)."},
            {eActionLiveOverride, eGpiToggle, nullptr},
            {eActionEvac, eGpiToggle, "Unsupported GPI mode for selected action (Evac)."},
            {eActionEvac, eGpiOn, "Secondary Contact input (to turn Evac off) must be specified."},
            {eActionEvac, eGpiLatch, nullptr},
            {eActionAllCuesOff, eGpiOn, nullptr},
        };
        for (const auto& c : contacts) {
            T_Trigger t = Contact("Contact", c.action, 1, c.mode);
            // Play Memory rows would otherwise fail for want of a memory. Likewise the snapshot
            // column is true for all these rows, so that Evac fails only on its mode or second
            // contact.
            t.Memory = 0;
            QTest::newRow(qPrintable(QStringLiteral("contact action %1 mode %2").arg(c.action).arg(c.mode)))
                << t << true << (c.fault ? Lines({c.fault}) : QString());
        }
        // Contact 3 is the first past the end. Both faults must be reported, not just the first.
        T_Trigger wrongContact = Contact("Contact", eActionAllCuesOff, 3, 4);
        QTest::newRow("contact 4, mode 4") << wrongContact << false
                                           << Lines({"Invalid Contact input.", "Invalid Action Mode."});
    }

    // Runs each row through Validate and then StoreTrigger, so that the two cannot disagree about
    // what is acceptable.
    void validate()
    {
        QFETCH(T_Trigger, trigger);
        QFETCH(bool, snapshot);
        QFETCH(QString, errors);
        if (snapshot)
            triggers->StorePanicDmx(QByteArray(512, char(200)));
        // Starting with text already in the string shows that Validate appends its faults and does
        // not overwrite what the caller has collected.
        QString text = QStringLiteral("before\n");
        QCOMPARE(triggers->Validate(trigger, &text), errors.isEmpty());
        QCOMPARE(text, QStringLiteral("before\n") + errors);
        // A refused record pushes nothing.
        const int steps = gUndoStack.count();
        QCOMPARE(triggers->StoreTrigger(trigger), errors.isEmpty());
        // The count to compare with is taken after the snapshot was stored, because that pushes an
        // undo step too.
        QCOMPARE(gUndoStack.count(), steps + (errors.isEmpty() ? 1 : 0));
    }

    // The result is a bit mask in which bit n stands for contact n.
    void contactsInUse()
    {
        QCOMPARE(int(triggers->GpiInputsInUse()), 0);
        // Without a snapshot the Evac record below would be refused.
        triggers->StorePanicDmx(QByteArray(512, char(1)));
        T_Trigger evac = Contact("Evac", eActionEvac, 0, eGpiOn);
        evac.PanicOffInput = 2;
        QVERIFY(triggers->StoreTrigger(evac));
        // Evac uses two contacts, 0 to turn on and 2 to turn off, which gives bits 0 and 2.
        QCOMPARE(int(triggers->GpiInputsInUse()), 0b101);
        T_Trigger off = Contact("Off", eActionAllCuesOff, 1, eGpiOn);
        off.Active = false;
        QVERIFY(triggers->StoreTrigger(off));
        // Contact 1 is counted although its trigger is inactive, so the mask says which contacts
        // are assigned, not which ones would fire.
        QCOMPARE(int(triggers->GpiInputsInUse()), 0b111);
    }

    // Equality depends on the action: only fields that matter to it are compared. Code that needs
    // to notice a change in any other field cannot rely on it.
    void comparison()
    {
        T_Trigger a = Record("A", eTriggerUdp, eActionPlayMemory, "GO", 9000);
        T_Trigger b = a;
        b.Message = "OTHER"; // not compared for Play Memory
        QVERIFY(a == b);
        b.FadeTime = 10;
        QVERIFY(a != b);
        a.Action = b.Action = eActionAllCuesOff;
        QVERIFY(a != b); // message compared now
        // The fade times still differ here, 0 against 10, yet the records are equal: All Cues Off
        // ignores the fade, which Play Memory compared.
        b.Message = a.Message;
        QVERIFY(a == b);
    }

    // --- Show file ----------------------------------------------------------

    void roundTrip()
    {
        // Multiplying by the odd number 7 and keeping the low byte runs through all 256 byte
        // values, zero and line breaks included, so any byte the file format fails to escape would
        // show up.
        QByteArray snapshot(1024, char(0));
        for (int i = 0; i < snapshot.size(); ++i)
            snapshot[i] = char(i * 7);
        triggers->StorePanicDmx(snapshot);
        // Quotes, the equals sign and the semicolon have a meaning in INI files and must survive
        // as plain text.
        T_Trigger play = Record("Play \"one\"", eTriggerUdp, eActionPlayMemory, "GO=1;x", 9010);
        play.Memory = 0;
        play.Scene = 1;
        play.Level = 55;
        // Does not fit 16 bits: cut down it would come back as 4464.
        play.FadeTime = 70000;
        play.AllCuesOff = true;
        T_Trigger evac = Contact("Evac", eActionEvac, 2, eGpiOn, true);
        evac.PanicOffInput = 0;
        T_Trigger cue = Record("Cues", eTriggerOsc, eActionCueChange, "$n:$p", 7010);
        cue.IpAddress = "127.0.0.1";
        cue.Active = false;
        for (const T_Trigger& t : {play, evac, cue})
            QVERIFY(triggers->StoreTrigger(t));
        QList<T_Trigger> before;
        for (int i = 0; i < triggers->Count(); ++i)
            before << triggers->GetTrigger(i);

        const QString path = SaveShow();
        // Empties the list and the snapshot, so whatever is found after Load can only have come
        // from the file.
        triggers->Clear();
        QVERIFY(triggers->PanicDmx().isEmpty());
        QSettings show(path, QSettings::IniFormat);
        QCOMPARE(show.value("Triggers/NumItems").toInt(), 3);
        QCOMPARE(show.value("Triggers/Event0_FadeTime").toInt(), 70000);
        triggers->Load(show);

        QCOMPARE(triggers->PanicDmx(), snapshot);
        QCOMPARE(triggers->Count(), 3);
        for (int i = 0; i < 3; ++i) {
            T_Trigger loaded = triggers->GetTrigger(i);
            QVERIFY(loaded.Id != before[i].Id); // a fresh identity
            // Ids are not kept across a save, so the old one is put back before comparing and
            // cannot affect the result.
            loaded.Id = before[i].Id;
            QVERIFY2(loaded == before[i], qPrintable(loaded.Name));
            // These fields are checked one by one because equality leaves some fields out,
            // depending on the action.
            QCOMPARE(loaded.AllCuesOff, before[i].AllCuesOff);
            QCOMPARE(loaded.PanicOffInput, before[i].PanicOffInput);
            QCOMPARE(loaded.Invert, before[i].Invert);
            QCOMPARE(loaded.Scene, before[i].Scene);
            QCOMPARE(loaded.Level, before[i].Level);
        }
    }

    // Each row is the text of a show file with the names, active flags and actions expected after
    // loading. A faulty entry is kept in the list but switched off, so the user can still see and
    // repair it.
    void olderShows_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<bool>>("active");
        QTest::addColumn<QList<int>>("actions");

        const QString entry = "Event0_Name=%1\nEvent0_Type=1\nEvent0_Action=5\nEvent0_Message=X\n"
                              "Event0_Port=9020\nEvent0_Active=true\n";
        // When a show holds both groups, the entries come from NetCtrl and those in Triggers are
        // not added to them.
        QTest::newRow("NetCtrl preferred")
            << "[Triggers]\nNumItems=1\n" + entry.arg("new") + "[NetCtrl]\nNumItems=1\n" + entry.arg("old")
            << QStringList{"old"} << QList<bool>{true} << QList<int>{5};
        // A missing flag means off, even though a fresh record starts out active.
        QTest::newRow("no Active key")
            << "[Triggers]\nNumItems=1\nEvent0_Name=n\nEvent0_Type=1\nEvent0_Action=5\nEvent0_Message=X\n"
               "Event0_Port=9021\n"
            << QStringList{"n"} << QList<bool>{false} << QList<int>{5};
        QTest::newRow("no Action key")
            << "[Triggers]\nNumItems=1\nEvent0_Name=n\nEvent0_Type=1\nEvent0_Message=X\nEvent0_Port=9022\n"
               "Event0_Active=true\n"
            << QStringList{"n"} << QList<bool>{false} << QList<int>{7};
        // Cut to 8 bits, 356 would be 100, a valid level. The range has to be checked on the full
        // number.
        QTest::newRow("level out of range")
            << "[Triggers]\nNumItems=1\nEvent0_Name=n\nEvent0_Type=1\nEvent0_Action=0\nEvent0_Memory=0\n"
               "Event0_Level=356\nEvent0_Message=X\nEvent0_Port=9023\nEvent0_Active=true\n"
            << QStringList{"n"} << QList<bool>{false} << QList<int>{0};
        // Cut to 16 bits, 65536 would be memory 0 and 65536 + 1 cue 1, both of which exist.
        const QString numbered = "[Triggers]\nNumItems=1\nEvent0_Name=n\nEvent0_Type=1\nEvent0_Action=0\n"
                                 "Event0_Memory=%1\nEvent0_Scene=%2\nEvent0_Message=X\nEvent0_Port=9024\n"
                                 "Event0_Active=true\n";
        QTest::newRow("memory in range") << numbered.arg(0).arg(1) << QStringList{"n"} << QList<bool>{true}
                                         << QList<int>{0};
        QTest::newRow("memory past 16 bits") << numbered.arg(65536).arg(1) << QStringList{"n"}
                                             << QList<bool>{false} << QList<int>{0};
        QTest::newRow("cue past 16 bits") << numbered.arg(0).arg(65537) << QStringList{"n"} << QList<bool>{false}
                                          << QList<int>{0};
        // Cut to 16 bits, -65535 would be 1, again an existing cue.
        QTest::newRow("negative cue") << numbered.arg(0).arg(-65535) << QStringList{"n"} << QList<bool>{false}
                                      << QList<int>{0};
        // A failed conversion to a number yields 0 in Qt, and cue 0 exists, so the failure itself
        // has to be noticed.
        QTest::newRow("cue not a number") << numbered.arg(0).arg("one") << QStringList{"n"}
                                          << QList<bool>{false} << QList<int>{0};
        QTest::newRow("no group") << QString("[Other]\nx=1\n") << QStringList{} << QList<bool>{} << QList<int>{};
    }

    void olderShows()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        QFETCH(QList<bool>, active);
        QFETCH(QList<int>, actions);
        LoadShowText(text);
        // Has to hold before the loop, which uses the same index for the list and the expected
        // values.
        QCOMPARE(triggers->Count(), names.size());
        for (int i = 0; i < names.size(); ++i) {
            QCOMPARE(triggers->GetTrigger(i).Name, names[i]);
            QCOMPARE(triggers->GetTrigger(i).Active, active[i]);
            QCOMPARE(triggers->GetTrigger(i).Action, actions[i]);
        }
    }

    // The snapshot is saved only as long as there are triggers to go with it.
    void snapshotKeptWithTriggersOnly()
    {
        triggers->StorePanicDmx(QByteArray(512, char(9)));
        T_Trigger evac = Contact("Evac", eActionEvac, 0, eGpiLatch);
        QVERIFY(triggers->StoreTrigger(evac));
        {
            // The inner block ends the life of this QSettings before the show is saved and read a
            // second time.
            QSettings show(SaveShow(), QSettings::IniFormat);
            QCOMPARE(show.value("Triggers/PanicDmx").toByteArray(), QByteArray(512, char(9)));
        }
        triggers->RemoveTrigger(0);
        QCOMPARE(triggers->Count(), 0);
        QSettings show(SaveShow(), QSettings::IniFormat);
        QVERIFY(!show.contains("Triggers/PanicDmx"));
        QCOMPARE(show.value("Triggers/NumItems").toInt(), 0);
        // After the last trigger is removed and the show saved, the snapshot is gone from memory
        // as well as from the file.
        QVERIFY(triggers->PanicDmx().isEmpty());
    }

    void clearForgetsSnapshot()
    {
        triggers->StorePanicDmx(QByteArray(512, char(9)));
        triggers->Clear();
        QVERIFY(triggers->PanicDmx().isEmpty());
    }

    // Memory 102 belongs to a wing, and init has disconnected both. The trigger must stay active
    // all the same, or opening a show without its wing would switch it off.
    void wingMemoryLoadedWithoutWing()
    {
        const QString text = "[Triggers]\nNumItems=2\n"
                             "Event0_Name=wing\nEvent0_Type=1\nEvent0_Action=0\nEvent0_Memory=102\n"
                             "Event0_Scene=0\nEvent0_Message=W\nEvent0_Port=9030\nEvent0_Active=true\n"
                             "Event1_Name=none\nEvent1_Type=1\nEvent1_Action=1\n"
                             "Event1_Message=N\nEvent1_Port=9031\nEvent1_Active=true\n";
        LoadShowText(text);
        QCOMPARE(triggers->Count(), 2);
        QVERIFY(triggers->GetTrigger(0).Active);
        QVERIFY(!triggers->GetTrigger(1).Active); // no memory chosen at all
        // Firing it without the wing does nothing, and says so.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("memory 102 is not there"));
        // The expected warning has to be announced before this call, and QTest fails the test if
        // it never arrives.
        triggers->Execute(0);
        QSettings show(SaveShow(), QSettings::IniFormat);
        // Saving without the wing must not turn the trigger off in the file either.
        QCOMPARE(show.value("Triggers/Event0_Active").toBool(), true);
    }

    // --- Undo ---------------------------------------------------------------

    void snapshotUndo()
    {
        // The second snapshot has another length, so undo has to restore the size along with the
        // bytes.
        const QByteArray first(512, char(1)), second(1024, char(2)), third(512, char(3));
        triggers->StorePanicDmx(first);
        triggers->StorePanicDmx(second);
        triggers->StorePanicDmx(third);
        QCOMPARE(gUndoStack.undoText(), QStringLiteral("Snapshot Evac DMX"));
        QCOMPARE(triggers->PanicDmx(), third);
        gUndoStack.undo();
        gUndoStack.undo();
        // Two undo steps lead from the third snapshot to the first, which shows that successive
        // snapshots are not merged into one step.
        QCOMPARE(triggers->PanicDmx(), first);
        gUndoStack.redo();
        QCOMPARE(triggers->PanicDmx(), second);
        gUndoStack.redo();
        QCOMPARE(triggers->PanicDmx(), third);
    }

    // Undoing an add and redoing it must bring the record back under its old id. The later Modify
    // step was made for that id and has to find its record again.
    void idKeptAcrossUndoOfAdd()
    {
        QVERIFY(triggers->StoreTrigger(Record("First", eTriggerUdp, eActionAllCuesOff, "A", 9040)));
        QCOMPARE(gUndoStack.undoText(), QStringLiteral("Add Remote Trigger 'First'"));
        // The copy carries the id of the stored entry, so storing it changes that entry instead of
        // adding another.
        T_Trigger edit = triggers->GetTrigger(0);
        const int id = edit.Id;
        edit.Name = "Second";
        QVERIFY(triggers->StoreTrigger(edit));
        QCOMPARE(gUndoStack.undoText(), QStringLiteral("Modify Remote Trigger 'Second'"));
        QCOMPARE(triggers->GetTrigger(0).Name, QStringLiteral("Second"));

        gUndoStack.undo();
        QCOMPARE(triggers->GetTrigger(0).Name, QStringLiteral("First"));
        gUndoStack.undo();
        QCOMPARE(triggers->Count(), 0);
        gUndoStack.redo();
        QCOMPARE(triggers->GetTrigger(0).Id, id);
        gUndoStack.redo();
        QCOMPARE(triggers->GetTrigger(0).Name, QStringLiteral("Second"));
        QCOMPARE(triggers->GetTrigger(0).Id, id);
    }

    void removeUndo()
    {
        // Contact triggers need neither message nor port, and several may share the same contact.
        for (const char* name : {"a", "b", "c"})
            QVERIFY(triggers->StoreTrigger(Record(name, eTriggerContact, eActionAllCuesOff)));
        const int id = triggers->GetTrigger(1).Id;
        triggers->RemoveTrigger(1);
        QCOMPARE(gUndoStack.undoText(), QStringLiteral("Remove trigger 'b'"));
        QCOMPARE(triggers->Count(), 2);
        QCOMPARE(triggers->GetTrigger(1).Name, QStringLiteral("c"));
        gUndoStack.undo();
        // The record returns to its old place between its neighbours, not to the end of the list.
        QCOMPARE(triggers->GetTrigger(1).Name, QStringLiteral("b"));
        QCOMPARE(triggers->GetTrigger(1).Id, id);
    }

    // --- The snapshot between threads ----------------------------------------

    void snapshotReadWhileSwapped()
    {
        std::atomic<bool> stop{false};
        // The reader only counts what it sees. The check is made on the test thread once the
        // reader has finished.
        std::atomic<int> torn{0};
        std::atomic<int> reads{0};
        QThread* reader = QThread::create([&] {
            while (!stop) {
                // Works on its own copy, so the main thread may replace the snapshot while the
                // bytes are being counted. A mix of two snapshots would contain more than one
                // value. The empty case is skipped because there is no first byte to look at; the
                // undo at step 0 brings it about.
                const QByteArray dmx = triggers->PanicDmx();
                // Every stored snapshot is one value throughout.
                if (!dmx.isEmpty() && dmx.count(dmx.at(0)) != dmx.size())
                    ++torn;
                ++reads;
            }
        });
        reader->start();
        // Sizes go round through 512, 1024 and 1536 bytes and the fill value changes at each step,
        // so neighbouring snapshots differ in both.
        for (int i = 0; i < 2000; ++i) {
            triggers->StorePanicDmx(QByteArray(512 * (1 + i % 3), char(i)));
            if (i % 5 == 0)
                gUndoStack.undo();
        }
        // The writing loop may end before the reader has got going. Waiting for 100 reads ensures
        // that something was tested.
        while (reads < 100)
            QThread::yieldCurrentThread();
        stop = true;
        // The thread must have ended before it is deleted and before the locals it refers to go
        // out of scope.
        reader->wait();
        delete reader;
        QCOMPARE(int(torn), 0);
    }

    // --- Received and sent texts ----------------------------------------------

    void playMemoryMessage_data()
    {
        QTest::addColumn<QString>("text");
        // 0 is for text of another form, 1 for the right form with a bad value, and 2 for a
        // message that was read in full.
        QTest::addColumn<int>("result");
        QTest::addColumn<QList<int>>("fields"); // memory, scene, level, fade, all off
        const QString base = "/PlayMemory/Page=%1/Memory=%2/Cue=%3/Level=%4/Fade=%5";
        // Pages hold ten memories and the text counts from 1: page 11, memory 3 is (11 - 1) * 10 +
        // (3 - 1) = 102, and cue 2 becomes 1.
        QTest::newRow("wing 1") << base.arg("11", "3", "2", "50", "3000") << 2 << QList<int>{102, 1, 50, 3000, 0};
        QTest::newRow("all off") << base.arg("1", "1", "1", "0", "0") + "/AllOtherCuesOff" << 2
                                 << QList<int>{0, 0, 0, 0, 1};
        // The upper limits: page 30, memory 10 gives 299 and cue 256 gives 255. With a further
        // part after it, AllOtherCuesOff no longer takes effect, but the message still counts.
        QTest::newRow("9 parts") << base.arg("30", "10", "256", "100", "70000") + "/AllOtherCuesOff/x" << 2
                                 << QList<int>{299, 255, 100, 70000, 0};
        // An empty fade is read as 0, while an empty page in the list below is refused.
        QTest::newRow("empty fade") << base.arg("1", "2", "1", "100", "") << 2 << QList<int>{1, 0, 100, 0, 0};
        QTest::newRow("longest fade") << base.arg("1", "2", "1", "100", "1800000") << 2
                                      << QList<int>{1, 0, 100, 1800000, 0};
        // One fault per row: values just past each limit, signs, trailing letters, an empty page
        // and a fade too large for 32 bits. A plus sign is refused even though the number after it
        // would be in range.
        const char* const bad[][5] = {{"31", "1", "1", "1", "0"},       {"0", "1", "1", "1", "0"},
                                      {"1", "11", "1", "1", "0"},       {"1", "1", "0", "1", "0"},
                                      {"1", "1", "257", "1", "0"},      {"1", "1", "1", "101", "0"},
                                      {"1", "1", "1", "-5", "0"},       {"1", "1", "1", "1", "1800001"},
                                      {"1", "1", "1", "+5", "0"},       {"1", "1", "1", "5x", "0"},
                                      {"", "1", "1", "1", "0"},         {"1", "1", "1", "1", "99999999999999"}};
        for (const auto& b : bad)
            QTest::newRow(qPrintable(base.arg(b[0], b[1], b[2], b[3], b[4])))
                << base.arg(b[0], b[1], b[2], b[3], b[4]) << 1 << QList<int>{};
        // The empty piece before the first slash counts as a part, so this text lacks only the
        // fade. Keys must also match in case and in order, as the next two rows show.
        QTest::newRow("6 parts") << QString("/PlayMemory/Page=1/Memory=1/Cue=1/Level=1") << 0 << QList<int>{};
        QTest::newRow("lower case") << base.arg("1", "1", "1", "1", "0").toLower() << 0 << QList<int>{};
        QTest::newRow("keys out of order") << QString("/PlayMemory/Memory=1/Page=1/Cue=1/Level=1/Fade=0") << 0
                                           << QList<int>{};
    }

    void playMemoryMessage()
    {
        QFETCH(QString, text);
        QFETCH(int, result);
        QFETCH(QList<int>, fields);
        TriggerMessages::T_PlayMemory f;
        QCOMPARE(int(TriggerMessages::ParsePlayMemory(text, &f)), result);
        // The other rows have no expected fields, so there is nothing to compare.
        if (result == TriggerMessages::ePlayMemory) {
            QCOMPARE((QList<int>{f.Memory, f.Scene, f.Level, int(f.FadeTime), int(f.AllCuesOff)}), fields);
        }
    }

    void cueChangeText()
    {
        const QString pattern = "Tessra::CueInfo::$n::$p:$m:$c::l=$l%::t=$tms";
        // Numbers go out counted from 1: memory 12 is page 2, memory 3, and cue 0 is 1. Level
        // 65535 is full, hence 100%. In $tms only $t is replaced, and ms stays as the unit.
        QCOMPARE(TriggerMessages::CueChange(pattern, "Stage", 12, 0, 65535, 2000),
                 QByteArray("Tessra::CueInfo::Stage::2:3:1::l=100%::t=2000ms"));
        // An empty name is sent as Unknown. 32767 of 65535 is just under 50%, and the result is
        // cut to 49, not rounded up.
        QCOMPARE(TriggerMessages::CueChange(pattern, "", 299, 4, 32767, 0),
                 QByteArray("Tessra::CueInfo::Unknown::30:10:5::l=49%::t=0ms"));
        // The euro sign, one character from three bytes, goes out as a single question mark, and
        // the text ends at the null character, so the x is lost.
        QCOMPARE(TriggerMessages::CueChange(QString::fromUtf8("\xe2\x82\xac$c") + QChar(0) + "x", "", 0, 0, 0, 0),
                 QByteArray("?1"));
    }

    void receivedAndLoggedText()
    {
        // The length is given because the literal contains a null byte, at which the constructor
        // would otherwise stop. Received text ends at the first null, so one at the start leaves
        // nothing.
        QCOMPARE(TriggerMessages::ReceivedText(QByteArray("GO\0junk", 7)), QStringLiteral("GO"));
        QCOMPARE(TriggerMessages::ReceivedText(QByteArray("\0GO", 3)), QString());
        // Line breaks and control bytes are written as escapes, which keeps a received message on
        // one log line. The backslash is doubled so that it cannot be mistaken for an escape.
        QCOMPARE(TriggerMessages::LogQuote("a\nb\r\x01\\"), QStringLiteral("a\\nb\\r\\x01\\\\"));
        const QString longText(500, QLatin1Char('x'));
        // Text over the limit is shortened, and the result is three characters longer than the
        // limit.
        QCOMPARE(TriggerMessages::LogQuote(longText).size(), TriggerMessages::cMaxLoggedChars + 3);
    }
};

// The class with Q_OBJECT lives in this source file, so the moc output has to be included below
// it, where the full class is known.
TESSRA_TEST_MAIN(TriggerRecordTest)
#include "tst_triggerrecord.moc"
