/*
 * Checks how the patch turns into show text and back, using the real fixture library and the
 * global patch store. A test takes its text from SaveText or builds it with Record and PatchGroup,
 * hands it to LoadText, then looks at the store, the load report or the custom library's tables.
 * The library starts once for the whole run; patch, undo stack and custom types are shared state,
 * which init puts back before each test. Channels and DMX slots count from 0 in the text and the
 * store, while the load report opens with the channel counted from 1.
 */
#include "CustomFxt.h"
#include "FixtureFiles.h"
#include "FixtureLibrary.h"
#include "PatchRig.h"
#include "PatchStore.h"
#include "ShowFileWriter.h"
#include "TestMain.h"
#include "UndoStack.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSettings>
#include <QSignalSpy>

using PatchRig::Item;

// The patch in the show file: the text a save writes, the custom fixture
// types a show carries into the custom library, and loads of broken shows.
class PatchFileTest : public QObject
{
    Q_OBJECT

    static QString ShowPath() { return QDir::tempPath() + QStringLiteral("/show.kvt"); }

    // Reads the custom library's database file directly, past FixtureLibrary, so a test sees what
    // was really stored. Columns come back joined by a bar and rows by a line break, as in
    // "Dimmer|1|-1|0".
    static QString Custom(const QString& sql) { return FixtureFiles::Query(CustomFxt::DatabasePath(), sql); }

    // Saves the patch as the show does and returns the file's text.
    static QString SaveText()
    {
        // An earlier save must not be taken for this one; when the file cannot be written the
        // result is an empty string.
        QFile::remove(ShowPath());
        {
            // The inner block closes the file, and so flushes it, before the text is read back.
            ShowFileWriter show;
            gPatchStore.Save(show);
            QFile file(ShowPath());
            if (!file.open(QIODevice::WriteOnly) || !show.WriteTo(file))
                return QString();
        }
        return QString::fromUtf8(FixtureFiles::ReadAll(ShowPath()));
    }

    // Loads a show file with the given text as the show does.
    static void LoadText(const QString& text)
    {
        // The text goes through a real file and QSettings, so the escaping and quoting rules of
        // the INI format apply to it.
        QVERIFY(FixtureFiles::WriteAll(ShowPath(), text.toUtf8()));
        PatchRig::Clear();
        QSettings show(ShowPath(), QSettings::IniFormat);
        gPatchStore.Load(show);
        // Loading is no edit: it must leave nothing for the user to undo.
        QCOMPARE(gUndoStack.count(), 0);
    }

    // A "Patch" group record.
    static QString Record(int n, const QString& make, const QString& model, const QString& channel, int start, int end,
                          const QString& multi)
    {
        // The channel is passed as text so that a test can write one that is no number. Multi
        // stands in quotes because QSettings would otherwise split it at its commas into a list.
        // Record 0 with multi "100,108," gives the line Item0_Multi="100,108,".
        const QString prefix = QStringLiteral("Item%1").arg(n);
        return QStringLiteral("%1_Make=%2\n%1_Model=%3\n%1_Channel=%4\n%1_StartDmx=%5\n%1_EndDmx=%6\n%1_Multi=\"%7\"\n")
            .arg(prefix, make, model, channel)
            .arg(start)
            .arg(end)
            .arg(multi);
    }

    // The count is taken from the list, but the numbers inside the records are the caller's: they
    // have to run from 0 without a gap to agree with it.
    static QString PatchGroup(const QStringList& records)
    {
        return QStringLiteral("[Patch]\n") + records.join(QString()) +
               QStringLiteral("NumPatchItems=%1\n").arg(records.size());
    }

    static bool AddCustom(const QString& make, const QString& model)
    {
        // Two attributes over three slots: the dimmer on 1, the zoom on 2 with its fine half on 3.
        // The zoom's home of 128 and its fine channel give the tests values that differ from the
        // defaults the dimmer keeps.
        T_Attribute dimmer;
        dimmer.name = QStringLiteral("Dimmer");
        dimmer.channel = 1;
        T_Attribute zoom;
        zoom.name = QStringLiteral("Zoom");
        zoom.channel = 2;
        zoom.fine_chan = 3;
        zoom.home = 128;
        return FixtureLibrary::AddCustom(make, model, {dimmer, zoom});
    }

private slots:
    // When this check fails Qt Test runs none of the test functions, so they can count on a
    // running library.
    void initTestCase() { QVERIFY(PatchRig::Start()); }
    void cleanupTestCase() { PatchRig::Stop(); }

