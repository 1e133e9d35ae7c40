#include "FixtureLibrary.h"
#include "LibraryAnswers.h"
#include "TestMain.h"

#include <QFileInfo>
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
    QStringList mMakes;

    // Ids of the models a plain query picks out; the checks themselves go
    // through the console's library.
    static QList<int> Ids(const QString& statement)
    {
        QList<int> ids;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("pick"));
            db.setDatabaseName(QStringLiteral(FIXTURE_LIBRARY));
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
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
        mMakes = LibraryAnswers::Vendors();
    }

    void cleanupTestCase()
    {
        if (gDbThread.isRunning())
            FixtureLibrary::StopThread();
    }

    void makesAreListedOnce()
    {
        QVERIFY2(mMakes.size() > 50, qPrintable(mMakes.join(QLatin1Char(','))));
        QSet<QString> seen;
        for (const QString& make : mMakes) {
            QVERIFY(!make.trimmed().isEmpty());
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
                QVERIFY2(!ids.contains(id), qPrintable(make + QLatin1Char('/') + model));
                ids.insert(id);
                ++models;
            }
        }
        QVERIFY(models > 1000);
        // Footprints of a spread of models, compared with their attributes.
        int checked = 0;
        for (int id : Ids(QStringLiteral("SELECT id FROM fixtures WHERE id % 25 = 0"))) {
            const QList<T_Attribute> attributes = LibraryAnswers::Attributes(id);
            int highest = 0;
            for (const T_Attribute& attribute : attributes)
                highest = qMax(highest, qMax(int(attribute.channel), int(attribute.fine_chan)));
            const int footprint = FixtureLibrary::GetFootprint(id);
            QVERIFY2(footprint > 0 && footprint <= 512, qPrintable(QString::number(id)));
            QCOMPARE(footprint, highest);
            ++checked;
        }
        QVERIFY(checked > 40);
    }

    void movingHeadsHavePanAndTiltWithFineChannels()
    {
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
            if (tilt.fine_chan != -1)
                QVERIFY(tilt.fine_chan > 0 && tilt.fine_chan <= footprint && tilt.fine_chan != tilt.channel);
        }
    }

    void rgbParsHaveTheirColours()
    {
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
                QCOMPARE(attributes.at(i).channel, quint16(i + 1));
                QVERIFY(attributes.at(i).virt_i);
            }
        }
    }

    void virtualIntensityFollowsTheCustomFixtureRule()
    {
        // Over a spread of the library: a colour attribute follows the level
        // exactly when its fixture has no intensity attribute.
        const QList<int> ids = Ids(QStringLiteral("SELECT id FROM fixtures WHERE id % 10 = 0"));
        QVERIFY(!ids.isEmpty());
        for (int id : ids) {
            bool hasIntensity = false;
            const QList<T_Attribute> attributes = LibraryAnswers::Attributes(id);
            for (const T_Attribute& attribute : attributes)
                hasIntensity = hasIntensity || FixtureLibrary::IsIntensityName(attribute.name);
            for (const T_Attribute& attribute : attributes) {
                const bool colour = FixtureLibrary::IsColourName(attribute.name);
                QVERIFY2(attribute.virt_i == (colour && !hasIntensity), qPrintable(attribute.name));
            }
        }
        QVERIFY(FixtureLibrary::IsColourGroupFeature(QStringLiteral("Color Wheel")) ||
                FixtureLibrary::IsColourGroupFeature(QStringLiteral("Colour Wheel")));
    }
};

TESSRA_TEST_MAIN(GeneratedLibraryTest)
#include "tst_generatedlibrary.moc"
