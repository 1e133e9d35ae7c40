/*
 * Converts the tests' definitions into a fresh database, starts the library on it and compares the
 * library's answers with values known from those definitions. initTestCase has to succeed first,
 * since the tests after it read the database it makes. A typical test turns a make and model into
 * an id, fetches the footprint or attributes for that id and checks them. The library is used
 * through static calls, so its thread and folder are shared by the whole run and stopped once at
 * the end.
 */
#include "FixtureConverter.h"
#include "FixtureLibrary.h"
#include "LibraryAnswers.h"
#include "TestMain.h"

// The library the converter makes from the tests' own definitions, found
// beside the program and served by the console's own library thread.
class FixtureLibraryDataTest : public QObject
{
    Q_OBJECT

private:
    // Set once in initTestCase; the converter writes fixtures.db here and the library is then
    // pointed at the same folder.
    QString mFolder;

    // The id is passed on unchecked, so a misspelt model shows up only in the attribute checks of
    // the calling test.
    static int Id(const QString& model) { return FixtureLibrary::GetId(QStringLiteral("Testco"), model); }

private slots:
    void initTestCase()
    {
        mFolder = FixtureConverter::WorkDir(QStringLiteral("program"));
        QVERIFY(!mFolder.isEmpty());
        FixtureConverter converter;
        QVERIFY(converter.Run({QStringLiteral("--source"), FixtureConverter::QxfDir(), QStringLiteral("--output"),
                               mFolder + QStringLiteral("/fixtures.db"), QStringLiteral("--version"),
                               QStringLiteral("test 2")}));
        // Checked apart from the result of Run, so that a failure prints the converter's own error
        // text.
        QVERIFY2(converter.exitCode == 0, qPrintable(converter.errors));

        // The folder has to be known before the library starts, because the start-up work opens
        // the database.
        FixtureLibrary::SetProgramFolder(mFolder);
        FixtureLibrary::StartUp();
        // A blocking request queues behind the initialisations.
        FixtureLibrary::GetFootprint(0);
        // Getting back the text given on the command line shows that the library reads the
        // database just made.
        QCOMPARE(FixtureLibrary::GetVersion(), QStringLiteral("test 2"));
        QVERIFY(!gFixtureDbMissing);
    }

    void cleanupTestCase() { FixtureLibrary::StopThread(); }

    void makesAndModels()
    {
        // Our own generic dimmers come with every library.
        QCOMPARE(LibraryAnswers::Vendors(), (QStringList{QStringLiteral("Generic"), QStringLiteral("Testco")}));
        // The order counts as well as the names. The channel count is part of a model's name: the
        // two Fogger 900 entries differ in nothing else.
        QCOMPARE(LibraryAnswers::Models(QStringLiteral("Testco")),
                 (QStringList{"Fogger 900 (1ch)", "Fogger 900 (2ch)", "Joe's Dimmer (1ch)", "Joe's Dimmer - 16 bit (2ch)", "Pixel Bar 4 - 2 Zone RGBW (8ch)",
                              "Pixel Bar 4 - Pixel (13ch)", "Pixel Bar 4 - Pixel Dimmers (16ch)",
                              "Pixel Bar 4 - Pixel Master (17ch)", "Pixel Bar 4 - Single (3ch)", "RGB Par 7 (3ch)",
                              "RGB Par 7 - HSV (3ch)", "RGB Par 7 - Studio (7ch)", "Spot 16 - Basic (6ch)", "Spot 16 - Extended (12ch)"}));
        QCOMPARE(LibraryAnswers::Search(QStringLiteral("spot")),
                 (QStringList{"Testco ::: Spot 16 - Basic (6ch)", "Testco ::: Spot 16 - Extended (12ch)"}));
    }

    void footprints_data()
    {
        QTest::addColumn<QString>("make");
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("footprint");
        // The apostrophe checks that a name with a quote character in it can still be looked up.
        QTest::newRow("dimmer, quoted name") << "Testco" << "Joe's Dimmer (1ch)" << 1;
        QTest::newRow("16-bit dimmer, make in other case") << "TESTCO" << "Joe's Dimmer - 16 bit (2ch)" << 2;
        QTest::newRow("bar") << "Testco" << "Pixel Bar 4 - Pixel Master (17ch)" << 17;
        QTest::newRow("par") << "Testco" << "RGB Par 7 - Studio (7ch)" << 7;
        QTest::newRow("moving head, fine channels last") << "Testco" << "Spot 16 - Extended (12ch)" << 12;
    }

    void footprints()
    {
        QFETCH(QString, make);
        QFETCH(QString, model);
        QFETCH(int, footprint);
        const int id = FixtureLibrary::GetId(make, model);
        // Tested before the footprint, so that a failed lookup is reported as such and not as a
        // wrong channel count.
        QVERIFY(id > 0 && id < 48000);
        QCOMPARE(FixtureLibrary::GetFootprint(id), footprint);
    }