    void init()
    {
        PatchRig::Clear();
        // The custom library outlives a single test, so the types the tests add are removed by
        // name. The result is not checked because the type is often not there. The names carry no
        // "(custom)" suffix, as the library stores them without it.
        FixtureLibrary::DeleteCustom(QStringLiteral("Maker"), QStringLiteral("Blinder"));
        FixtureLibrary::DeleteCustom(QStringLiteral("Maker"), QStringLiteral("Strobe"));
    }

    void savedText()
    {
        // Two fixtures on channel 5 make one record, not two: StartDmx and EndDmx give the first
        // block, 100 to 107, and Multi lists the start of each block, hence "100,108," and a count
        // of 2 for three items.
        QVERIFY(gPatchStore.AddPatch({Item(0, QStringLiteral("Spot"), 0, 12), Item(5, QStringLiteral("Par"), 100, 107),
                                      Item(5, QStringLiteral("Par"), 108, 115)},
                                     false));
        QCOMPARE(SaveText(), QStringLiteral("[Patch]\n"
                                            "Item0_Channel=0\n"
                                            "Item0_EndDmx=12\n"
                                            "Item0_Make=Acme\n"
                                            "Item0_Model=Spot\n"
                                            "Item0_Multi=\"0,\"\n"
                                            "Item0_StartDmx=0\n"
                                            "Item1_Channel=5\n"
                                            "Item1_EndDmx=107\n"
                                            "Item1_Make=Acme\n"
                                            "Item1_Model=Par\n"
                                            "Item1_Multi=\"100,108,\"\n"
                                            "Item1_StartDmx=100\n"
                                            "NumPatchItems=2\n"));
    }

    void savedAndLoadedBack()
    {
        // The second block of channel 47 lies below the first, so this also shows that the starts
        // keep the order of patching and are not sorted.
        QVERIFY(gPatchStore.AddPatch({Item(0, QStringLiteral("Spot"), 0, 12), Item(47, QStringLiteral("Par"), 1500, 1509),
                                      Item(47, QStringLiteral("Par"), 600, 609)},
                                     false));
        const QString text = SaveText();
        LoadText(text);
        QCOMPARE(gPatchStore.GetStartList(0), QList<WORD>{0});
        QCOMPARE(gPatchStore.GetFixtureId(0), PatchRig::cSpotId);
        QCOMPARE(gPatchStore.GetStartList(47), QList<WORD>({1500, 600}));
        // The footprint comes from the patched block, 1500 to 1509, and not from the four
        // attributes of the type.
        QCOMPARE(gPatchStore.GetFootprint(47), WORD(10));
        // Slot 609 is the last one of the second block, 600 to 609, so the block length holds for
        // further fixtures too.
        QVERIFY(gPatchStore.IsSlotUsed(609));
        QCOMPARE(gPatchStore.GetAttributes(47).size(), 4);
        QVERIFY(gPatchStore.GetLoadReport().isEmpty());
        QVERIFY(!gPatchStore.mNeedsRepatch);
        // Saving what was loaded gives the same text again, so a round trip loses nothing that a
        // save writes.
        QCOMPARE(SaveText(), text);
    }

