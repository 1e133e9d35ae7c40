#include "ColourPickDlg.h"
#include "EngineRig.h"
#include "GuiNavigator.h"
#include "GuiTestFrame.h"
#include "MainFrame.h"
#include "Paths.h"
#include "TestMain.h"

#include <QDir>
#include <QFrame>
#include <QSettings>
#include <QTemporaryFile>

// The recent colours of the colour picker page in the show file: the group
// "RecentColours" as a show is loaded, and a round trip through the window's
// save and load.
class RecentColoursTest : public QObject
{
    Q_OBJECT

    // The Home page as far as the show file goes: it reads its rig view
    // right after the recent colours.
    class RigViewProbe : public VexaDlgBase
    {
    public:
        explicit RigViewProbe(QWidget* parent)
            : VexaDlgBase(eHomePage, parent)
        {
        }
        void LoadShowSettings(QSettings& settings) override
        {
            ++Loads;
            Zoom = settings.value(QStringLiteral("RigView/Zoom"), -1).toInt();
        }
        int Loads = 0;
        int Zoom = -1;
    };

    QScopedPointer<EngineRig> mRig;
    QStringList mBoxes; // "title|text" of every message box
    TestFrame* mPages = nullptr;
    MainFrame* mWindow = nullptr;

    static ColourPickDlg* Picker() { return qobject_cast<ColourPickDlg*>(gGuiNavigator.GetPage(eColourPickPage)); }
    static RigViewProbe* Home() { return static_cast<RigViewProbe*>(gGuiNavigator.GetPage(eHomePage)); }

    static QList<QColor> Colours(int n)
    {
        QList<QColor> colours;
        for (int i = 0; i < n; ++i)
            colours << QColor::fromHsv((i * 37) % 360, 60 + i * 3, 255);
        return colours;
    }

    static QString SwatchStyle(int i)
    {
        return Picker()->findChild<QFrame*>(QStringLiteral("swatch%1").arg(i))->styleSheet();
    }

private slots:
    void initTestCase()
    {
        RegisterSharedMetaTypes();
        InitGuiResources();
        QVERIFY(EngineRig::Start());
        mRig.reset(new EngineRig);
        gGuiNavigator.RegisterPage(eHomePage, [](QWidget* parent) { return new RigViewProbe(parent); });
        gGuiNavigator.RegisterPage(eColourPickPage, [](QWidget* parent) { return new ColourPickDlg(parent); });
        mPages = StartPages();
        gGuiNavigator.SetMessageResponder([this](int, const QString& title, const QString& text) {
            mBoxes << title + QLatin1Char('|') + text;
            return int(eMsgCancel);
        });
        mWindow = new MainFrame;
        QVERIFY(QDir().mkpath(ShowsPath()));
    }

    void cleanupTestCase()
    {
        gGuiNavigator.SetMessageResponder(nullptr);
        delete mWindow;
        StopPages(mPages);
        mRig.reset();
        EngineRig::Stop();
    }

    void init()
    {
        mRig->Reset();
        Picker()->SetRecentColours(Colours(3));
        Home()->Loads = 0;
        mBoxes.clear();
    }

    void cleanup() { QCOMPARE(mBoxes, QStringList()); }

    // The group as a show file holds it: keys from "Colour1" on, ending at
    // a missing key or opaque black; no more than ten are kept.
    void group_data()
    {
        QTest::addColumn<QVariantList>("values"); // key n+1; an invalid value leaves the key out
        QTest::addColumn<QList<QColor>>("expected");
        const QList<QColor> c = Colours(12);
        QTest::newRow("keys 1, 2 and 4") << QVariantList{c[0], c[1], QVariant(), c[3]} << QList<QColor>{c[0], c[1]};
        QTest::newRow("black at 3") << QVariantList{c[0], c[1], QColor(Qt::black), c[3]} << QList<QColor>{c[0], c[1]};
        QTest::newRow("see-through black goes on")
            << QVariantList{c[0], QColor(0, 0, 0, 0), c[2]} << QList<QColor>{c[0], QColor(0, 0, 0, 0), c[2]};
        QTest::newRow("colour names") << QVariantList{"#ff0000", "blue"} << QList<QColor>{Qt::red, Qt::blue};
        QTest::newRow("no colour is passed over") << QVariantList{c[0], "no colour", c[2]} << QList<QColor>{c[0], c[2]};
        QVariantList sixty;
        for (int i = 0; i < 60; ++i)
            sixty << c[i % 12];
        QTest::newRow("60 keys") << sixty << c.mid(0, 10);
        QTest::newRow("empty group") << QVariantList{} << QList<QColor>{};
    }

    void group()
    {
        QFETCH(QVariantList, values);
        QFETCH(QList<QColor>, expected);
        QTemporaryFile file(QDir::tempPath() + QStringLiteral("/recent-XXXXXX.kvt"));
        QVERIFY(file.open());
        QSettings show(file.fileName(), QSettings::IniFormat);
        show.setValue(QStringLiteral("RigView/Zoom"), 3);
        for (int i = 0; i < values.size(); ++i) {
            if (values.at(i).isValid())
                show.setValue(QStringLiteral("RecentColours/Colour%1").arg(i + 1), values.at(i));
        }
        show.sync();
        QSettings reread(file.fileName(), QSettings::IniFormat);
        gGuiNavigator.LoadGuiSettings(reread);
        QCOMPARE(Picker()->RecentColours(), expected);
        QCOMPARE(Home()->Loads, 1);
        QCOMPARE(Home()->Zoom, 3);
    }

    // A show without the group: no recent colours, no coloured swatch, and
    // the rig view is read all the same.
    void noGroup()
    {
        QTemporaryFile file(QDir::tempPath() + QStringLiteral("/recent-XXXXXX.kvt"));
        QVERIFY(file.open());
        {
            QSettings show(file.fileName(), QSettings::IniFormat);
            show.setValue(QStringLiteral("RigView/Zoom"), 2);
        }
        QVERIFY(!SwatchStyle(0).isEmpty());
        QSettings show(file.fileName(), QSettings::IniFormat);
        gGuiNavigator.LoadGuiSettings(show);
        QVERIFY(Picker()->RecentColours().isEmpty());
        for (int i = 0; i < ColourPickDlg::cSwatches; ++i)
            QVERIFY(SwatchStyle(i).isEmpty());
        QCOMPARE(Home()->Loads, 1);
        QCOMPARE(Home()->Zoom, 2);
    }

    // Saved by the window and loaded back: the same colours in the same
    // order, newest first in "Colour1".
    void roundTrip_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("ten colours") << 10;
        QTest::newRow("none") << 0;
    }

    void roundTrip()
    {
        QFETCH(int, count);
        const QString path = ShowsPath() + QStringLiteral("recent.kvt");
        QVERIFY(mWindow->LoadShow(QString()));
        Picker()->SetRecentColours(Colours(count));
        QVERIFY(mWindow->SaveTo(path));
        {
            QSettings file(path, QSettings::IniFormat);
            file.beginGroup(QStringLiteral("RecentColours"));
            QCOMPARE(file.childKeys().size(), count);
            if (count > 0)
                QCOMPARE(file.value(QStringLiteral("Colour1")).value<QColor>(), Colours(count).first());
        }
        Picker()->SetRecentColours(Colours(2));
        QVERIFY(mWindow->LoadShow(path));
        QCOMPARE(Picker()->RecentColours(), Colours(count));
        QCOMPARE(Home()->Loads, 1);
    }
};

TESSRA_TEST_MAIN(RecentColoursTest)
#include "tst_recentcolours.moc"