    void movingHeadHasPanAndTiltWithFineChannels()
    {
        const QList<T_Attribute> attributes = LibraryAnswers::Attributes(Id(QStringLiteral("Spot 16 - Extended (12ch)")));
        const T_Attribute pan = LibraryAnswers::Named(attributes, QStringLiteral("Pan"));
        const T_Attribute tilt = LibraryAnswers::Named(attributes, QStringLiteral("Tilt"));
        const T_Attribute intensity = LibraryAnswers::Named(attributes, QStringLiteral("Intensity"));
        QCOMPARE(pan.channel, quint16(1));
        QCOMPARE(pan.fine_chan, qint16(2));
        // Home covers both channels as one 16-bit value: coarse 128 and fine 64 give 128 * 256 +
        // 64 = 32832.
        QCOMPARE(pan.home, quint16(128 * 256 + 64));
        QCOMPARE(pan.value, pan.home);
        QCOMPARE(tilt.channel, quint16(3));
        QCOMPARE(tilt.fine_chan, qint16(4));
        QCOMPARE(intensity.channel, quint16(7));
        QCOMPARE(intensity.fine_chan, qint16(8));
        QVERIFY(FixtureLibrary::IsIntensityName(intensity.name));
        for (const T_Attribute& attribute : attributes) {
            QVERIFY(attribute.isSnap);
            QCOMPARE(attribute.minval, -1);
            // With -1 there is no upper limit, and the attribute may use its full range.
            QCOMPARE(attribute.maxval, -1);
            QVERIFY2(!FixtureLibrary::IsColourName(attribute.name), qPrintable(attribute.name));
        }
        // The shutter starts open, the colour wheel counts as a colour feature.
        QCOMPARE(LibraryAnswers::Named(attributes, QStringLiteral("Shutter")).home, quint16(32));
        QVERIFY(FixtureLibrary::IsColourGroupFeature(QStringLiteral("Colour Wheel")));
        QVERIFY(!FixtureLibrary::IsColourGroupFeature(QStringLiteral("Gobo")));
        // An unused last channel is still listed, so the highest channel among the attributes
        // agrees with the footprint of 12.
        QCOMPARE(LibraryAnswers::Named(attributes, QStringLiteral("UNUSED")).channel, quint16(12));
    }

    void fogMachineFollowsTheLevel()
    {
        const QList<T_Attribute> attributes = LibraryAnswers::Attributes(Id(QStringLiteral("Fogger 900 (1ch)")));
        QCOMPARE(attributes.size(), 1);
        QVERIFY(FixtureLibrary::IsIntensityName(attributes.at(0).name));
    }

    void rgbParHasTheColours_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("virtualIntensity");
        QTest::newRow("colours alone follow the level") << "RGB Par 7 (3ch)" << true;
        QTest::newRow("with a dimmer") << "RGB Par 7 - Studio (7ch)" << false;
    }

    void rgbParHasTheColours()
    {
        QFETCH(QString, model);
        QFETCH(bool, virtualIntensity);
        const QList<T_Attribute> attributes = LibraryAnswers::Attributes(Id(model));
        QStringList colours;
        for (const T_Attribute& attribute : attributes) {
            if (FixtureLibrary::IsColourName(attribute.name)) {
                colours << attribute.name;
                QCOMPARE(attribute.virt_i, virtualIntensity);
            }
        }
        // Exactly the first three colour names, in that order; an extra colour among the seven
        // Studio channels would fail here.
        QCOMPARE(colours, FixtureLibrary::ColourNames().mid(0, 3));
    }

    void barHasColourCellsPerHead()
    {
        const QList<T_Attribute> attributes =
            LibraryAnswers::Attributes(Id(QStringLiteral("Pixel Bar 4 - Pixel (13ch)")));
        QCOMPARE(attributes.size(), 13);
        QCOMPARE(attributes.at(0).name, QStringLiteral("Intensity"));
        for (int head = 0; head < 4; ++head) {
            for (int colour = 0; colour < 3; ++colour) {
                // Index 0 is the intensity, then come three cells per head. Head 2 with colour 1
                // is index 1 + 6 + 1 = 8, on channel 2 + 6 + 1 = 9, and its name ends in 3 because
                // heads are numbered from 1.
                const T_Attribute& cell = attributes.at(1 + 3 * head + colour);
                QCOMPARE(cell.name, QStringLiteral("%1 %2").arg(FixtureLibrary::ColourNames().at(colour)).arg(head + 1));
                QCOMPARE(cell.channel, quint16(2 + 3 * head + colour));
                QCOMPARE(cell.home, quint16(255));
                QVERIFY(!cell.virt_i);
            }
        }
    }
};

// The class is defined in a source file, so its moc output has to be included below it.
TESSRA_TEST_MAIN(FixtureLibraryDataTest)
#include "tst_fixturelibrarydata.moc"