    void customTypesTravelWithTheShow()
    {
        // Two channels use the custom type and one a type of the main library, so the saved group
        // has to leave out both the repeat and the type that is not custom.
        QVERIFY(AddCustom(QStringLiteral("Maker"), QStringLiteral("Blinder")));
        const int id = FixtureLibrary::GetId(QStringLiteral("Maker"), QStringLiteral("Blinder"));
        // Custom types have ids from 50000 up, which keeps them apart from those of the main
        // library.
        QVERIFY(id >= 50000);
        PatchItem first = Item(2, QStringLiteral("Blinder (custom)"), 0, 1, QStringLiteral("Maker"));
        PatchItem second = Item(9, QStringLiteral("Blinder (custom)"), 2, 3, QStringLiteral("Maker"));
        QCOMPARE(first.fixtureId, id);
        QVERIFY(gPatchStore.AddPatch({first, second, Item(4, QStringLiteral("Dimmer"), 10, 10)}, false));
        const QString text = SaveText();
        // The settings writer sorts groups and keys.
        QVERIFY2(text.startsWith(QStringLiteral("[CustomFixtures]\n"
                                                "Cf0_Att0_ChanNum=1\n"
                                                "Cf0_Att0_FineChan=65535\n"
                                                "Cf0_Att0_HomeVal=0\n"
                                                "Cf0_Att0_IsSnap=true\n"
                                                "Cf0_Att0_IsVirtuI=false\n"
                                                "Cf0_Att0_Max=-1\n"
                                                "Cf0_Att0_Min=-1\n"
                                                "Cf0_Att0_Name=Dimmer\n"
                                                "Cf0_Att0_Value=0\n"
                                                "Cf0_Att1_ChanNum=2\n"
                                                "Cf0_Att1_FineChan=3\n"
                                                "Cf0_Att1_HomeVal=128\n"
                                                "Cf0_Att1_IsSnap=true\n"
                                                "Cf0_Att1_IsVirtuI=false\n"
                                                "Cf0_Att1_Max=-1\n"
                                                "Cf0_Att1_Min=-1\n"
                                                "Cf0_Att1_Name=Zoom\n"
                                                "Cf0_Att1_Value=128\n"
                                                "Cf0_AttribCount=2\n"
                                                "Cf0_Model=Blinder (custom)\n"
                                                "Cf0_Vendor=Maker\n"
                                                "NumCustomFixtures=1\n"
                                                "\n"
                                                "[Patch]\n")),
                 qPrintable(text));
        // Channels 2 and 9 share the type, so it is written once, as Cf0.
        QVERIFY(!text.contains(QStringLiteral("Cf1_")));

        // On a console that lacks the type the show brings it along.
        QVERIFY(FixtureLibrary::DeleteCustom(QStringLiteral("Maker"), QStringLiteral("Blinder")));
        QCOMPARE(Custom("SELECT COUNT(*) FROM fixtures WHERE model = 'Blinder'"), QStringLiteral("0"));
        LoadText(text);
        const QString newId = Custom("SELECT id FROM fixtures WHERE manufacturer = 'Maker' AND model = 'Blinder'");
        // The type may get another id when it is stored again. The channels must therefore follow
        // the make and model in the show, and are compared with the new id below.
        QVERIFY(newId.toInt() >= 50000);
        // The 65535 written for a missing fine channel is -1 as an unsigned 16-bit value, and it
        // has to arrive in the table as -1 again.
        QCOMPARE(Custom("SELECT name, channel, fine_chan, home FROM attributes WHERE parent_id = " + newId +
                        " ORDER BY channel"),
                 QStringLiteral("Dimmer|1|-1|0\nZoom|2|3|128"));
        QCOMPARE(gPatchStore.GetFixtureId(2), newId.toInt());
        QCOMPARE(gPatchStore.GetFixtureId(9), newId.toInt());
        QCOMPARE(gPatchStore.GetAttributes(9).size(), 2);
        QVERIFY(gPatchStore.IsPatched(4));
        QVERIFY(gPatchStore.GetLoadReport().isEmpty());

        // Loaded again, the type is known and not stored twice.
        LoadText(text);
        // A second row would mean that each load of the same show adds the type once more.
        QCOMPARE(Custom("SELECT COUNT(*) FROM fixtures WHERE model = 'Blinder'"), QStringLiteral("1"));
    }

    void customTypeGoneFromTheLibraryStillSaved_data()
    {
        QTest::addColumn<QString>("gone");
        QTest::newRow("deleted") << "deleted";
        QTest::newRow("replaced") << "replaced";
        QTest::newRow("lost in a repair") << "repaired";
    }

