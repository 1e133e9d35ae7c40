/*
 * Runs the external converter on small fixture definitions and compares the SQLite library,
 * report, notice and printed text it leaves with exact expected text. initTestCase() converts the
 * shared definitions once into mDb, which the later cases only read. The hazard cases share a
 * second library that HazardLibrary() builds on first use, and the cases on broken input, a failed
 * run and repeated names each convert in a work folder of their own. Helpers write the XML and
 * flatten query results into one string, so a single comparison covers a whole table and a
 * database error shows up as a mismatch.
 */
#include "FixtureConverter.h"
#include "TestMain.h"

#include <QFile>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

// The converter on the tests' own definitions: an RGB par, a moving head with
// 16-bit pan, tilt and dimmer, a bar of four heads, a dimmer and a fog
// machine, plus broken definitions. The library's tables are read here with plain SQL; the
// console's own library class reads them in tst_fixturelibrarydata.
class FixtureConverterTest : public QObject
{
    Q_OBJECT

private:
    QString mDir;
    // Only the path is kept: Rows() opens the library anew for each statement and closes it again.
    QString mDb;

    // Rows of one statement, each row's values joined by '|', rows by '\n'.
    static QString Rows(const QString& dbPath, const QString& statement)
    {
        // Qt keeps connections by name, and adding one under a name in use replaces the old one.
        // Hashing path and statement together gives each query its own name.
        const QString connection = QStringLiteral("check-%1").arg(qHash(dbPath + statement));
        QStringList rows;
        {
            // The inner block ends the life of the database handle and the query before
            // removeDatabase() below. Qt warns about a connection still in use, and leaks
            // resources, if either of them is still alive at that point.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(dbPath);
            // Has to be set before open(). Read-only also means that SQLite does not create a
            // missing file, so a library that was never written gives "cannot open" instead of an
            // empty database.
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            if (db.open())
            {
                QSqlQuery query(db);
                // After a failed exec() next() returns false, so the error text is the only row. A
                // statement that matches nothing gives an empty string, which some cases expect.
                if (!query.exec(statement))
                    rows << QStringLiteral("SQL error: ") + query.lastError().text();
                while (query.next())
                {
                    QStringList values;
                    // The column count comes from the result itself, so any statement works
                    // without the caller naming its columns. A NULL becomes an empty field between
                    // the bars.
                    for (int i = 0; i < query.record().count(); ++i)
                        values << query.value(i).toString();
                    rows << values.join(QLatin1Char('|'));
                }
            }
            else
            {
                rows << QStringLiteral("cannot open ") + dbPath;
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(connection);
        return rows.join(QLatin1Char('\n'));
    }

    // One model's attributes in a short form: name:channel/fine=home, with v
    // for virtual intensity and <maxval where the level stops; minval must be
    // -1 throughout.
    static QString Attributes(const QString& dbPath, const QString& model,
                              const QString& make = QStringLiteral("Testco"))
    {
        // Doubles apostrophes for the SQL literal: Joe's Dimmer (1ch) is looked up as 'Joe''s
        // Dimmer (1ch)'.
        QString quoted = model;
        quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
        // A level on channel 1 without a fine channel, home 0 and a top of 128 reads
        // Intensity:1/-1=0<128. Any minval other than -1 adds " limits!", which no expected text
        // contains, so it fails the comparison. Rows come in the order of the attribute ids, so
        // the order in which the converter stores them is checked too. A model that is not in the
        // library gives an empty string.
        return Rows(dbPath,
                    QStringLiteral("SELECT a.name || ':' || a.channel || '/' || a.fine_chan || '=' || a.home"
                                   " || CASE WHEN a.virt_i THEN 'v' ELSE '' END"
                                   " || CASE WHEN a.maxval = -1 THEN '' ELSE '<' || a.maxval END"
                                   " || CASE WHEN a.minval = -1 THEN '' ELSE ' limits!' END"
                                   " FROM attributes a JOIN fixtures f ON f.id = a.parent_id"
                                   " WHERE f.manufacturer = '%2' AND f.model = '%1' ORDER BY a.id")
                        .arg(quoted, make))
            .replace(QLatin1Char('\n'), QStringLiteral("; "));
    }

    static QByteArray ReadFile(const QString& path)
    {
        // A file that cannot be opened reads as empty, the same as an empty file, so callers have
        // to check for content they expect.
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static void WriteFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        // The check macros leave the current function with a plain return, which is why this
        // helper returns void. A failure here is recorded, but the calling function carries on.
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), qint64(bytes.size()));
    }

