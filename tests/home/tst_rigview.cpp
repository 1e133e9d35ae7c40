#include "FixtureCtrl.h"
#include "FreshIni.h"
#include "HomeTestRig.h"
#include "Merger.h"
#include "PaintCounter.h"
#include "RigFrame.h"
#include "Scene.h"
#include "TestMain.h"
#include "UndoStack.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QSettings>
#include <QTemporaryDir>

// Rig-view editing on the Home page: the long press that starts it, zoom,
// keep, discard and restore with their one undo step, and the view as part
// of the show ("RigView").
class RigViewTest : public QObject
{
    Q_OBJECT

    LiveWidget* Tile(int n) const { return t.mHome->Tiles().at(n); }

    // A long press on a tile, its time run out by hand.
    void LongPress(int n)
    {
        LiveWidget* tile = Tile(n);
        auto* timer = new ManualTimer(LiveWidget::cLongPressMs);
        tile->SetLongPressTimer(timer);
        QTest::mousePress(tile, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QVERIFY(timer->Expire());
        QTest::mouseRelease(tile, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    }

    // A drag of a tile in rig-edit mode by (dx, dy).
    void Drag(int n, int dx, int dy)
    {
        LiveWidget* tile = Tile(n);
        QTest::mousePress(tile, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        QMouseEvent move(QEvent::MouseMove, QPointF(10 + dx, 10 + dy), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(tile, &move);
        QTest::mouseRelease(tile, Qt::LeftButton, Qt::NoModifier, QPoint(10 + dx, 10 + dy));
    }

    QVector<QPoint> DefaultGrid() const
    {
        QVector<QPoint> grid;
        for (int n = 0; n < HomeDlg::cNumTiles; ++n)
            grid.append(QPoint((n % 12) * 67 + 8, (n / 12) * 65 + 5));
        return grid;
    }

    bool ToolsShown() const
    {
        for (const char* name : {"btnRestore", "btnZoomIn", "btnZoomOut", "btnSave", "btnDiscard"}) {
            if (!t.Button(name)->isVisibleTo(t.mHome))
                return false;
        }
        return t.Label("lblInfo")->isVisibleTo(t.mHome);
    }

    bool SlotsShown() const
    {
        for (MemoryWidget* slot : t.mHome->Slots()) {
            if (!slot->isVisibleTo(t.mHome))
                return false;
        }
        return true;
    }

    QSize TileSize(int zoom) const { return QSize(44 + 5 * (zoom - 4), 58 + 5 * (zoom - 4)); }

private slots:
    void initTestCase() { t.Start(); }
    void cleanupTestCase() { t.Stop(); }
    void init()
    {
        t.Reset();
        QVERIFY(t.mRig->Patch(0, EngineRig::eDimmer, 0));
        QVERIFY(t.mRig->Patch(1, EngineRig::eDimmer, 1));
        t.Refresh(HomeDlg::cVisibilityRefreshes);
    }

    // The rig frame draws the tiles, and draws a tile again only when what
    // it shows has changed: refreshes over an output that stands still paint
    // nothing, neither the frame nor a tile.
    void standingOutputPaintsNothing()
    {
        LiveWidget* tile = Tile(0);
        RigFrame* rig = t.Child<RigFrame>("frmRig");
        QVERIFY(rig);
        QCOMPARE(tile->Frame(), rig);
        tile->window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(tile->window()));
        QVERIFY(tile->isVisible());
        QCoreApplication::processEvents();
        PaintCounter count(rig, PaintCounter::eTree);
        rig->repaint();
        QCOMPARE(count.Painted(), QStringLiteral("frmRig"));
        t.Refresh(5);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(count.Paints(), 1);
        // Switching the text off is a change it draws.
        tile->SetShowText(false);
        QTRY_COMPARE(count.Paints(), 2);
        tile->SetShowText(true);
    }

    // The frame covers every pixel of its own, under the style sheet's border
    // too: a tile drawn again paints the frame alone, not the page and the
    // window under it first.
    void changedTilePaintsTheFrameAlone()
    {
        LiveWidget* tile = Tile(0);
        RigFrame* rig = t.Child<RigFrame>("frmRig");
        QVERIFY(rig);
        QVERIFY(!rig->styleSheet().isEmpty());
        QWidget* window = tile->window();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QVERIFY(rig->testAttribute(Qt::WA_OpaquePaintEvent));
        PaintCounter count(window, PaintCounter::eTree);
        tile->SetShowText(false);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(count.Painted(), QStringLiteral("frmRig"));
        tile->SetShowText(true);
    }

    // Under another page the frame lets its pictures go; shown again, it
    // draws the same rig, the tiles' colours and texts included.
    void shownAgainDrawsTheSameRig()
    {
        RigFrame* rig = t.Child<RigFrame>("frmRig");
        QVERIFY(rig);
        QWidget* window = rig->window();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        Scene* output = gMerger.OutputScene();
        output->SetUsed(0, true);
        FixtureCtrl* fixture = output->GetFixture(0);
        QVERIFY(fixture);
        fixture->SetLevel(32768, 0);
        t.Refresh(2);
        const QImage before = rig->grab().toImage();
        QWidget* page = rig->parentWidget();
        page->hide();
        QVERIFY(!rig->isVisible());
        page->show();
        QVERIFY(rig->isVisible());
        QCOMPARE(rig->grab().toImage(), before);
    }

    // A long press enters rig-edit mode: the tool bar and its help, the
    // slots hidden, the rig frame blinking dashed.
    void longPressEntersEditMode()
    {
        QVERIFY(!t.mHome->IsRigEditing());
        QVERIFY(!ToolsShown());
        LongPress(1);
        QVERIFY(t.mHome->IsRigEditing());
        QVERIFY(ToolsShown());
        QVERIFY(!SlotsShown());
        QVERIFY(Tile(0)->EditMode());
        QCOMPARE(t.mEditBlink->Interval(), 400);
        FormGeometry::Verify(t.mHome, HomeTestRig::cScreen);

        QFrame* rig = t.Child<QFrame>("frmRig");
        QStringList styles;
        for (int i = 0; i < 3; ++i) {
            t.mEditBlink->Fire();
            styles << rig->styleSheet();
        }
        QCOMPARE(styles, (QStringList{"border:2px dashed yellow", "", "border:2px dashed yellow"}));
        // The refresh keeps the slots away meanwhile.
        t.Refresh(3);
        QVERIFY(!SlotsShown());
        t.mHome->OnRigSave();
        QVERIFY(!t.mHome->IsRigEditing());
        QCOMPARE(rig->styleSheet(), QStringLiteral("border:2px solid yellow; border-radius:3px"));
        QVERIFY(SlotsShown());
        QVERIFY(!Tile(0)->EditMode());
    }

    // Zoom in eight steps; the button at an end is disabled and does nothing.
    void zoomSteps()
    {
        LongPress(0);
        QPushButton* in = t.Button("btnZoomIn");
        QPushButton* out = t.Button("btnZoomOut");
        const QPoint corner = Tile(7)->pos();
        for (int zoom = 3; zoom >= 1; --zoom) {
            out->click();
            QCOMPARE(int(t.mHome->Zoom()), zoom);
            QCOMPARE(Tile(7)->size(), TileSize(zoom));
        }
        QVERIFY(!out->isEnabled());
        QVERIFY(in->isEnabled());
        t.mHome->OnBtnZoomOut();
        QCOMPARE(int(t.mHome->Zoom()), 1);
        QCOMPARE(Tile(7)->size(), TileSize(1));
        for (int zoom = 2; zoom <= 8; ++zoom) {
            in->click();
            QCOMPARE(int(t.mHome->Zoom()), zoom);
            QCOMPARE(Tile(47)->size(), TileSize(zoom));
        }
        QVERIFY(!in->isEnabled());
        QVERIFY(out->isEnabled());
        t.mHome->OnBtnZoomIn();
        QCOMPARE(int(t.mHome->Zoom()), 8);
        QCOMPARE(Tile(7)->pos(), corner);
        FormGeometry::Verify(t.mHome, HomeTestRig::cScreen);
        t.Button("btnRestore")->click();
        QVERIFY(in->isEnabled());
        QVERIFY(out->isEnabled());
        QCOMPARE(int(t.mHome->Zoom()), 4);
        t.mHome->OnRigDiscard();
    }

    // Keeping an unchanged edit pushes nothing; a changed one pushes one
    // "Rig View edit" that undoes and redoes zoom and places together, also
    // while another page is on screen.
    void keepMakesOneUndoStep()
    {
        const int before = gUndoStack.count();
        LongPress(0);
        t.Button("btnSave")->click();
        QCOMPARE(gUndoStack.count(), before);

        LongPress(0);
        Drag(0, 100, 50);
        const QPoint moved = Tile(0)->pos();
        QCOMPARE(moved, QPoint(8 + 100, 5 + 50));
        t.mHome->OnBtnZoomIn();
        t.Button("btnSave")->click();
        QCOMPARE(gUndoStack.count(), before + 1);
        QCOMPARE(gUndoStack.text(gUndoStack.count() - 1), QStringLiteral("Rig View edit"));
        QCOMPARE(Tile(0)->pos(), moved);

        HomeTestRig::Goto(eAppsPage);
        gUndoStack.undo();
        QCOMPARE(Tile(0)->pos(), QPoint(8, 5));
        QCOMPARE(int(t.mHome->Zoom()), 4);
        QCOMPARE(Tile(0)->size(), TileSize(4));
        gUndoStack.redo();
        QCOMPARE(Tile(0)->pos(), moved);
        QCOMPARE(int(t.mHome->Zoom()), 5);
        QCOMPARE(Tile(5)->size(), TileSize(5));
    }

    // Discarding, and leaving Home while editing, put the view back and push
    // nothing.
    void discardRestoresTheView_data()
    {
        QTest::addColumn<bool>("leave");
        QTest::newRow("close button") << false;
        QTest::newRow("leaving Home") << true;
    }

    void discardRestoresTheView()
    {
        QFETCH(bool, leave);
        const int before = gUndoStack.count();
        LongPress(0);
        Drag(1, -40, 120);
        t.mHome->OnBtnZoomOut();
        if (leave)
            HomeTestRig::Goto(eAppsPage);
        else
            t.Button("btnDiscard")->click();
        QVERIFY(!t.mHome->IsRigEditing());
        QCOMPARE(t.mHome->TilePositions(), DefaultGrid());
        QCOMPARE(int(t.mHome->Zoom()), 4);
        QCOMPARE(Tile(1)->size(), TileSize(4));
        QCOMPARE(gUndoStack.count(), before);
        QVERIFY(!ToolsShown());
        QVERIFY(SlotsShown());
    }

    // A restore inside an edit is part of that edit and undone with it.
    void restoreInsideAnEdit()
    {
        LongPress(0);
        Drag(2, 0, 150);
        t.mHome->SetZoom(6);
        t.Button("btnSave")->click();
        const QVector<QPoint> arranged = t.mHome->TilePositions();

        LongPress(0);
        t.Button("btnRestore")->click();
        QCOMPARE(t.mHome->TilePositions(), DefaultGrid());
        t.Button("btnSave")->click();
        QCOMPARE(gUndoStack.text(gUndoStack.count() - 1), QStringLiteral("Rig View edit"));
        gUndoStack.undo();
        QCOMPARE(t.mHome->TilePositions(), arranged);
        QCOMPARE(int(t.mHome->Zoom()), 6);
    }

    // --- The show file -----------------------------------------------------------

    // "RigView" holds the zoom and every tile's place, absent wings' included,
    // and a reload brings them back.
    void savedAndReloaded()
    {
        LongPress(0);
        Drag(0, 200, 100);
        t.mHome->SetZoom(2);
        t.mHome->OnRigSave();
        const QVector<QPoint> arranged = t.mHome->TilePositions();
        const QString path = mDir.filePath(QStringLiteral("rig.kvt"));
        {
            QSettings show(path, QSettings::IniFormat);
            SettingsShowWriter showWriter(show);
            gGuiNavigator.SaveGuiSettings(showWriter);
            show.beginGroup(QStringLiteral("RigView"));
            QCOMPARE(show.childKeys().size(), 49);
            QCOMPARE(show.value(QStringLiteral("Zoom")).toInt(), 2);
            for (int n = 0; n < HomeDlg::cNumTiles; ++n)
                QCOMPARE(show.value(QStringLiteral("Live%1_Pos").arg(n)).toPoint(), arranged.at(n));
        }
        gGuiNavigator.RestoreRigView(); // a new show
        QCOMPARE(t.mHome->TilePositions(), DefaultGrid());
        QCOMPARE(int(t.mHome->Zoom()), 4);
        QSettings show(path, QSettings::IniFormat);
        gGuiNavigator.LoadGuiSettings(show);
        QCOMPARE(t.mHome->TilePositions(), arranged);
        QCOMPARE(int(t.mHome->Zoom()), 2);
        QCOMPARE(Tile(40)->size(), TileSize(2));
    }

    // What a show file may hold: a zoom outside 1..8 leaves the zoom as it
    // is, a place that is not a point puts the tile at its place in the
    // default grid, a place that leaves the tile (partly) outside the frame
    // brings it in as far as a drag would, a missing key leaves its tile
    // alone.
    void loadedValues_data()
    {
        QTest::addColumn<QString>("rigView");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<QPoint>("tile3");
        QTest::addColumn<QPoint>("tile4");
        const QPoint grid3(3 * 67 + 8, 5);
        const QPoint grid4(4 * 67 + 8, 5);
        QTest::newRow("zoom 7") << "Zoom=7\nLive3_Pos=@Point(300 100)\n" << 7 << QPoint(300, 100) << grid4;
        QTest::newRow("zoom 0") << "Zoom=0\n" << 3 << grid3 << grid4;
        QTest::newRow("zoom 9") << "Zoom=9\n" << 3 << grid3 << grid4;
        QTest::newRow("zoom 260") << "Zoom=260\n" << 3 << grid3 << grid4;
        QTest::newRow("zoom not a number") << "Zoom=big\n" << 3 << grid3 << grid4;
        QTest::newRow("no zoom") << "" << 4 << grid3 << grid4;
        QTest::newRow("place not a point") << "Live3_Pos=left\nLive4_Pos=12\n" << 4 << grid3 << grid4;
        // The rig frame is 800 x 258; a tile at zoom 4 is 44 x 58.
        QTest::newRow("far outside") << "Live3_Pos=@Point(5000 5000)\nLive4_Pos=@Point(5000 -40)\n" << 4
                                     << QPoint(800 - 4 - 44, 258 - 4 - 58) << QPoint(800 - 4 - 44, 2);
        QTest::newRow("before the frame") << "Live3_Pos=@Point(-300 -20)\nLive4_Pos=@Point(-1 100)\n" << 4
                                          << QPoint(2, 2) << QPoint(2, 100);
        QTest::newRow("across the edges") << "Live3_Pos=@Point(790 100)\nLive4_Pos=@Point(300 240)\n" << 4
                                          << QPoint(800 - 4 - 44, 100) << QPoint(300, 258 - 4 - 58);
        QTest::newRow("inside, at the edges") << "Live3_Pos=@Point(0 0)\nLive4_Pos=@Point(756 200)\n" << 4
                                              << QPoint(0, 0) << QPoint(756, 200);
    }

    void loadedValues()
    {
        QFETCH(QString, rigView);
        QFETCH(int, zoom);
        QFETCH(QPoint, tile3);
        QFETCH(QPoint, tile4);
        t.mHome->SetZoom(3);
        const QString path = mDir.filePath(QStringLiteral("values.kvt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QStringLiteral("[RigView]\n").append(rigView).toUtf8());
        file.close();
        FreshSettings show(path);
        t.mHome->LoadSettings(show);
        QCOMPARE(int(t.mHome->Zoom()), zoom);
        QCOMPARE(Tile(3)->pos(), tile3);
        QCOMPARE(Tile(4)->pos(), tile4);
        QCOMPARE(Tile(5)->pos(), DefaultGrid().at(5));
    }

    // A show loaded while a wing is connected shows it again and goes Home.
    void loadKeepsConnectedWings()
    {
        QVERIFY(t.mRig->Patch(30, EngineRig::eDimmer, 2));
        WingCtrlTest::SetConnected(0, true);
        emit WingCtrl::GetInstance()->WingOn(0);
        t.Refresh(HomeDlg::cVisibilityRefreshes + 1);
        QVERIFY(Tile(30)->isVisibleTo(t.mHome));
        HomeTestRig::Goto(eAppsPage);
        QSettings show(mDir.filePath(QStringLiteral("empty.kvt")), QSettings::IniFormat);
        t.mHome->LoadSettings(show);
        QVERIFY(WaitIdle());
        QCOMPARE(gGuiNavigator.CurrentPageId(), eHomePage);
        t.Refresh(HomeDlg::cVisibilityRefreshes + 1);
        QVERIFY(Tile(30)->isVisibleTo(t.mHome));
    }

private:
    HomeTestRig t;
    QTemporaryDir mDir;
};

TESSRA_TEST_MAIN(RigViewTest)
#include "tst_rigview.moc"