    // Takes the type out of the library while a channel still uses it, in three ways, then saves.
    // The save has to rely on the attributes the channel got when it was patched, as the library
    // can no longer supply them.
    void customTypeGoneFromTheLibraryStillSaved()
    {
        QFETCH(QString, gone);
        QVERIFY(AddCustom(QStringLiteral("Maker"), QStringLiteral("Blinder")));
        QVERIFY(gPatchStore.AddPatch({Item(2, QStringLiteral("Blinder (custom)"), 0, 2, QStringLiteral("Maker"))}, false));
        if (gone == "deleted") {
            QVERIFY(FixtureLibrary::DeleteCustom(QStringLiteral("Maker"), QStringLiteral("Blinder")));
        } else if (gone == "replaced") {
            // The new type has the same make and model but one attribute instead of two, so a save
            // that asked the library again would write Strobe and a count of 1.
            T_Attribute strobe;
            strobe.name = QStringLiteral("Strobe");
            strobe.channel = 1;
            QVERIFY(FixtureLibrary::AddCustom(QStringLiteral("Maker"), QStringLiteral("Blinder"), {strobe}));
        } else {
            QVERIFY(emit gCustomFxt.Repair());
            // After the repair there is no database file left, so the type is gone along with
            // everything else in it.
            QVERIFY(!QFile::exists(CustomFxt::DatabasePath()));
        }
        // Saved as the channel was patched: both attributes, the fine channel of the zoom.
        const QString text = SaveText();
        QVERIFY2(text.contains(QStringLiteral("Cf0_Att1_FineChan=3\n")) &&
                     text.contains(QStringLiteral("Cf0_Att1_Name=Zoom\n")) &&
                     text.contains(QStringLiteral("Cf0_AttribCount=2\n")) &&
                     text.contains(QStringLiteral("Cf0_Vendor=Maker\n")),
                 qPrintable(text));

        // The next load patches the channel again.
        LoadText(text);
        QVERIFY(gPatchStore.IsPatched(2));
        QVERIFY(gPatchStore.GetLoadReport().isEmpty());
        QVERIFY(gPatchStore.GetFixtureId(2) >= FixtureLibrary::cFirstCustomId);
        // In the replaced case the library already holds a type of that name with other
        // attributes, so only the patching and the custom id are checked there.
        if (gone != "replaced") {
            QCOMPARE(gPatchStore.GetAttributes(2).size(), 2);
            QCOMPARE(gPatchStore.GetFootprint(2), WORD(3));
        }
    }

    void noCustomTypesNoGroup()
    {
        // Par comes from the main library, and for such types not even an empty group is written.
        QVERIFY(PatchRig::Patch(0, QStringLiteral("Par"), 0, 9));
        QVERIFY(!SaveText().contains(QStringLiteral("CustomFixtures")));
    }