    static QByteArray Definition(const QByteArray& make, const QByteArray& model,
                                 const QByteArray& type = "Dimmer",
                                 const QByteArray& body = " <Channel Name=\"Dimmer\" Preset=\"IntensityDimmer\"/>\n"
                                                          " <Mode Name=\"1 Channel\">\n"
                                                          "  <Channel Number=\"0\">Dimmer</Channel>\n </Mode>\n")
    {
        // Strings go in without XML escaping, so callers must not pass characters such as & or <.
        // The default body is a complete dimmer with one channel and one mode, so make and model
        // alone give a definition that converts.
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<FixtureDefinition xmlns=\"http://www.qlcplus.org/FixtureDefinition\">\n"
               " <Manufacturer>" + make + "</Manufacturer>\n <Model>" + model + "</Model>\n <Type>" + type +
               "</Type>\n" + body + "</FixtureDefinition>\n";
    }

    // A channel of the dimmer group with capabilities "low-high text" (a
    // preset after a '|').
    static QByteArray DimmerGroupChannel(const QByteArray& name, const QList<QByteArray>& capabilities,
                                         const QByteArray& attributes = QByteArray())
    {
        // The attributes are pasted straight after the closing quote of the name, so they have to
        // begin with a space, as in " Default=\"250\"".
        QByteArray xml = " <Channel Name=\"" + name + "\"" + attributes + ">\n  <Group Byte=\"0\">Intensity</Group>\n";
        for (const QByteArray& capability : capabilities) {
            // Only the first dash and the first space split the text, so the description may
            // contain both, as in "10-245 Auto program 1-20". For "129-255 Strobe slow to
            // fast|StrobeSlowToFast" the dash is at 3 and the space at 7: left(3) gives 129,
            // mid(4, 3) gives 255, and the rest is split at the bar into text and preset.
            const int dash = capability.indexOf('-');
            const int space = capability.indexOf(' ');
            const QList<QByteArray> textAndPreset = capability.mid(space + 1).split('|');
            xml += "  <Capability Min=\"" + capability.left(dash) + "\" Max=\"" + capability.mid(dash + 1, space - dash - 1) +
                   "\"" + (textAndPreset.size() > 1 ? " Preset=\"" + textAndPreset.at(1) + "\"" : QByteArray()) + ">" +
                   textAndPreset.at(0) + "</Capability>\n";
        }
        return xml + " </Channel>\n";
    }

    static QByteArray Mode(const QByteArray& name, const QList<QByteArray>& channels)
    {
        // Channel numbers are the list positions from 0, while the library counts from 1: the
        // first name in the list turns up as channel 1 in the expected attributes. Each name has
        // to match a channel defined in the same definition.
        QByteArray xml = " <Mode Name=\"" + name + "\">\n";
        for (int i = 0; i < channels.size(); ++i)
            xml += "  <Channel Number=\"" + QByteArray::number(i) + "\">" + channels.at(i) + "</Channel>\n";
        return xml + " </Mode>\n";
    }

    // Definitions whose dimmer-group channels can strobe, run a program,
    // follow the sound or shut the machine down, converted once.
    QString mHazardDir;

