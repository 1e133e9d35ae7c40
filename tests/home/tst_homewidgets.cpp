#include "CueData.h"
#include "EngineRig.h"
#include "FakeWings.h"
#include "FixtureCtrl.h"
#include "GuiNavigator.h"
#include "GuiState.h"
#include "HwApi.h"
#include "LiveWidget.h"
#include "ManualTimer.h"
#include "Memory.h"
#include "PaintCounter.h"
#include "MemoryStore.h"
#include "MemoryWidget.h"
#include "Merger.h"
#include "RigFrame.h"
#include "Scene.h"
#include "TestMain.h"

#include <QListWidget>
#include <QPaintEvent>
#include <QSignalSpy>

// The rig tile and the playback slot on their own, over the engine's memory
// store and output scene.
class HomeWidgetsTest : public EngineRigTest
{
    Q_OBJECT

public:
    HomeWidgetsTest() { Q_INIT_RESOURCE(tessra); }

    // A memory group of the show file with cues named "<number>-<cue>".
    static QString MemoryIni(int number, int cues, bool chase = false)
    {
        QString ini = QStringLiteral("[Memory%1]\nNumScenes=%2\nIsChase=%3\n")
                          .arg(number)
                          .arg(cues)
                          .arg(chase ? QStringLiteral("true") : QStringLiteral("false"));
        for (int cue = 0; cue < cues; ++cue)
            ini += QStringLiteral("[Memory%1-Cue%2]\nName=%1-%2\n").arg(number).arg(cue);
        return ini;
    }

    static QColor PixelOf(QWidget* widget, const QPoint& at) { return widget->grab().toImage().pixelColor(at); }

    static bool IsRed(const QColor& c) { return c.red() > 180 && c.green() < 60 && c.blue() < 60; }

    // Sets channel ch of the merged output: level 0..65535, colour, and
    // pan/tilt (a negative pan: no position).
    static void SetOutput(int ch, WORD level, const QColor& colour, double pan = -1.0, double tilt = 0.0)
    {
        Scene* output = gMerger.OutputScene();
        output->SetUsed(BYTE(ch), true);
        FixtureCtrl* fixture = output->GetFixture(BYTE(ch));
        QVERIFY(fixture);
        fixture->SetLevel(level, 0);
        fixture->SetColour(colour, 0, false);
        if (pan >= 0.0)
            fixture->SetPosition(0, pan, tilt);
    }

    // A rig frame and a plain frame of the same style, each with the tile
    // of channel ch at the same place and zoom: the plain frame's tile paints
    // itself, the rig frame draws its own.
    struct T_TwoRigs
    {
        QWidget window;
        QFrame* plain = nullptr;
        RigFrame* rig = nullptr;
        LiveWidget* own = nullptr;
        LiveWidget* drawn = nullptr;

        T_TwoRigs(int ch, int zoom)
        {
            window.resize(800, 540);
            plain = new QFrame(&window);
            rig = new RigFrame(&window);
            plain->setGeometry(0, 0, 800, 258);
            rig->setGeometry(0, 270, 800, 258);
            for (QFrame* frame : {plain, static_cast<QFrame*>(rig)}) {
                frame->setFrameShape(QFrame::StyledPanel);
                frame->setStyleSheet(QStringLiteral("border:2px solid yellow; border-radius:3px"));
            }
            own = new LiveWidget(plain);
            drawn = new LiveWidget(rig);
            for (LiveWidget* tile : {own, drawn}) {
                tile->SetIndex(ch);
                for (int z = 4; z < zoom; ++z)
                    tile->ZoomIn();
                for (int z = 4; z > zoom; --z)
                    tile->ZoomOut();
            }
            window.show();
        }

