#include "AttributeTable.h"
#include "ElidingItemDelegate.h"
#include "PatchPagesRig.h"
#include "TestMain.h"
#include "TouchRows.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>

#include <algorithm>

// The patch view (every channel's fixtures and the attributes of the one
// tapped, following the patch while shown) and the partial unpatch page
// (removing some fixtures of a multi-patched channel as one undo step).
class PatchViewTest : public PatchPagesTest
{
    Q_OBJECT

    static VexaDlgBase* View() { return gGuiNavigator.GetPage(ePatchViewPage); }
    static VexaDlgBase* Unpatch() { return gGuiNavigator.GetPage(eUnpatchPage); }
    static QTableWidget* PatchTable() { return Child<QTableWidget>(View(), "tblPatch"); }
    static QTableWidget* FixtureTable() { return Child<QTableWidget>(View(), "tblFixture"); }

    static const QString Generic() { return QStringLiteral("Generic"); }
    static const QString Dimmer() { return QStringLiteral("Dimmer"); }
    static const QString Spot() { return QStringLiteral("Spot 10ch"); }

    static void SetWings(int wings)
    {
        WingCtrlTest::SetConnected(0, wings >= 1);
        WingCtrlTest::SetConnected(1, wings >= 2);
    }

    // The unpatch page's rows: each range label and whether its toggle is on.
    static QStringList UnpatchRows()
    {
        auto* grid = Child<QGridLayout>(Unpatch(), "gridLayout");
        QStringList rows;
        for (int row = 0; row < grid->rowCount(); ++row) {
            QLayoutItem* label = grid->itemAtPosition(row, 0);
            QLayoutItem* button = grid->itemAtPosition(row, 1);
            if (!label || !button)
                continue;
            rows << qobject_cast<QLabel*>(label->widget())->text();
        }
        return rows;
    }

    static QList<QPushButton*> SelectButtons()
    {
        QList<QPushButton*> buttons;
        for (QPushButton* button : Unpatch()->findChildren<QPushButton*>()) {
            if (button->text() == QLatin1String("Select"))
                buttons << button;
        }
        return buttons;
    }

    // Every header of the table lies inside it at no less than its own width.
    // What a heading needs in the weight and font the header draws it: bold
    // where a selection can highlight it (the header's own measure is bold
    // always), in the heading's own font where it has one.
    static int HeadingNeeds(QHeaderView* header, int column)
    {
        if (header->highlightSections())
            return header->sectionSizeHint(column);
        QStyleOptionHeader heading;
        heading.initFrom(header);
        heading.orientation = Qt::Horizontal;
        heading.section = column;
        heading.text = header->model()->headerData(column, Qt::Horizontal).toString();
        const QVariant font = header->model()->headerData(column, Qt::Horizontal, Qt::FontRole);
        if (font.canConvert<QFont>())
            heading.fontMetrics = QFontMetrics(font.value<QFont>());
        return header->style()->sizeFromContents(QStyle::CT_HeaderSection, &heading, QSize(), header).width();
    }

    static void HeadersWhole(QTableWidget* table)
    {
        QHeaderView* header = table->horizontalHeader();
        for (int column = 0; column < header->count(); ++column) {
            const int end = header->sectionViewportPosition(column) + header->sectionSize(column);
            const int needs = HeadingNeeds(header, column);
            QVERIFY2(end <= header->viewport()->width() && header->sectionSize(column) >= needs,
                     qPrintable(QStringLiteral("column %1: %2 px for %3, ends at %4 of %5")
                                    .arg(column)
                                    .arg(header->sectionSize(column))
                                    .arg(needs)
                                    .arg(end)
                                    .arg(header->viewport()->width())));
        }
    }

    static void GoBackTo(E_PageId id)
    {
        QVERIFY(WaitIdle());
        QCOMPARE(gGuiNavigator.CurrentPageId(), id);
    }

private slots:
    void initTestCase() { StartRig(); }
    void cleanupTestCase() { StopRig(); }
    void init() { ResetRig(); }

    // --- Patch view -----------------------------------------------------------