    void importedCustomTypes_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("imported");
        // The valid entry from which the other rows are made, each by replacing one piece of text.
        // A row whose replacement no longer matched would silently test the valid entry.
        const QString strobe = QStringLiteral(
            "Cf0_Vendor=Maker\nCf0_Model=Strobe (custom)\nCf0_AttribCount=1\n"
            "Cf0_Att0_Name=Flash\nCf0_Att0_ChanNum=1\nCf0_Att0_FineChan=65535\nCf0_Att0_HomeVal=7\n");
        QTest::newRow("model with the custom suffix") << strobe << true;
        // The attribute name holds a quote and an SQL statement. It must be stored as a plain
        // value, so the import succeeds and the fixtures table is still there afterwards. The INI
        // quotes keep the semicolon part of the value.
        QTest::newRow("bindings, not spliced text")
            << QString(strobe).replace(QStringLiteral("Name=Flash"), QStringLiteral("Name=\"x'); DROP TABLE fixtures;--\""))
            << true;
        // A count that cannot be right rejects the whole type; it is not cut down to a count that
        // would fit.
        QTest::newRow("attribute count out of bounds")
            << QString(strobe).replace(QStringLiteral("AttribCount=1"), QStringLiteral("AttribCount=2000000000")) << false;
        QTest::newRow("negative attribute count")
            << QString(strobe).replace(QStringLiteral("AttribCount=1"), QStringLiteral("AttribCount=-5")) << false;
        QTest::newRow("model too long")
            << QString(strobe).replace(QStringLiteral("Strobe (custom)"), QString(300, QLatin1Char('S'))) << false;
        QTest::newRow("attribute name too long")
            << QString(strobe).replace(QStringLiteral("Name=Flash"), QStringLiteral("Name=") + QString(300, 'F')) << false;
        QTest::newRow("no make") << QString(strobe).replace(QStringLiteral("Vendor=Maker"), QStringLiteral("Vendor="))
                                 << false;
    }

    void importedCustomTypes()
    {
        QFETCH(QString, entry);
        QFETCH(bool, imported);
        // The patch record uses the type of the entry, so its fate shows in three places: the row
        // in the library, channel 1 being patched, and one report line when the type was refused
        // and the record finds no fixture type.
        LoadText(QStringLiteral("[CustomFixtures]\n") + entry + QStringLiteral("NumCustomFixtures=1\n") +
                 PatchGroup({Record(0, "Maker", "Strobe (custom)", "1", 20, 20, "20,")}));
        QCOMPARE(Custom("SELECT COUNT(*) FROM fixtures WHERE model = 'Strobe'"), imported ? "1" : "0");
        QCOMPARE(gPatchStore.IsPatched(1), imported);
        QCOMPARE(gPatchStore.GetLoadReport().size(), imported ? 0 : 1);
        if (imported) {
            // Channel 1 and home 7 are the values of the entry, so the attribute was read and not
            // just the type's name.
            QCOMPARE(Custom("SELECT channel, home FROM attributes WHERE parent_id = "
                            "(SELECT id FROM fixtures WHERE model = 'Strobe')"),
                     QStringLiteral("1|7"));
            QCOMPARE(Custom("SELECT COUNT(*) FROM sqlite_master WHERE name = 'fixtures'"), QStringLiteral("1"));
        }
    }

    void hugeCountsAreBounded()
    {
        // Counts far beyond what a save writes are read only as far as they can matter.
        QElapsedTimer timer;
        timer.start();
        // Both counts claim two billion entries, while the file holds no custom type and a single
        // patch record. The record still has to load.
        LoadText(QStringLiteral("[CustomFixtures]\nNumCustomFixtures=2000000000\n") +
                 QStringLiteral("[Patch]\n") + Record(0, "Acme", "Par", "0", 0, 9, "0,") +
                 QStringLiteral("NumPatchItems=2000000000\n"));
        QVERIFY(gPatchStore.IsPatched(0));
        // The limit of 20 seconds is wide on purpose for slow machines; walking through two
        // billion keys would take far longer.
        QVERIFY2(timer.elapsed() < 20000, "the counts were not bounded");
    }

    void multiText_data()
    {
        QTest::addColumn<QString>("multi");
        QTest::addColumn<QList<WORD>>("starts");
        QTest::newRow("two fixtures") << "100,108," << QList<WORD>({100, 108});
        // A start counts only when a comma closes it, so the 108 at the end is dropped and 100
        // alone remains.
        QTest::newRow("no last comma") << "100,108" << QList<WORD>{100};
        // With no starts in Multi the channel falls back on StartDmx, which is 100 in the record.
        QTest::newRow("empty") << "" << QList<WORD>{100};
        // "x130" reads as 0, and the second fixture then takes slots 0 to 7, which are free here.
        QTest::newRow("not a number reads 0") << "100,x130," << QList<WORD>({100, 0});
    }

    void multiText()
    {
        QFETCH(QString, multi);
        QFETCH(QList<WORD>, starts);
        LoadText(PatchGroup({Record(0, "Acme", "Par", "5", 100, 107, multi)}));
        QCOMPARE(gPatchStore.GetStartList(5), starts);
    }

    void badRecordsCostOnlyTheirOwnChannel_data()
    {
        QTest::addColumn<QString>("bad");
        QTest::addColumn<QString>("report");
        // Console channels run from 0 to 47, so 48 is the first one too many; the report calls it
        // 49.
        QTest::newRow("channel 48") << Record(1, "Acme", "Par", "48", 300, 309, "300,")
                                    << "Channel 49 (Acme Par) not patched: no such console channel";
        // 259 cut down to a byte would be 3, a valid channel, so the range has to be checked
        // before the value is narrowed.
        QTest::newRow("channel 256 + 3 is not channel 3") << Record(1, "Acme", "Par", "259", 300, 309, "300,")
                                                          << "Channel 260 (Acme Par) not patched: no such console channel";
        // Text that is no number is reported as it stands, since there is nothing to add 1 to.
        QTest::newRow("channel not a number") << Record(1, "Acme", "Par", "x", 300, 309, "300,")
                                              << "Channel x (Acme Par) not patched: no such console channel";
        QTest::newRow("unknown fixture type") << Record(1, "Nobody", "Ghost", "3", 300, 309, "300,")
                                              << "Channel 4 (Nobody Ghost) not patched: fixture type not in the library";
        // The good record 0 holds slots 0 to 9, so the block from 5 to 14 clashes at its first
        // slot.
        QTest::newRow("overlaps a good record")
            << Record(1, "Acme", "Par", "3", 5, 14, "5,")
            << "Channel 4 (Acme Par) not patched: AddPatch Error: Overlapping DMX address 5";
        // A DMX universe has 512 slots and the first one ends at 511, so a block from 508 to 517
        // would be split over two.
        QTest::newRow("across a universe boundary")
            << Record(1, "Acme", "Par", "3", 508, 517, "508,")
            << "Channel 4 (Acme Par) not patched: AddPatch Error: Incorrect DMX address: 508";
        // The first block at 300 is fine and only the second, from 3 to 12, clashes. The record is
        // refused as a whole, so channel 3 stays empty.
        QTest::newRow("a further fixture overlaps")
            << Record(1, "Acme", "Par", "3", 300, 309, "300,3,")
            << "Channel 4 (Acme Par) not patched: AddPatch Error: Overlapping DMX address 3";
        // A block of 10 slots from 1530 would run to 1539, past slot 1535 where the third universe
        // ends.
        QTest::newRow("a further fixture beyond the last slot")
            << Record(1, "Acme", "Par", "3", 300, 309, "300,1530,")
            << "Channel 4 (Acme Par) not patched: AddPatch Error: Incorrect DMX address: 1530";
        // Channel 1 already holds a Par and a channel has one type. The 1 at the end of the
        // message is the channel counted from 0, unlike the 2 at its start.
        QTest::newRow("another type on a loaded channel")
            << Record(1, "Acme", "Dimmer", "1", 300, 300, "300,")
            << "Channel 2 (Acme Dimmer) not patched: AddPatch Error: Channel already patched 1";
    }

    void badRecordsCostOnlyTheirOwnChannel()
    {
        QFETCH(QString, bad);
        QFETCH(QString, report);
        // Good records before and after the bad one.
        LoadText(PatchGroup({Record(0, "Acme", "Par", "1", 0, 9, "0,"), bad,
                             Record(2, "Acme", "Spot", "47", 1000, 1012, "1000,1100,")}));
        // The bad record sits between these two, so reading must neither stop at it nor undo what
        // came before.
        QCOMPARE(gPatchStore.GetStartList(1), QList<WORD>{0});
        QCOMPARE(gPatchStore.GetStartList(47), QList<WORD>({1000, 1100}));
        QCOMPARE(gPatchStore.GetAttributes(47).size(), 6);
        // Channel 3 is the target of several bad records; 0, 2 and 4 would show a channel that was
        // shifted or cut down to a wrong number.
        for (int ch : {0, 2, 3, 4})
            QVERIFY2(!gPatchStore.IsPatched(BYTE(ch)), qPrintable(QString::number(ch)));
        QCOMPARE(gPatchStore.GetLoadReport(), QStringList{report});
        // The same text also goes to the log file, not just to the report kept in the store.
        QVERIFY(FixtureFiles::ReadAll(QDir::tempPath() + QStringLiteral("/Tessra.log")).contains(report.toUtf8()));
        // A bad record does not linger into the next load.
        LoadText(PatchGroup({Record(0, "Acme", "Par", "1", 0, 9, "0,")}));
        QVERIFY(gPatchStore.GetLoadReport().isEmpty());
    }

    void typeToPatchAnew()
    {
        // The type exists only in the old library. Its channel is patched all the same, but the
        // store marks the show as needing a new patch.
        LoadText(PatchGroup({Record(0, "Oldco", "Legacy", "0", 0, 0, "0,")}));
        QCOMPARE(gPatchStore.GetFixtureId(0), PatchRig::cLegacyId);
        QVERIFY(gPatchStore.mNeedsRepatch);
        // The mark belongs to the load and must not stay set when the next show has only current
        // types.
        LoadText(PatchGroup({Record(0, "Acme", "Dimmer", "0", 0, 0, "0,")}));
        QVERIFY(!gPatchStore.mNeedsRepatch);
    }

    // A show's patch is read apart from the patch on stage, which it
    // replaces whole: the stage's channels and addresses are no clash, its
    // own records are checked against each other, the stage stays as it is
    // until the patch is taken, and then every channel that was or is now
    // patched is told once.
    void readApartThenTakenWhole()
    {
        QVERIFY(PatchRig::Patch(0, QStringLiteral("Spot"), 0, 12));
        QVERIFY(PatchRig::Patch(10, QStringLiteral("Dimmer"), 40, 40));
        // Slot 12 of the new Dimmer lies inside the Spot on stage, 0 to 12, and must not clash.
        // Record 2 starts at 5, inside record 0 of the same show, and must.
        QVERIFY(FixtureFiles::WriteAll(ShowPath(), PatchGroup({Record(0, "Acme", "Par", "0", 0, 9, "0,"),
                                                               Record(1, "Acme", "Dimmer", "5", 12, 12, "12,"),
                                                               Record(2, "Acme", "Par", "6", 5, 14, "5,")})
                                                       .toUtf8()));
        // Created after the two patches above, so it counts only the signals from reading and
        // taking.
        QSignalSpy told(&gPatchStore, &PatchStore::PatchChange);
        PatchStore::T_Loaded loaded;
        {
            // The settings object is gone before the patch is taken, so the loaded data has to
            // stand on its own.
            QSettings show(ShowPath(), QSettings::IniFormat);
            PatchStore::Read(show, &loaded);
        }
        QCOMPARE(loaded.items.size(), 2);
        const QStringList report{"Channel 7 (Acme Par) not patched: AddPatch Error: Overlapping DMX address 5"};
        QCOMPARE(loaded.report, report);
        QCOMPARE(loaded.attributes[0].size(), 4);
        QCOMPARE(gPatchStore.GetFixtureId(0), PatchRig::cSpotId);
        QVERIFY(gPatchStore.IsPatched(10));
        QVERIFY(!gPatchStore.IsPatched(5));
        QVERIFY(gPatchStore.GetLoadReport().isEmpty());
        QCOMPARE(told.count(), 0);

        gPatchStore.Take(loaded);
        QCOMPARE(gPatchStore.GetFixtureId(0), PatchRig::cParId);
        QCOMPARE(gPatchStore.GetAttributes(0).size(), 4);
        QCOMPARE(gPatchStore.GetFixtureId(5), PatchRig::cDimmerId);
        QVERIFY(!gPatchStore.IsPatched(10));
        QVERIFY(gPatchStore.IsSlotUsed(12));
        // Slot 11 belonged to the Spot and lies in neither new block, 0 to 9 or 12, so it has to
        // be free again.
        QVERIFY(!gPatchStore.IsSlotUsed(11));
        QVERIFY(!gPatchStore.IsSlotUsed(40));
        QCOMPARE(gPatchStore.GetLoadReport(), report);
        QList<int> channels;
        for (const QList<QVariant>& signal : qAsConst(told))
            channels << signal.at(0).toInt();
        // Channel 0 changes its type, 5 is new and 10 is gone; each is told once, in rising order.
        // Channel 6 is missing because its record was refused.
        QCOMPARE(channels, QList<int>({0, 5, 10}));
        QCOMPARE(gUndoStack.count(), 0);
    }

    void missingGroupLeavesThePatchEmpty()
    {
        QVERIFY(PatchRig::Patch(0, QStringLiteral("Par"), 0, 9));
        // A file without the group has no record count either. That is read as an empty patch,
        // with no channel and no slot taken.
        LoadText(QStringLiteral("[Other]\nKey=1\n"));
        QVERIFY(!gPatchStore.IsPatched(0));
        QVERIFY(!gPatchStore.IsSlotUsed(0));
    }
};

// The class has Q_OBJECT in a source file, so the moc output must be included after it for the
// test to link.
TESSRA_TEST_MAIN(PatchFileTest)
#include "tst_patchfile.moc"