    QString HazardLibrary()
    {
        // mHazardDir doubles as the mark that the conversion succeeded. It is set only at the very
        // end, so after a failure the next caller tries again, and the callers test for the empty
        // path that a failure returns.
        if (!mHazardDir.isEmpty())
            return mHazardDir + QStringLiteral("/fixtures.db");
        const QString dir = FixtureConverter::WorkDir(QStringLiteral("hazards"));
        if (dir.isEmpty())
            return QString();
        const QByteArray rgb = " <Channel Name=\"Red\" Preset=\"IntensityRed\"/>\n"
                               " <Channel Name=\"Green\" Preset=\"IntensityGreen\"/>\n";
        const QByteArray dimmer = " <Channel Name=\"Dimmer\" Preset=\"IntensityMasterDimmer\"/>\n";
        // Dimming and strobing share one channel here and there is no other dimmer, so the level
        // has to stop at 128, one below the first strobe value.
        WriteFile(dir + QStringLiteral("/strobe.qxf"),
                  Definition("Hazco", "Strobe Par", "Color Changer",
                             DimmerGroupChannel("Dimmer/Strobe", {"0-128 Dimmer 0-100%",
                                                                  "129-255 Strobe slow to fast|StrobeSlowToFast"}) +
                                 rgb + Mode("3 Channel", {"Dimmer/Strobe", "Red", "Green"})));
        // With a separate master dimmer on channel 1, the shutter must not become the level. What
        // matters is its home value: 15 is still open, 16 already strobes.
        WriteFile(dir + QStringLiteral("/shutter.qxf"),
                  Definition("Hazco", "Shutter Spot", "Moving Head",
                             dimmer +
                                 DimmerGroupChannel("Shutter", {"0-7 Shutter closed", "8-15 Shutter open",
                                                                "16-255 Strobe slow to fast"}) +
                                 Mode("2 Channel", {"Dimmer", "Shutter"})));
        // Both channels have a range at the top that turns the heater off. Fog Output becomes the
        // level and needs a limit at 200; Fan is not the level and only needs a home value outside
        // that range.
        WriteFile(dir + QStringLiteral("/fog.qxf"),
                  Definition("Hazco", "Fog 1000", "Smoke",
                             DimmerGroupChannel("Fog Output", {"0-9 No fog", "10-200 Fog output 0-100%",
                                                               "201-255 Heater off"}) +
                                 DimmerGroupChannel("Fan", {"0-9 Fan off", "10-239 Fan speed slow to fast",
                                                            "240-255 Fan off, fog off, heater off"}) +
                                 Mode("2 Channel", {"Fog Output", "Fan"})));
        // The default of 250 lies in the sound range 246-255, so taking it over unchanged would
        // let the fixture start by following the sound.
        WriteFile(dir + QStringLiteral("/programs.qxf"),
                  Definition("Hazco", "Program Bar", "LED Bar (Beams)",
                             dimmer +
                                 DimmerGroupChannel("Programs", {"0-9 No function", "10-245 Auto program 1-20",
                                                                 "246-255 Sound active"},
                                                    " Default=\"250\"") +
                                 Mode("2 Channel", {"Dimmer", "Programs"})));
        // One range covers both dimming and speed, so there is no boundary at which the level
        // could be cut off.
        WriteFile(dir + QStringLiteral("/combined.qxf"),
                  Definition("Hazco", "Combo Par", "Color Changer",
                             DimmerGroupChannel("Dimmer/Speed", {"0-255 Master dimmer / program speed"}) + rgb +
                                 Mode("3 Channel", {"Dimmer/Speed", "Red", "Green"})));
        // Two modes of one fixture: Plain leaves the Rate channel out, while in Rate all 256
        // values of that channel strobe. This shows that a mode is judged on its own and does not
        // take the whole definition with it.
        WriteFile(dir + QStringLiteral("/strobe-rate.qxf"),
                  Definition("Hazco", "Flasher", "Strobe",
                             dimmer +
                                 " <Channel Name=\"Rate\">\n  <Group Byte=\"0\">Shutter</Group>\n"
                                 "  <Capability Min=\"0\" Max=\"127\">Strobe slow</Capability>\n"
                                 "  <Capability Min=\"128\" Max=\"255\">Strobe fast</Capability>\n </Channel>\n" +
                                 Mode("Plain", {"Dimmer"}) + Mode("Rate", {"Dimmer", "Rate"})));
        FixtureConverter converter;
        // Run() returning false means that the program did not finish in time; a finished run can
        // still have failed, so the exit code is tested as well. A mode that is left out does not
        // count as a failure.
        if (!converter.Run({QStringLiteral("--source"), dir, QStringLiteral("--output"), dir + QStringLiteral("/fixtures.db"),
                            QStringLiteral("--report"), dir + QStringLiteral("/report.txt")}) ||
            converter.exitCode != 0)
            return QString();
        mHazardDir = dir;
        return dir + QStringLiteral("/fixtures.db");
    }

private slots:
    void initTestCase()
    {
        mDir = FixtureConverter::WorkDir(QStringLiteral("converter"));
        QVERIFY(!mDir.isEmpty());
        mDb = mDir + QStringLiteral("/fixtures.db");
        // Has to exist before the run, which reads it through --notice-in.
        // versionAndNoticeTravelWithTheLibrary() looks for this same line in the result.
        WriteFile(mDir + QStringLiteral("/copyright"), "Test definitions: Apache-2.0, the test authors\n");
        FixtureConverter converter;
        QVERIFY(converter.Run({QStringLiteral("--source"), FixtureConverter::QxfDir(), QStringLiteral("--output"), mDb,
                               QStringLiteral("--version"), QStringLiteral("test 1"), QStringLiteral("--report"),
                               mDir + QStringLiteral("/report.txt"), QStringLiteral("--notice-in"),
                               mDir + QStringLiteral("/copyright"), QStringLiteral("--notice-out"),
                               mDir + QStringLiteral("/notice.txt")}));
        QVERIFY2(converter.exitCode == 0, qPrintable(converter.errors));
        // The 14 models are those of Testco. The two Generic dimmers that the converter adds are
        // not in this count, so the fixtures table holds 16 rows.
        QVERIFY(converter.output.contains(QStringLiteral("5 definitions read, 5 converted into 14 models of 1 makes")));
    }