    void empty()
    {
        QVERIFY(Open(ePatchViewPage));
        QCOMPARE(PatchTable()->rowCount(), 0);
        QCOMPARE(FixtureTable()->rowCount(), 0);
        QCOMPARE(Column(FixtureTable(), 0), QStringList());
    }

    // A tap on a header of the fixture's attribute table sorts the rows by
    // that column, and a second tap turns the order round. Each touch comes
    // as the surface reports it, with what the cursor's warp brings between
    // press and release.
    void headerTapSorts()
    {
        QVERIFY(Patch(0, Generic(), Spot(), 0));
        QVERIFY(Open(ePatchViewPage));
        QTableWidget* table = FixtureTable();
        const QStringList shown = Column(table, 2);
        QStringList ascending = shown;
        std::sort(ascending.begin(), ascending.end());
        QVERIFY(shown != ascending);
        QStringList descending = ascending;
        std::reverse(descending.begin(), descending.end());
        QHeaderView* header = table->horizontalHeader();
        const QPoint name(header->sectionViewportPosition(2) + header->sectionSize(2) / 2, header->height() / 2);
        const auto tapName = [&] {
            Touch(1, header->viewport(), name);
            QCoreApplication::processEvents();
            Touch(0, header->viewport(), name);
            QCoreApplication::processEvents();
        };
        tapName();
        QCOMPARE(Column(table, 2), ascending);
        tapName();
        QCOMPARE(Column(table, 2), descending);
    }

    // A row for each channel up to the highest patched one.
    void gaps()
    {
        QVERIFY(Patch(0, Generic(), Dimmer(), 0));
        QVERIFY(Patch(4, Generic(), Dimmer(), 1));
        QVERIFY(Open(ePatchViewPage));
        QCOMPARE(Column(PatchTable(), 0), QStringList({"1", "2", "3", "4", "5"}));
        QCOMPARE(Column(PatchTable(), 1), QStringList({"U1:1", "", "", "", "U1:2"}));
        QCOMPARE(Column(PatchTable(), 2),
                 QStringList({"Generic - Dimmer", "", "", "", "Generic - Dimmer"}));
        QCOMPARE(PatchTable()->currentRow(), 0);
        QCOMPARE(Column(FixtureTable(), 0), QStringList({"1"}));
    }