        // Pixels of the tile's rectangle that differ between the two by
        // more than a trace of antialiasing.
        int Differences(QString* where)
        {
            own->Refresh();
            drawn->Refresh();
            const QImage a = plain->grab(own->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
            const QImage b = rig->grab(drawn->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
            if (a.size() != b.size()) {
                *where = QStringLiteral("sizes differ");
                return a.width() * a.height();
            }
            int count = 0;
            for (int y = 0; y < a.height(); ++y) {
                for (int x = 0; x < a.width(); ++x) {
                    const QColor p = a.pixelColor(x, y);
                    const QColor q = b.pixelColor(x, y);
                    const int d = qMax(qAbs(p.red() - q.red()), qMax(qAbs(p.green() - q.green()), qAbs(p.blue() - q.blue())));
                    if (d > 24) {
                        if (count < 6)
                            *where += QStringLiteral(" (%1,%2) %3 vs %4").arg(x).arg(y).arg(p.name(), q.name());
                        ++count;
                    }
                }
            }
            return count;
        }
    };

private slots:
    void init()
    {
        mRig->Reset();
        WingCtrlTest::Reset();
        gMemoryStore.mWidgetFlags = MemoryStore::T_WidgetFlags();
        gGuiState = T_GuiState();
        gGuiNavigator.GotoPage(eHomePage); // no pages: only the page asked for
    }

    // --- Rig tile ------------------------------------------------------------

    void tileGrid()
    {
        QWidget frame;
        frame.resize(800, 258);
        for (int n = 0; n < 48; ++n) {
            LiveWidget tile(&frame);
            tile.SetIndex(n);
            QCOMPARE(tile.geometry(), QRect((n % 12) * 67 + 8, (n / 12) * 65 + 5, 44, 58));
            QVERIFY(frame.rect().contains(tile.geometry()));
        }
    }

    void tileZoom_data()
    {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("points");
        const int points[] = {6, 7, 8, 9, 9, 9, 9, 9};
        for (int zoom = 1; zoom <= 8; ++zoom) {
            const int grow = 5 * (zoom - 4);
            QTest::newRow(qPrintable(QStringLiteral("zoom %1").arg(zoom)))
                << zoom << QSize(44 + grow, 58 + grow) << points[zoom - 1];
        }
    }

    // Zoom steps from the default size, about the top-left corner; the text
    // shrinks with the tile.
    void tileZoom()
    {
        QFETCH(int, zoom);
        QFETCH(QSize, size);
        QFETCH(int, points);
        LiveWidget tile;
        tile.SetIndex(13);
        const QPoint corner = tile.pos();
        for (int z = 4; z < zoom; ++z)
            tile.ZoomIn();
        for (int z = 4; z > zoom; --z)
            tile.ZoomOut();
        QCOMPARE(tile.size(), size);
        QCOMPARE(tile.pos(), corner);
        QCOMPARE(LiveWidget::TextPointSize(tile.width() - 1), points);
    }

    // A patched channel whose output is (nearly) black: a white dotted
    // outline on the dark base, whatever its level.
    void nearBlackTile()
    {
        QVERIFY(mRig->Patch(2, EngineRig::eRgbPar, 0));
        Scene* output = gMerger.OutputScene();
        output->SetUsed(2, true);
        FixtureCtrl* fixture = output->GetFixture(2);
        QVERIFY(fixture);
        fixture->SetLevel(65535, 0);
        fixture->SetColour(QColor(10, 5, 5), 0, false);
        LiveWidget tile;
        tile.SetIndex(2);
        const QImage image = tile.grab().toImage();
        QCOMPARE(image.pixelColor(22, 22), QColor(35, 31, 32)); // the base, not the colour
        int white = 0;
        int dark = 0;
        for (int x = 6; x < 38; ++x) {
            const QColor c = image.pixelColor(x, 1);
            if (c.red() > 200 && c.green() > 200 && c.blue() > 200)
                ++white;
            else if (c.red() < 100)
                ++dark;
        }
        QVERIFY2(white > 4 && dark > 4, qPrintable(QStringLiteral("%1 white, %2 dark").arg(white).arg(dark)));
        output->SetUsed(2, false);
    }

    // Pan 0 is the left edge, tilt 100 the top; the other way round the
    // bottom right.
    void tileDot()
    {
        const int w = 43;
        QCOMPARE(LiveWidget::DotRect(w, 0, 100).topLeft(), QPoint(-2, -2));
        QCOMPARE(LiveWidget::DotRect(w, 100, 0).topLeft(), QPoint(w - 2, w - 2));
        const QRect centre = LiveWidget::DotRect(w, 50, 50);
        QVERIFY(qAbs(centre.center().x() - w / 2) <= 1);
        QVERIFY(qAbs(centre.center().y() - w / 2) <= 1);
    }

    // --- Rig frame -------------------------------------------------------------

    void frameDrawsTheTilesLook_data()
    {
        QTest::addColumn<bool>("patched");
        QTest::addColumn<int>("level");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<double>("pan");
        QTest::addColumn<double>("tilt");
        QTest::addColumn<int>("zoom");
        QTest::newRow("dark white") << true << 0 << QColor(Qt::white) << -1.0 << 0.0 << 4;
        QTest::newRow("half red") << true << 32767 << QColor(Qt::red) << -1.0 << 0.0 << 4;
        QTest::newRow("full dim green") << true << 65535 << QColor(0, 64, 0) << -1.0 << 0.0 << 4;
        QTest::newRow("near black, dotted") << true << 65535 << QColor(10, 5, 5) << -1.0 << 0.0 << 4;
        QTest::newRow("unpatched") << false << 40000 << QColor(Qt::blue) << -1.0 << 0.0 << 4;
        QTest::newRow("dot centre") << true << 50000 << QColor(200, 100, 30) << 50.0 << 50.0 << 4;
        QTest::newRow("dot top left, cut") << true << 50000 << QColor(Qt::cyan) << 0.0 << 100.0 << 4;
        QTest::newRow("dot bottom right, cut") << true << 9000 << QColor(Qt::magenta) << 100.0 << 0.0 << 4;
        for (int zoom = 1; zoom <= 8; ++zoom)
            QTest::newRow(qPrintable(QStringLiteral("zoom %1").arg(zoom)))
                << true << 20000 + zoom * 5000 << QColor(Qt::yellow) << 30.0 << 70.0 << zoom;
        for (const int level : {655, 6553, 45874, 65207, 65535})
            QTest::newRow(qPrintable(QStringLiteral("level %1").arg(level)))
                << true << level << QColor(Qt::white) << -1.0 << 0.0 << 4;
    }

    // The rig frame draws a tile from its cached parts as the tile paints
    // itself: square, outline (solid or dotted), dot cut at the tile's edge,
    // and text, at every zoom.
    void frameDrawsTheTilesLook()
    {
        QFETCH(bool, patched);
        QFETCH(int, level);
        QFETCH(QColor, colour);
        QFETCH(double, pan);
        QFETCH(double, tilt);
        QFETCH(int, zoom);
        const int ch = 29;
        if (patched)
            QVERIFY(mRig->Patch(ch, EngineRig::eSpot, 0));
        SetOutput(ch, WORD(level), colour, pan, tilt);
        T_TwoRigs rigs(ch, zoom);
        QVERIFY(QTest::qWaitForWindowExposed(&rigs.window));
        QString where;
        const int differences = rigs.Differences(&where);
        QVERIFY2(differences <= 2, qPrintable(QStringLiteral("%1 pixels differ:%2").arg(differences).arg(where)));
        gMerger.OutputScene()->SetUsed(BYTE(ch), false);
    }

    // All that a refresh changed is drawn as one rectangle: the tiles whose
    // output moved, not the others, and nothing when nothing moved; the
    // tiles paint nothing themselves.
    void frameRepaintsOneRectangle()
    {
        QWidget window;
        window.resize(800, 300);
        auto* frame = new RigFrame(&window);
        frame->setGeometry(0, 40, 800, 258);
        QList<LiveWidget*> tiles;
        for (int n = 0; n < 48; ++n) {
            QVERIFY(mRig->Patch(n, EngineRig::eRgbPar, n * 4));
            SetOutput(n, 30000, QColor(Qt::green));
            tiles.append(new LiveWidget(frame));
            tiles.last()->SetIndex(n);
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        for (LiveWidget* tile : tiles)
            tile->Refresh();
        QCoreApplication::processEvents();

        struct T_Paints : QObject
        {
            QList<QRegion> regions;
            int tilePaints = 0;
            bool eventFilter(QObject* object, QEvent* event) override
            {
                if (event->type() == QEvent::Paint) {
                    if (qobject_cast<RigFrame*>(object))
                        regions.append(static_cast<QPaintEvent*>(event)->region());
                    else if (qobject_cast<LiveWidget*>(object))
                        ++tilePaints;
                }
                return false;
            }
        } paints;
        qApp->installEventFilter(&paints);

        SetOutput(3, 50000, QColor(Qt::red));
        SetOutput(17, 1000, QColor(Qt::blue));
        for (LiveWidget* tile : tiles)
            tile->Refresh();
        const QRect changed = tiles.at(3)->geometry() | tiles.at(17)->geometry();
        QCOMPARE(frame->PendingRect(), changed);
        QTRY_COMPARE(paints.regions.size(), 1);
        QCOMPARE(paints.regions.first().rectCount(), 1);
        QCOMPARE(paints.regions.first().boundingRect(), changed);
        QVERIFY(frame->PendingRect().isEmpty());

        // Nothing moved: nothing is drawn.
        for (LiveWidget* tile : tiles)
            tile->Refresh();
        QCoreApplication::processEvents();
        QCOMPARE(paints.regions.size(), 1);
        QCOMPARE(paints.tilePaints, 0);
        qApp->removeEventFilter(&paints);

        // The tile's hit area is where it is drawn.
        const QPoint inside = tiles.at(17)->geometry().center();
        QCOMPARE(frame->childAt(inside), tiles.at(17));
        for (int n = 0; n < 48; ++n)
            gMerger.OutputScene()->SetUsed(BYTE(n), false);
    }

    // A tile that moves, hides or changes size is drawn again where it was
    // and where it is.
    void frameFollowsTheTilesPlace()
    {
        QWidget window;
        window.resize(800, 300);
        auto* frame = new RigFrame(&window);
        frame->setGeometry(0, 0, 800, 258);
        auto* tile = new LiveWidget(frame);
        tile->SetIndex(0);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        const QRect before = tile->geometry();
        tile->move(300, 100);
        QCOMPARE(frame->PendingRect(), before | tile->geometry());
        QCoreApplication::processEvents();
        QVERIFY(frame->PendingRect().isEmpty());
        // The old place shows the frame's ground again, the new one the tile.
        const QImage image = frame->grab().toImage();
        QCOMPARE(image.pixelColor(before.center()), image.pixelColor(QPoint(600, 200)));
        QVERIFY(image.pixelColor(tile->geometry().topLeft() + QPoint(1, 20)) != image.pixelColor(QPoint(600, 200)));
        tile->hide();
        QCOMPARE(frame->PendingRect(), tile->geometry());
        QCoreApplication::processEvents();
        const QImage hidden = frame->grab().toImage();
        QCOMPARE(hidden.pixelColor(tile->geometry().topLeft() + QPoint(1, 20)), hidden.pixelColor(QPoint(600, 200)));
    }

    // --- Playback slot ---------------------------------------------------------

    // Which memory a slot shows: the one on its fader's held page, else the
    // one on the device's current page.
    void slotChoosesItsMemory()
    {
        QVERIFY(mRig->LoadShow(MemoryIni(3, 1) + MemoryIni(154, 1)));
        MemoryWidget console;
        console.SetIndex(3);
        QVERIFY(console.Refresh(eSurface));
        QCOMPARE(int(console.MemNum()), 3);
        QCOMPARE(console.Title(), QStringLiteral("P1-M4"));
        QCOMPARE(console.DeviceColour(), QColor(224, 6, 19));
        QVERIFY(!console.OtherPage());
        QCOMPARE(console.ShownMemory(), gMemoryStore.GetMemory(3));

        // Wing 1: fader of slot 4 holds page 2 (memory 124, missing), the
        // wing shows page 5 (memory 154).
        WingCtrlTest::SetConnected(0, true);
        gMemoryStore.HoldSlotFor(124);
        gMemoryStore.SetPage(5, eWing1);
        QCOMPARE(int(gMemoryStore.GetSlotPage(14)), 2);
        MemoryWidget wing;
        wing.SetIndex(4);
        QVERIFY(wing.Refresh(eWing1));
        QCOMPARE(int(wing.MemNum()), 154);
        QCOMPARE(wing.ShownMemory(), gMemoryStore.GetMemory(154));
        QVERIFY(wing.OtherPage());
        QCOMPARE(wing.DeviceColour(), QColor(0, 153, 0));
        QCOMPARE(PixelOf(&wing, QPoint(5, 6)), QColor(92, 92, 92)); // grey title band
        console.SetIndex(3);
        QVERIFY(console.Refresh(eSurface));
        QVERIFY(IsRed(PixelOf(&console, QPoint(5, 6))));

        // Nothing on either page: an empty slot that still names the playback.
        MemoryWidget empty;
        empty.SetIndex(5);
        QVERIFY(!empty.Refresh(eWing1));
        QVERIFY(!empty.ShownMemory());
        QCOMPARE(int(empty.MemNum()), 155);
        QCOMPARE(empty.CueRowCount(), 0);
        QVERIFY(empty.CueListRect().isEmpty());
    }

    void slotIndex()
    {
        MemoryWidget slot;
        slot.SetIndex(10);
        QCOMPARE(int(slot.Index()), int(MemoryWidget::cNoIndex));
        QVERIFY(!slot.BlinkTimer());
        slot.SetIndex(2);
        QCOMPARE(slot.pos(), QPoint(160, 300));
        QVERIFY(!slot.BlinkTimer());
        MemoryWidget last;
        last.SetIndex(9);
        QCOMPARE(last.geometry(), QRect(720, 300, 80, 125));
        // The blink waits for record mode.
        QVERIFY(last.BlinkTimer() && !last.BlinkTimer()->IsActive());
    }

    // The playback key a touch in record mode presses.
    void slotKeyIds_data()
    {
        QTest::addColumn<int>("device");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("key");
        QTest::newRow("console slot 0") << int(eSurface) << 0 << 100;
        QTest::newRow("wing 1 slot 3") << int(eWing1) << 3 << 113;
        QTest::newRow("wing 2 slot 9") << int(eWing2) << 9 << 129;
    }

    void slotKeyIds()
    {
        QFETCH(int, device);
        QFETCH(int, index);
        QFETCH(int, key);
        MemoryWidget slot;
        slot.SetIndex(BYTE(index));
        slot.Refresh(E_DeviceType(device));
        QCOMPARE(slot.PlaybackKeyId(), key);

        gMemoryStore.mWidgetFlags.recordMode = true;
        QSignalSpy down(&gHwApi, &HwApi::BtnDown);
        QSignalSpy up(&gHwApi, &HwApi::BtnUp);
        QTest::mousePress(&slot, Qt::LeftButton);
        QTest::mouseRelease(&slot, Qt::LeftButton);
        QCOMPARE(down.count(), 1);
        QCOMPARE(down.first().first().toInt(), key);
        QCOMPARE(up.count(), 1);
        QCOMPARE(up.first().first().toInt(), key);
        QCOMPARE(gGuiNavigator.CurrentPageId(), eHomePage);
    }

    void slotStatus_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<bool>("changeSpeed");
        QTest::addColumn<bool>("pause");
        QTest::addColumn<QString>("status");
        QTest::newRow("one cue") << MemoryIni(0, 1) << false << false << "";
        QTest::newRow("two cues") << MemoryIni(0, 2) << false << false << "List";
        QTest::newRow("two cues, one faster") << MemoryIni(0, 2) << true << false << "List >";
        QTest::newRow("one cue, faster") << MemoryIni(0, 1) << true << false << " >";
        QTest::newRow("chase") << MemoryIni(0, 3, true) << false << false << "Chase";
        QTest::newRow("paused chase, faster") << MemoryIni(0, 3, true) << true << true << "Chase > ||";
    }

    void slotStatus()
    {
        QFETCH(QString, ini);
        QFETCH(bool, changeSpeed);
        QFETCH(bool, pause);
        QFETCH(QString, status);
        QVERIFY(mRig->LoadShow(ini));
        Memory* memory = gMemoryStore.GetMemory(0);
        if (changeSpeed) {
            if (memory->IsChase())
                QVERIFY(memory->AdjustSpeed(true, 50.0f));
            else
                memory->GetScene(memory->CueCount() - 1)->SetSpeed(150);
        }
        memory->SetPaused(pause);
        MemoryWidget slot;
        slot.SetIndex(0);
        QVERIFY(slot.Refresh(eSurface));
        QCOMPARE(slot.StatusText(), status);
    }

    // The cue rows: level bars, the current cue grey and scrolled to the top.
    void slotCueRows()
    {
        QVERIFY(mRig->LoadShow(MemoryIni(7, 12)));
        Memory* memory = gMemoryStore.GetMemory(7);
        memory->GoToCue(6);
        memory->GetScene(0)->StartFade(32767, 0);
        memory->GetScene(7)->StartFade(32767, 0);
        memory->GetScene(2)->StartFade(65535, 4000);
        QWidget page;
        page.resize(800, 480);
        MemoryWidget slot(&page);
        slot.SetIndex(7);
        QVERIFY(slot.Refresh(eSurface));
        QCOMPARE(slot.CueRowCount(), 12);
        const T_CueData first = slot.CueRow(0);
        QCOMPARE(int(first.Level), 49);
        QCOMPARE(first.Name, QStringLiteral("7-0"));
        QVERIFY(!first.IsCurrent);
        QVERIFY(slot.CueRow(2).IsFading);
        QVERIFY(slot.CueRow(6).IsCurrent);

        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // The current cue on top of the list's area, grey.
        const QRect area = slot.CueListRect();
        QCOMPARE(area, QRect(1, 15, 80, 95));
        const QRect current = slot.CueRowRect(6);
        QCOMPARE(current.top(), area.top());
        QCOMPARE(current.height(), 19);
        const QImage rows = slot.grab().toImage();
        QCOMPARE(rows.pixelColor(current.right() - 2, current.center().y()), QColor(Qt::gray));

        // The bar of the row below: red up to 49 % of the row, the slot's
        // ground after.
        const QRect row = slot.CueRowRect(7);
        QCOMPARE(row.top(), current.bottom() + 1);
        const int bar = 49 * row.width() / 100;
        QVERIFY(IsRed(rows.pixelColor(row.left() + bar - 1, row.bottom() - 1)));
        QCOMPARE(rows.pixelColor(row.left() + bar + 1, row.bottom() - 1), QColor(71, 71, 71)); // odd slot

        // 12 cues with 5 in sight: the last cue current shows the last 5.
        memory->GoToCue(11);
        QVERIFY(slot.Refresh(eSurface));
        QCOMPARE(slot.CueRowRect(11).bottom(), area.bottom() - (area.height() - 5 * 19));
        QCOMPARE(slot.CueRowRect(7).top(), area.top());
    }

    // A cue name too long for its row keeps its start and its end with
    // "…" between them; two that differ only at their end still read apart
    // there; one that fits stands as it is.
    void slotElidesLongCueNames()
    {
        QVERIFY(mRig->LoadShow(MemoryIni(7, 4)));
        Memory* memory = gMemoryStore.GetMemory(7);
        const QString name = QStringLiteral("A very long cue name indeed");
        memory->GetScene(1)->SetName(name);
        memory->GetScene(2)->SetName(QStringLiteral("Verse one chorus wash 1"));
        memory->GetScene(3)->SetName(QStringLiteral("Verse one chorus wash 2"));
        MemoryWidget slot;
        slot.SetIndex(7);
        QVERIFY(slot.Refresh(eSurface));
        QCOMPARE(slot.ShownCueName(0), QStringLiteral("7-0"));
        const QString shown = slot.ShownCueName(1);
        const QChar ellipsis(0x2026);
        QVERIFY2(shown.contains(ellipsis), qPrintable(shown));
        QVERIFY2(name.startsWith(shown.section(ellipsis, 0, 0)) && name.endsWith(shown.section(ellipsis, 1)),
                 qPrintable(shown));
        const QString one = slot.ShownCueName(2);
        const QString two = slot.ShownCueName(3);
        QVERIFY2(one != two && one.endsWith(QLatin1Char('1')) && two.endsWith(QLatin1Char('2')),
                 qPrintable(one + " | " + two));
    }

    // A level, a fade or a new current cue changes the rows that show it,
    // in place, with one paint of the list; the list is built again only
    // when its cues are others.
    void slotUpdatesRowsInPlace()
    {
        QVERIFY(mRig->LoadShow(MemoryIni(7, 12)));
        Memory* memory = gMemoryStore.GetMemory(7);
        QWidget page;
        page.resize(800, 480);
        MemoryWidget slot(&page);
        slot.SetIndex(7);
        QVERIFY(slot.Refresh(eSurface));
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCoreApplication::processEvents();
        // Whatever the show left pending is painted now.
        page.repaint();

        struct T_Paints : QObject
        {
            QList<QRegion> regions;
            bool eventFilter(QObject*, QEvent* event) override
            {
                if (event->type() == QEvent::Paint)
                    regions.append(static_cast<QPaintEvent*>(event)->region());
                return false;
            }
        } paints;
        QWidget* rows = const_cast<CueRows*>(slot.CueRowsView());
        rows->installEventFilter(&paints);
        slot.installEventFilter(&paints);
        memory->GetScene(1)->StartFade(40000, 0);
        QVERIFY(slot.Refresh(eSurface));
        QCOMPARE(slot.CueRowCount(), 12);
        QCOMPARE(int(slot.CueRow(1).Level), 61);
        // The changed row alone, once, as far as it is seen: the next slot
        // lies over the strip's last column.
        QTRY_COMPARE(paints.regions.size(), 1);
        QRect changed = slot.CueRowRect(1).translated(-slot.CueListRect().topLeft());
        changed.setRight(changed.right() - 1);
        QCOMPARE(paints.regions.first(), QRegion(changed));

        // Another current cue: its row on top, still the same rows.
        memory->GoToCue(5);
        QVERIFY(slot.Refresh(eSurface));
        QVERIFY(slot.CueRow(5).IsCurrent);
        QCOMPARE(slot.CueRowRect(5).top(), slot.CueListRect().top());
        rows->removeEventFilter(&paints);
        slot.removeEventFilter(&paints);

        // Other cues: the rows anew.
        QVERIFY(mRig->LoadShow(MemoryIni(7, 3)));
        QVERIFY(slot.Refresh(eSurface));
        QCOMPARE(slot.CueRowCount(), 3);
        QCOMPARE(slot.CueRow(2).Name, QStringLiteral("7-2"));
    }

    // The slots overlap by a pixel: a changed row repaints its strip alone,
    // not the next slot over the strip's last column, nor the page under
    // them. The last slot has no neighbour and repaints the whole row.
    void changedRowPaintsItsStripAlone()
    {
        QVERIFY(mRig->LoadShow(MemoryIni(8, 3) + MemoryIni(9, 3)));
        QWidget page;
        page.resize(800, 480);
        MemoryWidget left(&page);
        MemoryWidget last(&page);
        left.SetIndex(8);
        last.SetIndex(9);
        QVERIFY(left.Refresh(eSurface));
        QVERIFY(last.Refresh(eSurface));
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();

        for (MemoryWidget* slot : {&left, &last}) {
            PaintCounter count(&page, PaintCounter::eTree);
            gMemoryStore.GetMemory(slot->MemNum())->GetScene(1)->StartFade(40000, 0);
            QVERIFY(slot->Refresh(eSurface));
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            QCOMPARE(count.Painted(), QStringLiteral("lstCues"));
        }
    }

    // In record mode all ten slots, empty ones too, blink a red frame 400 ms
    // on, 400 ms off, together; out of record mode the phase rests.
    void recordFrameBlinks()
    {
        QVERIFY(mRig->LoadShow(MemoryIni(1, 1)));
        QVERIFY(mRig->Patch(0, EngineRig::eDimmer, 0)); // record mode wants a patch
        QWidget page;
        QList<MemoryWidget*> row;
        for (int i = 0; i < 10; ++i) {
            row.append(new MemoryWidget(&page));
            row.last()->SetIndex(BYTE(i));
            row.last()->Refresh(eSurface);
        }
        auto* blink = new ManualRepeatingTimer(MemoryWidget::cBlinkMs);
        row.last()->SetBlinkTimer(blink);
        QCOMPARE(blink->Interval(), 400);
        // Out of record mode the blink rests; the refresh after the mode
        // changes starts or stops it.
        QVERIFY(!blink->IsActive());
        const auto refresh = [&row]() {
            for (MemoryWidget* slot : row)
                slot->Refresh(eSurface);
        };

        const auto framed = [&row]() {
            int red = 0;
            for (MemoryWidget* slot : row)
                red += IsRed(PixelOf(slot, QPoint(0, 60))) ? 1 : 0;
            return red;
        };
        QCOMPARE(framed(), 0);
        gMemoryStore.OnRecordBtnUp(); // record mode on
        QVERIFY(gMemoryStore.mWidgetFlags.recordMode);
        refresh();
        QVERIFY(blink->IsActive());
        const bool start = gGuiState.BlinkPhase;
        QCOMPARE(framed(), start ? 10 : 0);
        blink->Fire();
        QCOMPARE(framed(), start ? 0 : 10);
        blink->Fire();
        QCOMPARE(framed(), start ? 10 : 0);
        gMemoryStore.OnRecordBtnUp(); // off
        blink->Fire(3);
        QCOMPARE(gGuiState.BlinkPhase, start);
        QCOMPARE(framed(), 0);
        refresh();
        QVERIFY(!blink->IsActive());
    }

    // Outside record mode a tap on a slot with a memory opens the memory
    // editor on it; on an empty slot nothing happens. A touch through the
    // cue list counts as a touch on the slot.
    void tapOpensTheEditor()
    {
        QVERIFY(mRig->LoadShow(MemoryIni(12, 2)));
        gMemoryStore.SetPage(1, eSurface);
        MemoryWidget empty;
        empty.SetIndex(3);
        empty.Refresh(eSurface);
        QTest::mouseClick(&empty, Qt::LeftButton);
        QCOMPARE(gGuiNavigator.CurrentPageId(), eHomePage);
        QCOMPARE(int(gGuiState.EditMemory), int(T_GuiState::cNoMemory));

        MemoryWidget slot;
        slot.SetIndex(2);
        QVERIFY(slot.Refresh(eSurface));
        QTest::mouseClick(&slot, Qt::LeftButton, Qt::NoModifier, slot.CueListRect().topLeft() + QPoint(10, 5));
        QCOMPARE(int(gGuiState.EditMemory), 12);
        QCOMPARE(gGuiNavigator.CurrentPageId(), eMemEditPage);
    }

    // A slot repaints only when what it draws changes: refreshes of an empty
    // slot and of one whose memory stands still paint nothing.
    void standingSlotsPaintNothing()
    {
        QVERIFY(mRig->LoadShow(MemoryIni(12, 2)));
        gMemoryStore.SetPage(1, eSurface);
        for (const int index : {3, 2}) {
            MemoryWidget slot;
            slot.SetIndex(index);
            slot.Refresh(eSurface);
            slot.show();
            QVERIFY(QTest::qWaitForWindowExposed(&slot));
            PaintCounter count(&slot);
            slot.repaint();
            QCOMPARE(count.Paints(), 1);
            for (int i = 0; i < 5; ++i)
                slot.Refresh(eSurface);
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            QCOMPARE(count.Paints(), 1);
        }
    }

    // Record mode switched while a finger rests on a slot: its release
    // opens nothing.
    void recordModeUnderTheFinger()
    {
        QVERIFY(mRig->LoadShow(MemoryIni(4, 1)));
        QVERIFY(mRig->Patch(0, EngineRig::eDimmer, 0));
        MemoryWidget slot;
        slot.SetIndex(4);
        QVERIFY(slot.Refresh(eSurface));
        QTest::mousePress(&slot, Qt::LeftButton);
        gMemoryStore.OnRecordBtnUp();
        QVERIFY(gMemoryStore.IsRecordMode());
        gMemoryStore.OnRecordBtnUp();
        QVERIFY(!gMemoryStore.IsRecordMode());
        QTest::mouseRelease(&slot, Qt::LeftButton);
        QCOMPARE(gGuiNavigator.CurrentPageId(), eHomePage);
        QCOMPARE(int(gGuiState.EditMemory), int(T_GuiState::cNoMemory));
        // The next tap is an ordinary one again.
        QTest::mouseClick(&slot, Qt::LeftButton);
        QCOMPARE(gGuiNavigator.CurrentPageId(), eMemEditPage);
    }
};

TESSRA_TEST_MAIN(HomeWidgetsTest)
#include "tst_homewidgets.moc"