    void tablesHaveTheColumnsTheLibraryReads_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");
        QTest::newRow("fixtures") << "fixtures" << QStringList{"id", "manufacturer", "model"};
        QTest::newRow("attributes") << "attributes"
                                    << QStringList{"parent_id", "name",   "channel", "fine_chan",
                                                   "home",      "minval", "maxval",  "virt_i"};
        QTest::newRow("version") << "version" << QStringList{"version"};
        QTest::newRow("features") << "features" << QStringList{"feature", "is_colour", "group_type"};
    }

    void tablesHaveTheColumnsTheLibraryReads()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        const QStringList present =
            Rows(mDb, QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table)).split(QLatin1Char('\n'));
        for (const QString& column : columns)
            QVERIFY2(present.contains(column), qPrintable(table + QLatin1Char('.') + column));
    }

    void everyModeIsOneModel()
    {
        // The name is the model, then the mode unless that only states the channel count, then the
        // number of channels in brackets. Ids follow the Testco names in alphabetical order, with
        // the two Generic models last.
        QCOMPARE(Rows(mDb, QStringLiteral("SELECT manufacturer, model FROM fixtures ORDER BY id")),
                 QStringLiteral("Testco|Fogger 900 (1ch)\n"
                                "Testco|Fogger 900 (2ch)\n"
                                "Testco|Joe's Dimmer (1ch)\n"
                                "Testco|Joe's Dimmer - 16 bit (2ch)\n"
                                "Testco|Pixel Bar 4 - 2 Zone RGBW (8ch)\n"
                                "Testco|Pixel Bar 4 - Pixel (13ch)\n"
                                "Testco|Pixel Bar 4 - Pixel Dimmers (16ch)\n"
                                "Testco|Pixel Bar 4 - Pixel Master (17ch)\n"
                                "Testco|Pixel Bar 4 - Single (3ch)\n"
                                "Testco|RGB Par 7 (3ch)\n"
                                "Testco|RGB Par 7 - HSV (3ch)\n"
                                "Testco|RGB Par 7 - Studio (7ch)\n"
                                "Testco|Spot 16 - Basic (6ch)\n"
                                "Testco|Spot 16 - Extended (12ch)\n"
                                "Generic|Dimmer (1ch)\n"
                                "Generic|Dimmer - 16 bit (2ch)"));
    }

    void attributesUseTheConsolesNames_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("attributes");
        // Without a dimmer channel the colours carry the level themselves: each one is marked v
        // and starts at 0.
        QTest::newRow("colour only: virtual intensity") << "RGB Par 7 (3ch)" << "Red:1/-1=0v; Green:2/-1=0v; Blue:3/-1=0v";
        QTest::newRow("hue-based: the value is the dimmer")
            << "RGB Par 7 - HSV (3ch)" << "Hue:1/-1=0; Saturation:2/-1=0; Intensity:3/-1=0";
        QTest::newRow("dimmer, colours, defaults")
            << "RGB Par 7 - Studio (7ch)"
            << "Intensity:1/-1=0; Red:2/-1=0; Green:3/-1=0; Blue:4/-1=0; Strobe:5/-1=0; Colour Macros:6/-1=0; "
               "Programs:7/-1=0";
        QTest::newRow("moving head 8-bit")
            << "Spot 16 - Basic (6ch)"
            << "Pan:1/-1=128; Tilt:2/-1=0; Shutter:3/-1=32; Intensity:4/-1=0; Colour Wheel:5/-1=0; Gobo:6/-1=0";
        // A 16-bit attribute is one row with both channels, and its home value spans both bytes:
        // 32832 is 128 * 256 + 64, so coarse 128 on channel 1 and fine 64 on channel 2. A channel
        // without a use still gets a row, UNUSED, so that the mode keeps its 12 channels.
        QTest::newRow("moving head 16-bit")
            << "Spot 16 - Extended (12ch)"
            << "Pan:1/2=32832; Tilt:3/4=0; Pan/Tilt Speed:5/-1=0; Shutter:6/-1=32; Intensity:7/8=0; "
               "Colour Wheel:9/-1=0; Gobo:10/-1=0; Effect White Flash:11/-1=0; UNUSED:12/-1=0";
        QTest::newRow("bar, one zone") << "Pixel Bar 4 - Single (3ch)" << "Red:1/-1=0v; Green:2/-1=0v; Blue:3/-1=0v";
        // With one dimmer for the whole bar the cells start at 255 and only Intensity starts at 0,
        // so that raising this one level gives light. The number after a colour is its head.
        QTest::newRow("bar, master dimmer, cells by head")
            << "Pixel Bar 4 - Pixel (13ch)"
            << "Intensity:1/-1=0; Red 1:2/-1=255; Green 1:3/-1=255; Blue 1:4/-1=255; Red 2:5/-1=255; "
               "Green 2:6/-1=255; Blue 2:7/-1=255; Red 3:8/-1=255; Green 3:9/-1=255; Blue 3:10/-1=255; "
               "Red 4:11/-1=255; Green 4:12/-1=255; Blue 4:13/-1=255";
        // Each head has a dimmer but there is no master. The dimmer of the first head becomes
        // Intensity, and those on channels 5, 9 and 13 are marked v and start at 255.
        QTest::newRow("bar, one intensity, the other heads' dimmers follow it")
            << "Pixel Bar 4 - Pixel Dimmers (16ch)"
            << "Intensity:1/-1=0; Red 1:2/-1=255; Green 1:3/-1=255; Blue 1:4/-1=255; Dimmer 2:5/-1=255v; "
               "Red 2:6/-1=255; Green 2:7/-1=255; Blue 2:8/-1=255; Dimmer 3:9/-1=255v; Red 3:10/-1=255; "
               "Green 3:11/-1=255; Blue 3:12/-1=255; Dimmer 4:13/-1=255v; Red 4:14/-1=255; Green 4:15/-1=255; "
               "Blue 4:16/-1=255";
        // A true master on channel 1 takes the name Intensity, so the dimmers of all four heads
        // are ordinary attributes at 255, without the v.
        QTest::newRow("bar, master and head dimmers at full")
            << "Pixel Bar 4 - Pixel Master (17ch)"
            << "Intensity:1/-1=0; Dimmer 1:2/-1=255; Red 1:3/-1=255; Green 1:4/-1=255; Blue 1:5/-1=255; "
               "Dimmer 2:6/-1=255; Red 2:7/-1=255; Green 2:8/-1=255; Blue 2:9/-1=255; Dimmer 3:10/-1=255; "
               "Red 3:11/-1=255; Green 3:12/-1=255; Blue 3:13/-1=255; Dimmer 4:14/-1=255; Red 4:15/-1=255; "
               "Green 4:16/-1=255; Blue 4:17/-1=255";
        // No dimmer at all, so all eight channels are marked v. Red, green and blue start at 255
        // but white at 0, unlike the plain par above, whose colours start at 0.
        QTest::newRow("zones without heads, older colour form")
            << "Pixel Bar 4 - 2 Zone RGBW (8ch)"
            << "Red 1:1/-1=255v; Green 1:2/-1=255v; Blue 1:3/-1=255v; White 1:4/-1=0v; Red 2:5/-1=255v; "
               "Green 2:6/-1=255v; Blue 2:7/-1=255v; White 2:8/-1=0v";
        QTest::newRow("dimmer") << "Joe's Dimmer (1ch)" << "Intensity:1/-1=0";
        QTest::newRow("16-bit dimmer") << "Joe's Dimmer - 16 bit (2ch)" << "Intensity:1/2=0";
        QTest::newRow("fog output follows the level") << "Fogger 900 (2ch)" << "Fog:1/-1=0; Fan Speed:2/-1=0";
    }

    void attributesUseTheConsolesNames()
    {
        QFETCH(QString, model);
        QFETCH(QString, attributes);
        QCOMPARE(Attributes(mDb, model), attributes);
    }

    void hazardsStayOutOfReach_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("attributes");
        // The level stops at the top of the dimming range.
        QTest::newRow("dimmer and strobe on one channel")
            << "Strobe Par (3ch)" << "Intensity:1/-1=0<128; Red:2/-1=0; Green:3/-1=0";
        // Closed or open beside the master dimmer: it starts open, not at
        // its fastest strobe.
        // The speed acts only in the fixture's own programs.
        QTest::newRow("dimmer combined with a program speed")
            << "Combo Par (3ch)" << "Intensity:1/-1=0; Red:2/-1=0; Green:3/-1=0";
        // 15 is the last value of the open range 8-15. Intensity starts at 0, so the open shutter
        // gives no light by itself.
        QTest::newRow("shutter in the dimmer group")
            << "Shutter Spot (2ch)" << "Intensity:1/-1=0; Shutter:2/-1=15";
        // The level ends at 200, the top of the output range, just before the heater-off range at
        // 201. Fan has no upper limit, but its home value 0 lies in the fan-off range.
        QTest::newRow("fog output and fan in the dimmer group")
            << "Fog 1000 (2ch)" << "Intensity:1/-1=0<200; Fan:2/-1=0";
        // The definition's own default would start the sound program.
        QTest::newRow("program selector in the dimmer group")
            << "Program Bar (2ch)" << "Intensity:1/-1=0; Programs:2/-1=0";
        QTest::newRow("mode without a strobe rate") << "Flasher - Plain (1ch)" << "Intensity:1/-1=0";
        // An empty text means that the query found no such model. A misspelt name would give the
        // same, so hazardAdjustmentsAreReported() also checks the reason given in the report.
        QTest::newRow("mode with a strobe rate, every value a strobe: left out") << "Flasher - Rate (2ch)" << "";
    }

    void hazardsStayOutOfReach()
    {
        QFETCH(QString, model);
        QFETCH(QString, attributes);
        // The first row pays for the conversion, the rows after it reuse the library. The make has
        // to be passed below because Attributes() assumes Testco.
        const QString db = HazardLibrary();
        QVERIFY(!db.isEmpty());
        QCOMPARE(Attributes(db, model, QStringLiteral("Hazco")), attributes);
    }

    void hazardAdjustmentsAreReported()
    {
        // Has to come before the report is read: only a successful HazardLibrary() sets
        // mHazardDir, and this case may be run on its own.
        QVERIFY(!HazardLibrary().isEmpty());
        const QString report = QString::fromUtf8(ReadFile(mHazardDir + QStringLiteral("/report.txt")));
        // Each text is searched for as part of the report, so other lines around it do not matter.
        // The loop ends at the first text not found, and the failure message is that text itself.
        for (const char* line : {
                 "strobe.qxf: Strobe Par (3ch): channel 1 \"Intensity\": highest value 128: the top of its dimming range",
                 "shutter.qxf: Shutter Spot (2ch): channel 2 \"Shutter\": home 15 instead of 255: the top of its "
                 "dimming range",
                 "fog.qxf: Fog 1000 (2ch): channel 1 \"Intensity\": highest value 200",
                 "fog.qxf: Fog 1000 (2ch): channel 2 \"Fan\": not the intensity",
                 "programs.qxf: Program Bar (2ch): channel 2 \"Programs\": home 0 instead of 250 (246-255 sound: "
                 "\"Sound active\")",
                 "strobe-rate.qxf: Hazco Flasher, mode \"Rate\": no safe home value: every value of channel 2 (Rate) "
                 "is a hazard"})
            QVERIFY2(report.contains(QLatin1String(line)), line);
        // What each range does travels with the model.
        QCOMPARE(Rows(HazardLibrary(), QStringLiteral("SELECT c.low || '-' || c.high || ' ' || c.function FROM"
                                                      " capabilities c JOIN fixtures f ON f.id = c.parent_id WHERE"
                                                      " f.model = 'Fog 1000 (2ch)' ORDER BY c.channel, c.low")),
                 QStringLiteral("0-9 off\n10-200 dim\n201-255 shutdown\n0-9 off\n10-239 other\n240-255 shutdown"));
    }

    void idsAreSmallUniqueAndStable()
    {
        // SQLite gives 1 for a comparison that holds, so 16|16|1|1 means 16 models, 16 different
        // ids, the lowest at least 1 and the highest below 48000.
        QCOMPARE(Rows(mDb, QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT id), MIN(id) >= 1, MAX(id) < 48000"
                                          " FROM fixtures")),
                 QStringLiteral("16|16|1|1"));
        const QString again = mDir + QStringLiteral("/again.db");
        FixtureConverter converter;
        QVERIFY(converter.Run({QStringLiteral("--source"), FixtureConverter::QxfDir(), QStringLiteral("--output"),
                               again, QStringLiteral("--version"), QStringLiteral("test 1")}));
        QCOMPARE(converter.exitCode, 0);
        // The dump holds the model ids and their attributes side by side, so a model that got
        // another id in the second run shows up even when its name and channels are the same.
        // Attribute ids only set the order and are not compared.
        const QString dump = QStringLiteral("SELECT f.id, f.manufacturer, f.model, a.name, a.channel, a.fine_chan,"
                                            " a.home, a.virt_i FROM fixtures f JOIN attributes a ON a.parent_id ="
                                            " f.id ORDER BY f.id, a.id");
        QCOMPARE(Rows(again, dump), Rows(mDb, dump));
    }

    // Works by counting: the attributes plus those with a fine channel must equal the highest
    // channel number. Spot 16 - Extended has 9 attributes, 3 of them with a fine channel, which
    // makes 12, and its highest channel is 12. The statement lists the models where the two
    // differ, so an empty result is the good one.
    void everyChannelBelongsToOneAttribute()
    {
        // The footprint the console computes (highest channel or fine
        // channel) is the mode's channel count, and no DMX channel is given
        // twice or left out.
        QCOMPARE(Rows(mDb, QStringLiteral("SELECT f.model FROM fixtures f WHERE"
                                          " (SELECT COUNT(*) FROM attributes a WHERE a.parent_id = f.id)"
                                          " + (SELECT COUNT(*) FROM attributes a WHERE a.parent_id = f.id"
                                          "    AND a.fine_chan > 0)"
                                          " <> (SELECT MAX(MAX(a.channel), MAX(a.fine_chan)) FROM attributes a"
                                          "     WHERE a.parent_id = f.id)")),
                 QString());
    }

    void colourGroupFeaturesAreListed()
    {
        // These four belong to the colour group without being colours to mix, so is_colour is 0.
        // The lists are exact: a feature added to the converter's colour group has to be added
        // here or in the next list.
        QCOMPARE(Rows(mDb, QStringLiteral("SELECT feature from features WHERE group_type == 'colour' AND"
                                          " is_colour = 0 ORDER BY feature")),
                 QStringLiteral("Colour Macros\nColour Wheel\nHue\nSaturation"));
        QCOMPARE(Rows(mDb, QStringLiteral("SELECT feature FROM features WHERE is_colour = 1 ORDER BY feature")),
                 QStringLiteral("Amber\nBlue\nCyan\nGreen\nLime\nMagenta\nRed\nUV\nWhite\nYellow"));
        // Rows are sorted by feature, not by group, so Gobo's group comes first and Shutter's
        // second.
        QCOMPARE(Rows(mDb, QStringLiteral("SELECT group_type FROM features WHERE feature IN ('Gobo', 'Shutter')"
                                          " ORDER BY feature")),
                 QStringLiteral("gobo\nshutter"));
    }

    void versionAndNoticeTravelWithTheLibrary()
    {
        QCOMPARE(Rows(mDb, QStringLiteral("SELECT version FROM version")), QStringLiteral("test 1"));
        // A missing notice.txt would read as empty text, but the two checks below fail on that
        // before it is compared with the notice table. The licence name is not in the input line,
        // which only says Apache-2.0, so it has to come from the converter.
        const QString notice = QString::fromUtf8(ReadFile(mDir + QStringLiteral("/notice.txt")));
        QVERIFY(notice.contains(QStringLiteral("Apache License, Version 2.0")));
        QVERIFY(notice.contains(QStringLiteral("Test definitions: Apache-2.0, the test authors")));
        QCOMPARE(Rows(mDb, QStringLiteral("SELECT text FROM notice")), notice);
    }

    void brokenDefinitionsAreReportedAndLeftOut()
    {
        const QString dir = FixtureConverter::WorkDir(QStringLiteral("broken"));
        QVERIFY(!dir.isEmpty());
        const QString db = dir + QStringLiteral("/fixtures.db");
        FixtureConverter converter;
        // Two --source options are read together, so the broken definitions are converted
        // alongside the good ones and must not disturb them.
        QVERIFY(converter.Run({QStringLiteral("--source"), FixtureConverter::QxfDir(), QStringLiteral("--source"),
                               FixtureConverter::BrokenQxfDir(), QStringLiteral("--output"), db,
                               QStringLiteral("--report"), dir + QStringLiteral("/report.txt")}));
        QVERIFY2(converter.exitCode == 0, qPrintable(converter.errors));
        // The good folder gives 5 definitions and 14 models, as in initTestCase(). The broken one
        // adds 3 definitions, of which only Half-Good.qxf converts, with one model: 8 read, 6
        // converted, 15 models.
        QVERIFY2(converter.output.contains(QStringLiteral("8 definitions read, 6 converted into 15 models")),
                 qPrintable(converter.output));
        QVERIFY(converter.output.contains(QStringLiteral("2 definitions not converted, 2 modes left out")));
        QVERIFY(converter.output.contains(QStringLiteral("not converted: No-Modes.qxf: no modes")));
        QVERIFY(converter.output.contains(QStringLiteral("not converted: Truncated.qxf: not readable XML")));
        // The Gap mode has two channels, so only the numbers 0 and 1 are valid.
        QVERIFY(converter.output.contains(QStringLiteral("mode left out: Half-Good.qxf: Testco Half Good, mode "
                                                         "\"Gap\": channel number 2 is outside 0..1")));

        // The report holds more than the printed text checked above: the reason for the second
        // mode left out, the attributes that were renamed, and each model with its channel count
        // and source file.
        const QString report = QString::fromUtf8(ReadFile(dir + QStringLiteral("/report.txt")));
        QVERIFY(report.contains(QStringLiteral("Half-Good.qxf: Testco Half Good, mode \"Missing Blue\": channel "
                                               "'Blue' is not defined")));
        QVERIFY(report.contains(QStringLiteral("Half-Good.qxf: Testco Half Good, mode \"Gap\":")));
        QVERIFY(report.contains(QStringLiteral("\"White Flash\" -> \"Effect White Flash\"")));
        QVERIFY(report.contains(QStringLiteral("Fogger 900 (1ch): \"Smoke Output\" -> \"Fog\"")));
        QVERIFY(report.contains(QStringLiteral("Testco / Spot 16 - Extended (12ch)  (12 channels, "
                                               "Testco-Spot-16.qxf)")));

        // Of the three broken definitions only the intact mode of Half Good may reach the library.
        QCOMPARE(Rows(db, QStringLiteral("SELECT model FROM fixtures WHERE model LIKE 'Half%' OR model LIKE"
                                         " 'Modeless%' OR model LIKE 'Truncated%'")),
                 QStringLiteral("Half Good - Good (2ch)"));
        // No --version was given, so the converter makes up a version of its own that starts with
        // qxf-.
        QVERIFY(Rows(db, QStringLiteral("SELECT version FROM version")).startsWith(QStringLiteral("qxf-")));
    }

    void aFailedRunLeavesTheLibraryAsItWas()
    {
        const QString dir = FixtureConverter::WorkDir(QStringLiteral("failed"));
        QVERIFY(!dir.isEmpty());
        const QString db = dir + QStringLiteral("/fixtures.db");
        // Stands in for an earlier library. It is not a database, so any attempt to open and
        // update it in place would show as well.
        WriteFile(db, "the library of the last good run");
        FixtureConverter converter;
        // --source also takes a single file. This one has no modes, so nothing is left to convert
        // and the run has to fail, unlike the mixed run above, which ends with exit code 0.
        QVERIFY(converter.Run({QStringLiteral("--source"), FixtureConverter::BrokenQxfDir() +
                                                              QStringLiteral("/No-Modes.qxf"),
                               QStringLiteral("--output"), db}));
        QVERIFY(converter.exitCode != 0);
        QVERIFY(converter.errors.contains(QStringLiteral("no model could be converted")));
        QCOMPARE(ReadFile(db), QByteArray("the library of the last good run"));
        // Apart from the untouched library the folder must be empty, so a failed run may not leave
        // a temporary or half-written file behind.
        QCOMPARE(QDir(dir).entryList(QDir::Files), QStringList{QStringLiteral("fixtures.db")});
    }

    void makesAndModelsAreUnique()
    {
        // One make spelt two ways and one model given three times: one
        // spelling (the most used), and the repeated names numbered.
        const QString dir = FixtureConverter::WorkDir(QStringLiteral("twins"));
        QVERIFY(!dir.isEmpty());
        WriteFile(dir + QStringLiteral("/a.qxf"), Definition("Testco", "Twin"));
        // Testco is used twice and TESTCO once, so all three models end up under Testco. Only then
        // do their names clash, which is why this one becomes [2].
        WriteFile(dir + QStringLiteral("/b.qxf"), Definition("TESTCO", "Twin"));
        WriteFile(dir + QStringLiteral("/c.qxf"), Definition("Testco", "Twin"));
        const QString db = dir + QStringLiteral("/fixtures.db");
        FixtureConverter converter;
        QVERIFY(converter.Run({QStringLiteral("--source"), dir, QStringLiteral("--output"), db}));
        QCOMPARE(converter.exitCode, 0);
        // The Generic models are not from these files and are filtered out. The source column
        // shows which file each name came from: a.qxf keeps the plain name, and b.qxf and c.qxf
        // are numbered from 2 in file order.
        QCOMPARE(Rows(db, QStringLiteral("SELECT manufacturer, model, source FROM fixtures WHERE manufacturer <>"
                                         " 'Generic' ORDER BY id")),
                 QStringLiteral("Testco|Twin (1ch)|a.qxf\nTestco|Twin (1ch) [2]|b.qxf\nTestco|Twin (1ch) [3]|c.qxf"));
    }
};

TESSRA_TEST_MAIN(FixtureConverterTest)
#include "tst_fixtureconverter.moc"
