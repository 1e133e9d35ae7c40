#include "FormGeometry.h"
#include "ManualTimer.h"
#include "SimDlg.h"
#include "SimWingDlg.h"
#include "TestMain.h"

#include <QFrame>
#include <QLabel>

// The simulator windows under the console's own style sheet, laid out at
// the size the operator gets: no key covers another, nothing is cut off by
// its frame or the window, and every text is drawn whole.
class SimFormsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Q_INIT_RESOURCE(tessra);
        QString why;
        QVERIFY2(FormGeometry::UseConsoleStyleSheet(&why), qPrintable(why));
        SimDlg::Show(eSurface);
        QVERIFY(SimDlg::Instance());
    }

    void cleanupTestCase() { delete SimDlg::Instance(); }

    // The processor-board panel lies below the window's lower edge until
    // the operator makes the window taller: the form is checked at its full
    // height, where every part of it shows.
    void surface()
    {
        SimDlg* sim = SimDlg::Instance();
        QCOMPARE(sim->height(), 608);
        sim->resize(815, 667);
        FormGeometry::Verify(sim);
    }

    void wing_data()
    {
        QTest::addColumn<int>("wing");
        QTest::newRow("wing 1") << 1;
        QTest::newRow("wing 2") << 2;
    }

    void wing()
    {
        QFETCH(int, wing);
        SimDlg::Show(wing == 1 ? eWing1 : eWing2);
        SimWingDlg* window = wing == 1 ? gSimWing1 : gSimWing2;
        QCOMPARE(window->size(), QSize(420, 608));
        FormGeometry::Verify(window);
        window->hide();
    }

    // The live channels' frame is drawn yellow, not in the text colour.
    void liveFrameIsYellow()
    {
        for (QWidget* window : {static_cast<QWidget*>(SimDlg::Instance()), static_cast<QWidget*>(gSimWing1)}) {
            auto* frame = window->findChild<QFrame*>(QStringLiteral("frmLive"));
            const QImage image = frame->grab().toImage();
            const int middle = image.height() / 2;
            QCOMPARE(image.pixelColor(0, middle), QColor(Qt::yellow));
            QCOMPARE(image.pixelColor(image.width() - 1, middle), QColor(Qt::yellow));
        }
    }

    // Last: the note under Power Off once the console is off.
    void poweredOff()
    {
        SimDlg* sim = SimDlg::Instance();
        auto* reboot = new ManualTimer(1000);
        sim->SetRebootTimer(reboot);
        sim->OnPowerOff();
        QVERIFY(reboot->IsActive());
        QVERIFY(sim->findChild<QLabel*>(QStringLiteral("lblPowerOff"))->isVisible());
        FormGeometry::Verify(sim);
    }
};

TESSRA_TEST_MAIN(SimFormsTest)
#include "tst_simforms.moc"
