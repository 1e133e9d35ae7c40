/*
 * Checks the full generated library in two ways: plain SQL on the database file picks out models
 * and value ranges, and the library's own calls then answer for them. initTestCase skips the run
 * when the database does not exist, and otherwise starts the library and reads the list of makes.
 * Some tests sweep many models for general rules, such as footprints that match the channels or
 * home values outside hazardous ranges, while others compare a few named models exactly. Minimum
 * counts guard the sweeps, so that an empty query result cannot pass as success.
 */
#include "FixtureLibrary.h"
#include "LibraryAnswers.h"
#include "TestMain.h"

#include <QFileInfo>
#include <QHash>
#include <QPair>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>

// The library the build generated beside the console program from the whole
// set of installed fixture definitions, served by the console's own library
// thread as at start-up.
class GeneratedLibraryTest : public QObject
{
    Q_OBJECT

private:
    // Filled at the end of initTestCase, once the library can answer, and only read after that.
    QStringList mMakes;

    // One row of the capabilities table. Both ends belong to the range and are compared with the
    // value of the coarse channel; function is matched against the hazard words, and text serves
    // only for the failure message.
    struct Range
    {
        int low;
        int high;
        QString function;
        QString text;
    };

    // What each range of every model's channels does, by (id, channel).
    static QHash<QPair<int, int>, QList<Range>> Ranges()
    {
        QHash<QPair<int, int>, QList<Range>> ranges;
        {
            // The inner block ends the lives of the query and the database handle before
            // removeDatabase is called; Qt warns that the connection is still in use if either one
            // is left.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("ranges"));
            db.setDatabaseName(QStringLiteral(FIXTURE_LIBRARY));
            // Read-only access cannot change the file the library is serving, nor create an empty
            // one where it is absent.
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            // If opening fails the result stays empty, which the caller notices by its minimum
            // number of ranges.
            if (db.open()) {
                QSqlQuery query(db);
                query.exec(QStringLiteral("SELECT parent_id, channel, low, high, function, text FROM capabilities"));
                // The values are taken by position, so the order of columns in the SELECT has to
                // match: the first two make the key, the other four fill a Range in the order of
                // its fields.
                while (query.next())
                    ranges[qMakePair(query.value(0).toInt(), query.value(1).toInt())].append(
                        {query.value(2).toInt(), query.value(3).toInt(), query.value(4).toString(),
                         query.value(5).toString()});
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("ranges"));
        return ranges;
    }

    // Ids of the models a plain query picks out; the checks themselves go
    // through the console's library.
    static QList<int> Ids(const QString& statement)
    {
        QList<int> ids;
        {
            // Scoped like the connection in Ranges, for the same reason. It is removed at the end
            // of each call, so the next call can use the name again.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("pick"));
            db.setDatabaseName(QStringLiteral(FIXTURE_LIBRARY));
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            // A failed open or a faulty statement gives an empty list and no error, so a new
            // caller should also require a minimum number of ids.
            if (db.open()) {
                QSqlQuery query(db);
                query.exec(statement);
                while (query.next())
                    ids << query.value(0).toInt();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("pick"));
        return ids;
    }

private slots:
    void initTestCase()
    {
        if (!QFileInfo::exists(QStringLiteral(FIXTURE_LIBRARY)))
            QSKIP("fixtures.db was not generated (no fixture definitions installed; tools/setup.sh installs them)");
        FixtureLibrary::SetProgramFolder(QFileInfo(QStringLiteral(FIXTURE_LIBRARY)).path());
        FixtureLibrary::StartUp();
        // A blocking request queues behind the initialisations.
        FixtureLibrary::GetFootprint(0);
        QVERIFY(!gFixtureDbMissing);
        QVERIFY(!FixtureLibrary::GetVersion().isEmpty());
        QVERIFY(FixtureLibrary::GetVersion() != QStringLiteral("undefined"));
        // Asked for only after the blocking request above, when the initialisations are done.
        mMakes = LibraryAnswers::Vendors();
    }

    void cleanupTestCase()
    {
        // Qt Test calls this even after initTestCase has skipped, and then the thread was never
        // started.
        if (gDbThread.isRunning())
            FixtureLibrary::StopThread();
    }

    void makesAreListedOnce()
    {
        QVERIFY2(mMakes.size() > 50, qPrintable(mMakes.join(QLatin1Char(','))));
        QSet<QString> seen;
        for (const QString& make : mMakes) {
            QVERIFY(!make.trimmed().isEmpty());
            // Compared in lower case, so two spellings of one make that differ only in case count
            // as a duplicate.
            QVERIFY2(!seen.contains(make.toLower()), qPrintable(make));
            seen.insert(make.toLower());
        }
    }

    void everyModelHasAnIdAndAFootprint()
    {
        QSet<int> ids;
        int models = 0;
        for (const QString& make : qAsConst(mMakes)) {
            const QStringList names = LibraryAnswers::Models(make);
            QVERIFY2(!names.isEmpty(), qPrintable(make));
            for (const QString& model : names) {
                const int id = FixtureLibrary::GetId(make, model);
                QVERIFY2(id > 0 && id < 48000, qPrintable(make + QLatin1Char('/') + model));
                // Each listed name has to lead to its own id; if two shared one, one of the models
                // could not be reached by name.
                QVERIFY2(!ids.contains(id), qPrintable(make + QLatin1Char('/') + model));
                ids.insert(id);
                ++models;
            }
        }
        QVERIFY(models > 1000);
        // Footprints of a spread of models, compared with their attributes.
        int checked = 0;
        // Takes the ids divisible by 25 to keep the number of library requests down; more than 40
        // of them must exist for the sample to count.
        for (int id : Ids(QStringLiteral("SELECT id FROM fixtures WHERE id % 25 = 0"))) {
            const QList<T_Attribute> attributes = LibraryAnswers::Attributes(id);
            // Starting from 0 makes the -1 of a missing fine channel harmless. Pan on 1 and 2 with
            // tilt on 3 and 4 gives 4, which has to be the footprint.
            int highest = 0;
            for (const T_Attribute& attribute : attributes)
                highest = qMax(highest, qMax(int(attribute.channel), int(attribute.fine_chan)));
            const int footprint = FixtureLibrary::GetFootprint(id);
            // A DMX universe has 512 channels, so no single fixture can take more.
            QVERIFY2(footprint > 0 && footprint <= 512, qPrintable(QString::number(id)));
            QCOMPARE(footprint, highest);
            ++checked;
        }
        QVERIFY(checked > 40);
    }

    void movingHeadsHavePanAndTiltWithFineChannels()
    {
        // The query asks only for a pan with a fine channel. That a tilt exists as well is left
        // for the loop to prove through the library.
        const QList<int> ids = Ids(QStringLiteral(
            "SELECT f.id FROM fixtures f WHERE f.type = 'Moving Head' AND EXISTS (SELECT 1 FROM attributes a"
            " WHERE a.parent_id = f.id AND a.name = 'Pan' AND a.fine_chan > 0) ORDER BY f.id"));
        QVERIFY2(ids.size() > 100, qPrintable(QString::number(ids.size())));
        for (int id : ids) {
            const QList<T_Attribute> attributes = LibraryAnswers::Attributes(id);
            const int footprint = FixtureLibrary::GetFootprint(id);
            const T_Attribute pan = LibraryAnswers::Named(attributes, QStringLiteral("Pan"));
            const T_Attribute tilt = LibraryAnswers::Named(attributes, QStringLiteral("Tilt"));
            QVERIFY(pan.fine_chan > 0 && pan.fine_chan <= footprint && pan.fine_chan != pan.channel);
            QVERIFY2(tilt.channel > 0 && tilt.channel <= footprint, qPrintable(QString::number(id)));
            // A tilt may be coarse only, marked by -1. If it has a fine channel, that must lie
            // inside the footprint and differ from the coarse one.
            if (tilt.fine_chan != -1)
                QVERIFY(tilt.fine_chan > 0 && tilt.fine_chan <= footprint && tilt.fine_chan != tilt.channel);
        }
    }

    void rgbParsHaveTheirColours()
    {
        // Picks fixtures with just three attributes, Red, Green and Blue, and so without any
        // intensity channel; that is why each colour must carry the virtual intensity flag below.
        const QList<int> ids = Ids(QStringLiteral(
            "SELECT f.id FROM fixtures f WHERE f.type = 'Color Changer' AND (SELECT COUNT(*) FROM attributes a"
            " WHERE a.parent_id = f.id) = 3 AND (SELECT group_concat(a.name) FROM attributes a WHERE a.parent_id ="
            " f.id) = 'Red,Green,Blue' ORDER BY f.id"));
        QVERIFY2(ids.size() > 50, qPrintable(QString::number(ids.size())));
        for (int id : ids) {
            const QList<T_Attribute> attributes = LibraryAnswers::Attributes(id);
            QCOMPARE(FixtureLibrary::GetFootprint(id), 3);
            for (int i = 0; i < 3; ++i) {
                QCOMPARE(attributes.at(i).name, FixtureLibrary::ColourNames().at(i));
                // The list index counts from 0 and channels from 1, so Red at index 0 is on
                // channel 1 and Blue at index 2 on channel 3.
                QCOMPARE(attributes.at(i).channel, quint16(i + 1));
                QVERIFY(attributes.at(i).virt_i);
            }
        }
    }

    void handCheckedModels_data()
    {
        // Checked by hand against the definitions: each row one model and the
        // channels that matter, as name:channel=home, v for virtual
        // intensity, <maxval where the level stops.
        QTest::addColumn<QString>("make");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QList<int>>("channels");
        QTest::addColumn<QString>("attributes");
        QTest::newRow("dimmer 0-128, strobe 129-255 on one channel")
            << "Stairville" << "All FX Bar (8ch)" << QList<int>{1, 2} << "Intensity:1=0<128; Automatic show for beam LEDs:2=0";
        QTest::newRow("shutter and strobe channel beside the master dimmer")
            << "Cameo" << "Pixbar 600 PRO (38ch)" << QList<int>{1, 2} << "Intensity:1=0; Strobe Advanced:2=0";
        QTest::newRow("hazer: output up to 220, fan off at home, never its shutdown at 245-255")
            << "Martin" << "JEM ZR24/7 - Default (2ch)" << QList<int>{1, 2} << "Intensity:1=0<220; Fan speed:2=0";
        QTest::newRow("program selector at no effect, not program 8 at 255")
            << "Coemar" << "Stage Lite LED - Global (12ch)" << QList<int>{1, 10}
            << "Intensity:1=0; Automated Functions and Fade Speed:10=0";
        QTest::newRow("colours without a dimmer follow the level")
            << "Generic" << "Generic RGB - RGB (3ch)" << QList<int>{1, 2, 3} << "Red:1=0v; Green:2=0v; Blue:3=0v";
        QTest::newRow("colours beside a dimmer do not")
            << "Generic" << "Generic RGB - Dimmer RGB (4ch)" << QList<int>{1, 2, 3, 4}
            << "Intensity:1=0; Red:2=0; Green:3=0; Blue:4=0";
        // Channel 3 holds the one real intensity. The other dimmers rest at 255 and carry the v
        // mark, so they follow the level instead of counting as further intensities.
        QTest::newRow("one intensity, the other heads' dimmers follow it")
            << "American DJ" << "Event Bar LED (12ch)" << QList<int>{3, 6, 9, 12}
            << "Intensity:3=0; Dimmer 2:6=255v; Dimmer 3:9=255v; Dimmer 4:12=255v";
        QTest::newRow("our own dimmer") << "Generic" << "Dimmer (1ch)" << QList<int>{1} << "Intensity:1=0";
        // Only channel 1 is listed, because the fine channel belongs to the same attribute and has
        // no entry of its own.
        QTest::newRow("our own 16-bit dimmer")
            << "Generic" << "Dimmer - 16 bit (2ch)" << QList<int>{1} << "Intensity:1=0";
    }

    void handCheckedModels()
    {
        QFETCH(QString, make);
        QFETCH(QString, model);
        QFETCH(QList<int>, channels);
        QFETCH(QString, attributes);
        const int id = FixtureLibrary::GetId(make, model);
        QVERIFY2(id > 0, qPrintable(make + QLatin1Char('/') + model));
        QStringList shown;
        for (const T_Attribute& attribute : LibraryAnswers::Attributes(id)) {
            // Channels the row does not name are passed over. Only the coarse channel is compared,
            // so a fine channel in the list would match nothing.
            if (!channels.contains(attribute.channel))
                continue;
            // Builds the notation used in the rows. Intensity on channel 1 with home 0, no virtual
            // intensity and maxval 220 becomes "Intensity:1=0<220"; a maxval of -1 adds nothing.
            shown << QStringLiteral("%1:%2=%3%4%5")
                         .arg(attribute.name)
                         .arg(attribute.channel)
                         .arg(attribute.home)
                         .arg(attribute.virt_i ? QStringLiteral("v") : QString())
                         .arg(attribute.maxval == -1 ? QString() : QLatin1Char('<') + QString::number(attribute.maxval));
        }
        // One comparison covers names, values and order; a channel that is absent makes the text
        // shorter and fails too.
        QCOMPARE(shown.join(QStringLiteral("; ")), attributes);
        // Either spelling is enough, as definitions may use the American or the British one.
        QVERIFY(FixtureLibrary::IsColourGroupFeature(QStringLiteral("Color Wheel")) ||
                FixtureLibrary::IsColourGroupFeature(QStringLiteral("Colour Wheel")));
    }

    void genericDimmersKeepTheirIds()
    {
        // Ours, at fixed ids, so that a dimmer pack patches one circuit per
        // console channel on any build of the library.
        QCOMPARE(FixtureLibrary::GetId(QStringLiteral("Generic"), QStringLiteral("Dimmer (1ch)")), 47900);
        QCOMPARE(FixtureLibrary::GetFootprint(47900), 1);
        QCOMPARE(FixtureLibrary::GetId(QStringLiteral("Generic"), QStringLiteral("Dimmer - 16 bit (2ch)")), 47901);
        QCOMPARE(FixtureLibrary::GetFootprint(47901), 2);
        // value(0) gives a default attribute if the list is empty, where at(0) would be out of
        // range.
        QCOMPARE(LibraryAnswers::Attributes(47901).value(0).fine_chan, qint16(2));
    }

    void levelAndHomeValuesStayOffHazards()
    {
        // Every model: at most one "Intensity"; what follows the level lands,
        // at full, in no strobe, program, sound, reset, lamp-off or shutdown
        // range; nor does any home value. A channel described by one range
        // over all its values names what it controls and rests at 0.
        const QSet<QString> hazards{QStringLiteral("strobe"), QStringLiteral("program"), QStringLiteral("sound"),
                                    QStringLiteral("reset"),  QStringLiteral("lamp off"), QStringLiteral("shutdown")};
        QHash<QPair<int, int>, QList<Range>> ranges = Ranges();
        QVERIFY(ranges.size() > 10000);
        const QList<int> ids = Ids(QStringLiteral("SELECT id FROM fixtures ORDER BY id"));
        QVERIFY(ids.size() > 3000);
        // Faults are collected over the whole library, so one run shows up to 20 of them instead
        // of stopping at the first.
        QStringList faults;
        for (int id : ids) {
            int intensities = 0;
            for (const T_Attribute& attribute : LibraryAnswers::Attributes(id)) {
                // A channel without described ranges gives an empty list, and then there is
                // nothing to check it against.
                const QList<Range> channelRanges = ranges.value(qMakePair(id, int(attribute.channel)));
                const bool wide = attribute.fine_chan != -1;
                // Tests one value against every range of the channel. For a 16-bit attribute the
                // high byte decides, as ranges describe the coarse channel: 32832 >> 8 is 128,
                // which lies in a range from 100 to 150.
                auto check = [&](int value, const char* what) {
                    const int coarse = wide ? value >> 8 : value;
                    // With a single range of 0 to 255 marked strobe, a value of 0 is accepted as
                    // rest, while 10 is still a fault. Where a channel has several ranges, 0 gets
                    // no such exception.
                    const bool namesTheChannel =
                        channelRanges.size() == 1 && channelRanges.at(0).low == 0 && channelRanges.at(0).high == 255;
                    for (const Range& range : channelRanges) {
                        if (coarse >= range.low && coarse <= range.high && hazards.contains(range.function) &&
                            !(namesTheChannel && coarse == 0))
                            faults << QStringLiteral("%1 %2 %3 %4: %5").arg(id).arg(attribute.name, what).arg(coarse).arg(range.text);
                    }
                };
                if (FixtureLibrary::IsIntensityName(attribute.name)) {
                    // The comparison adds 1 or 0. Only the name "Intensity" itself is counted, in
                    // any case, while every name IsIntensityName accepts is tested at full.
                    intensities += attribute.name.compare(QLatin1String("Intensity"), Qt::CaseInsensitive) == 0;
                    // Full is the limit where there is one, so 220 is tested and a shutdown range
                    // from 245 is not reached. Without a limit it is 255, or 65535 for a 16-bit
                    // attribute, whose limit has to be on the 16-bit scale as well because check
                    // shifts it.
                    check(attribute.maxval != -1 ? attribute.maxval : (wide ? 0xFFFF : 0xFF), "at full");
                } else {
                    check(attribute.home, "at home");
                }
            }
            if (intensities > 1)
                faults << QStringLiteral("%1: %2 intensities").arg(id).arg(intensities);
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 20).join(QLatin1Char('\n'))));
    }
};

// As the class is defined in this source file, its moc output is included after it.
TESSRA_TEST_MAIN(GeneratedLibraryTest)
#include "tst_generatedlibrary.moc"