    // A type name wider than the table loses its middle, with an ellipsis in
    // its place: its end and the custom mark stay, and the table needs no
    // sideways scrolling.
    void longTypeName()
    {
        const QString model = QStringLiteral("Alpha Beam 300 - Option Stnd N - LinC Off, Full Range Mode (24ch)");
        T_Attribute intensity;
        intensity.name = QStringLiteral("Intensity");
        intensity.channel = 1;
        QVERIFY(FixtureLibrary::AddCustom(Generic(), model, {intensity}));
        QVERIFY(Patch(0, Generic(), model + cCustomSuffix, 0));
        QVERIFY(Open(ePatchViewPage));
        QTableWidget* table = PatchTable();
        QCOMPARE(table->item(0, 2)->text(), Generic() + " - " + model + cCustomSuffix);
        auto* delegate = qobject_cast<ElidingItemDelegate*>(table->itemDelegateForColumn(2));
        QVERIFY(delegate);
        const QString shown = delegate->ShownText(table->model()->index(0, 2));
        QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown));
        QVERIFY2(shown.startsWith(Generic()) && shown.endsWith("(24ch)" + cCustomSuffix), qPrintable(shown));
        QVERIFY2(table->fontMetrics().horizontalAdvance(shown) < table->visualItemRect(table->item(0, 2)).width(),
                 qPrintable(shown));
        QCOMPARE(table->horizontalScrollBar()->maximum(), 0);
        ResetRig();
        QVERIFY(FixtureLibrary::DeleteCustom(Generic(), model));
    }

    // Twelve patched channels show at once, without scrolling; rows a
    // finger picks (a dense list's). The patch's headings sort nothing and
    // take no tap; the fixture's headings sort it and are a finger's size.
    void twelveChannelsInSight()
    {
        for (int channel = 0; channel < 12; ++channel)
            QVERIFY(Patch(channel, Generic(), Dimmer(), channel));
        QVERIFY(Open(ePatchViewPage));
        QTableWidget* table = PatchTable();
        QCOMPARE(table->rowCount(), 12);
        QVERIFY(table->rowHeight(0) >= TouchRows::cDenseRowSize);
        QCOMPARE(table->verticalScrollBar()->maximum(), 0);
        QVERIFY(!table->horizontalHeader()->sectionsClickable());
        QHeaderView* headings = FixtureTable()->horizontalHeader();
        QVERIFY(headings->sectionsClickable());
        QVERIFY(headings->height() >= VexaDlgBase::cFingerSize);
        for (int column = 0; column < FixtureTable()->columnCount(); ++column)
            QVERIFY(headings->sectionSize(column) >= VexaDlgBase::cFingerSize);
    }

    // While an unpatched channel's row is current the attribute table is
    // empty, and its headers still read whole: "Name" lies inside the table
    // at its full width.
    void headersWholeWithoutAttributes()
    {
        QVERIFY(Patch(1, Generic(), Dimmer(), 0));
        QVERIFY(Open(ePatchViewPage));
        QCOMPARE(PatchTable()->currentRow(), 0);
        QCOMPARE(FixtureTable()->rowCount(), 0);
        HeadersWhole(FixtureTable());
    }

    // The same for an attribute table that has never held a row, and once it
    // is emptied after holding some.
    void emptyAttributeTableHeadersWhole()
    {
        QTableWidget table;
        table.setFont(FixtureTable()->font());
        table.resize(FixtureTable()->size());
        auto* attributes = new AttributeTable(&table);
        table.show();
        HeadersWhole(&table);
        T_Attribute wide;
        wide.name = QStringLiteral("Colour Wheel Rotation Speed");
        wide.channel = 300;
        wide.fine_chan = 301;
        wide.home = 32768;
        attributes->Fill({wide}, 100);
        attributes->Clear();
        HeadersWhole(&table);
    }

    // A multi-patched channel takes a row per fixture, in address order.
    void multiPatch()
    {
        SetWings(1);
        QVERIFY(Patch(0, Generic(), Spot(), 512));
        QVERIFY(Patch(0, Generic(), Spot(), 20));
        QVERIFY(Patch(0, Generic(), Spot(), 0));
        QVERIFY(Patch(1, Generic(), Dimmer(), 100));
        QVERIFY(Open(ePatchViewPage));
        QCOMPARE(Column(PatchTable(), 0), QStringList({"1", "", "", "2"}));
        QCOMPARE(Column(PatchTable(), 1), QStringList({"U1:1-10", "U1:21-30", "U2:1-10", "U1:101"}));
        QCOMPARE(Column(PatchTable(), 2), QStringList({"Generic - Spot 10ch", "", "", "Generic - Dimmer"}));
    }

    void singleSlotAtLastAddress()
    {
        SetWings(2);
        QVERIFY(Patch(0, Generic(), Dimmer(), 1535));
        QVERIFY(Open(ePatchViewPage));
        QCOMPARE(Column(PatchTable(), 1), QStringList({"U3:512"}));
    }

    // A tap on a fixture's row shows its attributes at its own slots.
    void tapFixture()
    {
        SetWings(1);
        QVERIFY(Patch(0, Generic(), Spot(), 0));
        QVERIFY(Patch(0, Generic(), Spot(), 20));
        QVERIFY(Patch(0, Generic(), Spot(), 512));
        QVERIFY(Open(ePatchViewPage));
        QCOMPARE(Column(FixtureTable(), 0), QStringList({"1", "2,3", "4,5", "6", "7", "8", "9", "10"}));
        TapCell(PatchTable(), 1, 1);
        QCOMPARE(PatchTable()->currentRow(), 1);
        QCOMPARE(Column(FixtureTable(), 0), QStringList({"21", "22,23", "24,25", "26", "27", "28", "29", "30"}));
        QCOMPARE(Column(FixtureTable(), 1), QStringList({"---", "32768", "32768", "0", "0", "0", "0", "128"}));
        QCOMPARE(Column(FixtureTable(), 2).first(), QStringLiteral("Intensity"));
        TapCell(PatchTable(), 2, 0);
        QCOMPARE(Column(FixtureTable(), 0).first(), QStringLiteral("1"));
    }

    // Every change of the patch while shown rebuilds the page once, through
    // one connection however often the page was shown.
    void followsPatch()
    {
        QVERIFY(Open(ePatchViewPage));
        for (int cycle = 0; cycle < 3; ++cycle) {
            QVERIFY(Open(ePatchPage));
            emit gGuiNavigator.GoBack();
            GoBackTo(ePatchViewPage);
        }
        int rebuilds = 0;
        // A rebuild starts from an emptied table.
        const auto counter = connect(PatchTable()->model(), &QAbstractItemModel::modelReset, this,
                                     [&rebuilds] { ++rebuilds; });
        QList<PatchItem> items;
        for (int ch = 0; ch < 3; ++ch) {
            PatchItem item;
            item.channel = BYTE(ch);
            item.make = Generic();
            item.model = Dimmer();
            item.fixtureId = PatchRig::cPageDimmerId;
            item.startDmx = ch;
            item.endDmx = ch;
            items << item;
        }
        QVERIFY(gPatchStore.AddPatch(items, true));
        QCOMPARE(rebuilds, 3);
        QCOMPARE(Column(PatchTable(), 1), QStringList({"U1:1", "U1:2", "U1:3"}));
        TapCell(PatchTable(), 2, 0);
        gUndoStack.undo();
        QCOMPARE(rebuilds, 6);
        QCOMPARE(PatchTable()->rowCount(), 0);
        QCOMPARE(FixtureTable()->rowCount(), 0);
        gUndoStack.redo();
        QCOMPARE(rebuilds, 9);
        QCOMPARE(PatchTable()->currentRow(), 0);
        disconnect(counter);

        // Hidden, the page follows nothing and keeps nothing.
        emit gGuiNavigator.GoBack();
        QVERIFY(WaitIdle());
        QCOMPARE(PatchTable()->rowCount(), 0);
        gUndoStack.undo();
        QCOMPARE(PatchTable()->rowCount(), 0);
    }

    // --- Partial unpatch ------------------------------------------------------

    void rows_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QList<int>>("starts");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("16 channels") << "Wash 16ch" << QList<int>({512, 100})
                                     << QStringList({"U1:101-116", "U2:1-16"});
        QTest::newRow("single slots") << "Dimmer" << QList<int>({4, 2}) << QStringList({"U1:3", "U1:5"});
    }

    // One row per fixture, in address order; opened from the patch page.
    void rows()
    {
        QFETCH(QString, model);
        QFETCH(QList<int>, starts);
        QFETCH(QStringList, rows);
        SetWings(1);
        const QString make = model == Dimmer() ? Generic() : QStringLiteral("Acme");
        for (const int start : starts)
            QVERIFY(Patch(6, make, model, start));
        QVERIFY(Open(ePatchPage));
        Select({6});
        Page()->OnBtnUnpatch();
        QVERIFY(WaitIdle());
        QCOMPARE(gGuiNavigator.CurrentPageId(), eUnpatchPage);
        QCOMPARE(UnpatchRows(), rows);
        QCOMPARE(Child<QLabel>(Unpatch(), "lblTitle")->text(), QStringLiteral("Unpatch fixture 7"));
        for (QPushButton* button : SelectButtons()) {
            QVERIFY(button->isCheckable());
            QVERIFY(!button->isChecked());
            QCOMPARE(button->size(), QSize(80, 40));
        }
    }

    // Apply removes the fixtures marked, as one undo step, and goes back.
    void apply_data()
    {
        QTest::addColumn<QString>("marking");
        QTest::addColumn<QList<int>>("left");
        QTest::addColumn<int>("steps");
        QTest::newRow("nothing marked") << "" << QList<int>({0, 9, 30}) << 0;
        QTest::newRow("the second") << "t" << QList<int>({0, 30}) << 1;
        QTest::newRow("select all") << "all" << QList<int>() << 1;
        QTest::newRow("select all, unselect all") << "none" << QList<int>({0, 9, 30}) << 0;
    }

    void apply()
    {
        QFETCH(QString, marking);
        QFETCH(QList<int>, left);
        QFETCH(int, steps);
        for (const int start : {9, 0, 30})
            QVERIFY(Patch(2, Generic(), Dimmer(), start));
        QVERIFY(Open(ePatchPage));
        Select({2});
        QVERIFY(Open(eUnpatchPage));
        if (marking == QLatin1String("t"))
            SelectButtons().at(1)->click();
        if (marking == QLatin1String("all") || marking == QLatin1String("none"))
            Child<QPushButton>(Unpatch(), "btnSelectAll")->click();
        if (marking == QLatin1String("none"))
            Child<QPushButton>(Unpatch(), "btnUnselectAll")->click();
        Unpatch()->OnSoftBtn1();
        GoBackTo(ePatchPage);
        QList<int> starts = Starts(2);
        std::sort(starts.begin(), starts.end());
        QCOMPARE(starts, left);
        QCOMPARE(gPatchStore.IsPatched(2), !left.isEmpty());
        QCOMPARE(gUndoStack.count(), steps);
        if (steps == 0)
            return;
        QCOMPARE(gUndoStack.text(0), QStringLiteral("Fader 3 partial unpatch"));
        gUndoStack.undo();
        QList<int> all = Starts(2);
        std::sort(all.begin(), all.end());
        QCOMPARE(all, QList<int>({0, 9, 30}));
    }

    void cancel()
    {
        QVERIFY(Patch(2, Generic(), Dimmer(), 0));
        QVERIFY(Patch(2, Generic(), Dimmer(), 5));
        QVERIFY(Open(ePatchPage));
        Select({2});
        QVERIFY(Open(eUnpatchPage));
        Child<QPushButton>(Unpatch(), "btnSelectAll")->click();
        Unpatch()->OnSoftBtn3();
        GoBackTo(ePatchPage);
        QCOMPARE(Starts(2), QList<int>({0, 5}));
        QCOMPARE(gUndoStack.count(), 0);
    }

    // Without exactly one selected channel there is nothing to list, and the
    // title names no channel.
    void noChannel_data()
    {
        QTest::addColumn<QList<int>>("selected");
        QTest::newRow("none") << QList<int>();
        QTest::newRow("two") << QList<int>({0, 1});
    }

    void noChannel()
    {
        QFETCH(QList<int>, selected);
        QVERIFY(Patch(0, Generic(), Dimmer(), 0));
        QVERIFY(Patch(0, Generic(), Dimmer(), 5));
        QVERIFY(Patch(1, Generic(), Dimmer(), 7));
        QVERIFY(Open(ePatchPage));
        Select(selected);
        QVERIFY(Open(eUnpatchPage));
        QVERIFY(UnpatchRows().isEmpty());
        QCOMPARE(Child<QLabel>(Unpatch(), "lblTitle")->text(), QStringLiteral("Unpatch fixture"));
        Unpatch()->OnSoftBtn1();
        GoBackTo(ePatchPage);
        QCOMPARE(gUndoStack.count(), 0);
    }

    // Each showing lists the fixtures of that moment only.
    void secondShowing()
    {
        QVERIFY(Patch(0, Generic(), Dimmer(), 0));
        QVERIFY(Patch(0, Generic(), Dimmer(), 5));
        QVERIFY(Patch(1, Generic(), Dimmer(), 7));
        QVERIFY(Patch(1, Generic(), Dimmer(), 9));
        QVERIFY(Patch(1, Generic(), Dimmer(), 11));
        QVERIFY(Open(ePatchPage));
        Select({0});
        QVERIFY(Open(eUnpatchPage));
        QCOMPARE(UnpatchRows(), QStringList({"U1:1", "U1:6"}));
        Unpatch()->OnSoftBtn3();
        GoBackTo(ePatchPage);
        Select({1});
        QVERIFY(Open(eUnpatchPage));
        QCOMPARE(UnpatchRows(), QStringList({"U1:8", "U1:10", "U1:12"}));
        QCOMPARE(SelectButtons().size(), 3);
        QCOMPARE(Child<QLabel>(Unpatch(), "lblTitle")->text(), QStringLiteral("Unpatch fixture 2"));
    }
};

TESSRA_TEST_MAIN(PatchViewTest)
#include "tst_patchview.moc"
