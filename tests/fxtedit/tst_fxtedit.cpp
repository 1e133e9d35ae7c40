#include "BoundedRoundTrip.h"
#include "CustomFxt.h"
#include "EngineRig.h"
#include "FakeWings.h"
#include "FixtureFiles.h"
#include "FixtureLibrary.h"
#include "FormGeometry.h"
#include "FxtEdit.h"
#include "HwApi.h"
#include "Merger.h"
#include "MsgBox.h"
#include "NameFieldsRead.h"
#include "PageSeam.h"
#include "PageTestBase.h"
#include "PatchRig.h"
#include "PatchStore.h"
#include "ServiceWiring.h"
#include "TestMain.h"
#include "TouchRows.h"
#include "WingCtrl.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>

// The custom fixture editor over the page library served by the real
// library thread and the engine on the test's thread: its checks and saves
// (read back with sqlite3), the Load tab's lists, loading and deleting, the
// attribute list, the channel table with its defaults and the live test
// frame the faders drive.
class FxtEditTest : public PageTestBase
{
    Q_OBJECT

    static FxtEdit* Page() { return qobject_cast<FxtEdit*>(gGuiNavigator.GetPage(eFxtEditPage)); }

    template <typename T>
    static T* Ui(const char* name)
    {
        return Child<T>(Page(), name);
    }

    static QTabWidget* Tabs() { return Ui<QTabWidget>("tabs"); }
    static QTableWidget* Attributes() { return Ui<QTableWidget>("tblAttributes"); }
    static QTableWidget* ChannelTable() { return Ui<QTableWidget>("tblPatch"); }

    static void Settle()
    {
        for (int round = 0; round < 8; ++round) {
            FixtureLibrary::GetId(QString(), QString());
            QCoreApplication::sendPostedEvents();
        }
    }

    static bool Open()
    {
        gGuiNavigator.GotoPage(eFxtEditPage);
        const bool open = WaitIdle() && gGuiNavigator.CurrentPageId() == eFxtEditPage;
        Settle();
        return open;
    }

    // The Load tab with its lists filled.
    static void ToLoad()
    {
        Tabs()->setCurrentIndex(FxtEdit::eTabLoad);
        Settle();
    }

    // Makes the row of that text current in a list of the Load tab, as a
    // tap does, and lets the library answer.
    static void Choose(const char* listName, const QString& text)
    {
        auto* list = Ui<QListWidget>(listName);
        const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
        QVERIFY2(!found.isEmpty(), qPrintable(text));
        list->setCurrentItem(found.first());
        Settle();
    }

    static void SetWings(int wings)
    {
        WingCtrlTest::SetConnected(0, wings >= 1);
        WingCtrlTest::SetConnected(1, wings >= 2);
    }

    // A live fader (1..48) at a 16-bit level, as the board reports it.
    void Fader(int fader, int level) { mRig->MoveFader(EngineRig::LiveFader(fader - 1), level); }

    // The attribute to add: name, channel and kind, then Add.
    static void Add(const QString& name, int channel, bool fine = false)
    {
        Ui<QLineEdit>("edtAttribute")->setText(name);
        Ui<QSpinBox>("edtChNum")->setValue(channel);
        if (Ui<QPushButton>("btnFine")->isChecked() != fine)
            Ui<QPushButton>("btnFine")->click();
        Ui<QPushButton>("btnAddAttr")->click();
    }

    // The channel table's rows, "ch|fine|default|name".
    static QStringList ChannelRows()
    {
        QStringList rows;
        for (int row = 0; row < ChannelTable()->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < 4; ++column) {
                const QTableWidgetItem* item = ChannelTable()->item(row, column);
                cells << (item ? item->text() : QString());
            }
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }

    static void ToInfo()
    {
        Tabs()->setCurrentIndex(FxtEdit::eTabInfo);
    }

    static void SetFields(const QString& make, const QString& model, int footprint = -1)
    {
        Ui<QLineEdit>("edtVendor")->setText(make);
        Ui<QLineEdit>("edtModel")->setText(model);
        if (footprint >= 0)
            Ui<QSpinBox>("spinFootprint")->setValue(footprint);
    }

    // The custom fixtures of that make and model in the database.
    static QString StoredRows(const QString& make, const QString& model)
    {
        return FixtureFiles::Query(CustomFxt::DatabasePath(),
                                   QStringLiteral("SELECT f.id, a.name, a.channel, a.fine_chan, a.home FROM fixtures f "
                                                  "JOIN attributes a ON a.parent_id = f.id WHERE f.manufacturer = '%1' "
                                                  "AND f.model = '%2' ORDER BY a.channel;")
                                       .arg(make, model));
    }

    static QString FixtureCount(const QString& make, const QString& model)
    {
        return FixtureFiles::Query(CustomFxt::DatabasePath(),
                                   QStringLiteral("SELECT COUNT(*) FROM fixtures WHERE manufacturer = '%1' AND "
                                                  "model = '%2';")
                                       .arg(make, model));
    }

    // A definition of the editor saved as a custom fixture (no boxes but the
    // confirmation), leaving the editor.
    void SaveAs(const QString& make, const QString& model, const QList<QPair<QString, int>>& rows)
    {
        QVERIFY(Open());
        for (const auto& row : rows)
            Add(row.first, row.second);
        ToInfo();
        SetFields(make, model);
        OperatorAnswers operatorAnswers;
        operatorAnswers.Key(OperatorAnswers::eYes);
        Page()->OnSoftBtn3();
        QVERIFY(Answered(operatorAnswers));
        QCOMPARE(gGuiNavigator.CurrentPageId(), eHomePage);
    }

    // Empties the editor through its own Clear (answered Yes).
    void ClearEditor()
    {
        OperatorAnswers operatorAnswers;
        operatorAnswers.Key(OperatorAnswers::eYes);
        Page()->OnClearEditor();
        QVERIFY(Answered(operatorAnswers));
    }

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(FormGeometry::UseConsoleStyleSheet(&why), qPrintable(why));
        QVERIFY(PatchRig::StartPageLibrary());
        mRig.reset(new EngineRig);
        // The library's own boxes reach the pages as the console wires them.
        ConnectPagesToEngine();
        StartPages();
        mTestTimer = new ManualRepeatingTimer(40);
        Page()->SetTestFrameTimer(mTestTimer);
    }

    void cleanupTestCase()
    {
        StopPages();
        PageSeam::Install(PageSeam::T_Pages());
        mRig.reset();
        PatchRig::Stop();
    }

    void init()
    {
        GoHome();
        Settle();
        SetWings(0);
        mRig->Reset();
        QVERIFY(Open());
        ClearEditor();
        GoHome();
    }

    // --- Validation ---------------------------------------------------------

    void validation_data()
    {
        QTest::addColumn<QString>("make");
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("attributes");
        QTest::addColumn<int>("footprint");
        QTest::addColumn<QString>("errors");
        QTest::newRow("nothing") << "" << "" << 0 << 3
                                 << "No Manufacturer specified, please enter 'UNKNOWN' if not known.<br>No Model "
                                    "specified.<br>No attributes specified.";
        QTest::newRow("model missing") << "Acme" << "" << 2 << 2 << "<br>No Model specified.";
        QTest::newRow("footprint below the rows") << "Acme" << "Test" << 12 << 10 << "<br>DMX Footprint is incorrect";
    }

    // One box with every error, nothing stored.
    void validation()
    {
        QFETCH(QString, make);
        QFETCH(QString, model);
        QFETCH(int, attributes);
        QFETCH(int, footprint);
        QFETCH(QString, errors);
        QVERIFY(Open());
        for (int ch = 1; ch <= attributes; ++ch)
            Add(QStringLiteral("Attr %1").arg(ch), ch);
        Ui<QSpinBox>("spinFootprint")->setValue(footprint);
        ToInfo();
        SetFields(make, model);
        QVERIFY(Ui<QPushButton>("btnSave")->isEnabled());
        OperatorAnswers operatorAnswers;
        operatorAnswers.Key(OperatorAnswers::eYes);
        Page()->OnSoftBtn3();
        QVERIFY(Answered(operatorAnswers));
        QCOMPARE(operatorAnswers.Asked(), QStringList({"Fixture Editor"}));
        QCOMPARE(LastBoxText(), QStringLiteral("The following errors have been identified:<br><br>") + errors);
        QCOMPARE(gGuiNavigator.CurrentPageId(), eFxtEditPage);
        // The page comes back from the box as it was.
        QCOMPARE(Tabs()->currentIndex(), int(FxtEdit::eTabInfo));
        QVERIFY(Ui<QPushButton>("btnSave")->isEnabled());
        QCOMPARE(Ui<QLineEdit>("edtVendor")->text(), make);
        QCOMPARE(FixtureCount(make, model), QStringLiteral("0"));
    }

    // A footprint above the channels in use leaves unassigned channels; a
    // row beyond the footprint is refused.
    void footprintChecks()
    {
        QVERIFY(Open());
        for (int ch = 1; ch <= 12; ++ch)
            Add(QStringLiteral("Attr %1").arg(ch), ch);
        Ui<QSpinBox>("spinFootprint")->setValue(300);
        ToInfo();
        QCOMPARE(ChannelTable()->rowCount(), 300);
        SetFields(QStringLiteral("Acme"), QStringLiteral("Big"));
        OperatorAnswers operatorAnswers;
        operatorAnswers.Key(OperatorAnswers::eYes);
        Page()->OnSave();
        QVERIFY(Answered(operatorAnswers));
        QCOMPARE(operatorAnswers.Asked(), QStringList({"Fixture Editor"}));
        QCOMPARE(LastBoxText(), QStringLiteral("The custom fixture definition has been added to your library."));
        QCOMPARE(FixtureCount(QStringLiteral("Acme"), QStringLiteral("Big")), QStringLiteral("1"));

        QVERIFY(Open());
        ClearEditor();
        Add(QStringLiteral("Dim"), 1);
        Add(QStringLiteral("Far"), 12);
        Ui<QSpinBox>("spinFootprint")->setValue(10);
        ToInfo();
        SetFields(QStringLiteral("Acme"), QStringLiteral("Short"));
        operatorAnswers.Key(OperatorAnswers::eYes);
        Page()->OnSave();
        QVERIFY(Answered(operatorAnswers));
        QCOMPARE(LastBoxText(),
                 QStringLiteral("The following errors have been identified:<br><br><br>DMX Footprint is incorrect"));
        QCOMPARE(FixtureCount(QStringLiteral("Acme"), QStringLiteral("Short")), QStringLiteral("0"));
    }

    // A fine channel without its coarse row above it is refused.
    void fineOnly()
    {
        QVERIFY(Open());
        Add(QStringLiteral("Dimmer"), 1);
        Add(QStringLiteral("Pan"), 2, true);
        ToInfo();
        QCOMPARE(ChannelRows(), QStringList({"1||0|Dimmer", "|2|32767|Pan"}));
        SetFields(QStringLiteral("Acme"), QStringLiteral("Lone <fine>"));
        OperatorAnswers operatorAnswers;
        operatorAnswers.Key(OperatorAnswers::eYes);
        Page()->OnSave();
        QVERIFY(Answered(operatorAnswers));
        QCOMPARE(LastBoxText(), QStringLiteral("The following errors have been identified:<br><br><br>Attribute Pan "
                                               "cannot have the fine channel only."));
        QCOMPARE(FixtureCount(QStringLiteral("Acme"), QStringLiteral("Lone <fine>")), QStringLiteral("0"));
    }

    // --- Save -----------------------------------------------------------------

    void overwrite_data()
    {
        QTest::addColumn<QString>("make");
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("failStore");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("no") << "Own" << "Blinder" << int(OperatorAnswers::eNo) << false << false;
        QTest::newRow("yes") << "Own" << "Blinder" << int(OperatorAnswers::eYes) << false << true;
        QTest::newRow("yes, the store fails") << "Own" << "Blinder" << int(OperatorAnswers::eYes) << true << false;
        // The library's fixture of that name does not hide the custom one.
        QTest::newRow("beside a library fixture, no")
            << "Acme" << "Wash 16ch" << int(OperatorAnswers::eNo) << false << false;
        QTest::newRow("beside a library fixture, yes")
            << "Acme" << "Wash 16ch" << int(OperatorAnswers::eYes) << false << true;
    }

    // The same make and model as a custom fixture: the operator is asked;
    // the old definition goes only with the new one stored in its place.
    void overwrite()
    {
        QFETCH(QString, make);
        QFETCH(QString, model);
        QFETCH(int, answer);
        QFETCH(bool, failStore);
        QFETCH(bool, replaced);
        T_Attribute old;
        old.name = QStringLiteral("Intensity");
        old.channel = 1;
        QVERIFY(FixtureLibrary::AddCustom(make, model, {old}));
        const QString before = StoredRows(make, model);

        QVERIFY(Open());
        Add(QStringLiteral("Red"), 1);
        Add(QStringLiteral("Green"), 2);
        ToInfo();
        SetFields(make, model);
        OperatorAnswers operatorAnswers;
        operatorAnswers.Key(OperatorAnswers::E_Key(answer));
        if (failStore)
            operatorAnswers.Key(OperatorAnswers::eYes);
        if (replaced)
            operatorAnswers.Key(OperatorAnswers::eYes);
        if (failStore)
            gCustomFxt.FailNextStore();
        Page()->OnSave();
        QVERIFY(Answered(operatorAnswers));
        QCOMPARE(operatorAnswers.Asked().first(), QStringLiteral("Fixture Editor"));
        // A failed store is told once, by the library.
        QCOMPARE(operatorAnswers.Asked().size(), answer == int(OperatorAnswers::eNo) ? 1 : 2);
        QCOMPARE(FixtureCount(make, model), QStringLiteral("1"));
        if (replaced) {
            QVERIFY(StoredRows(make, model).contains(QStringLiteral("|Red|1|-1|255")));
            QVERIFY(!StoredRows(make, model).contains(QStringLiteral("Intensity")));
            QCOMPARE(gGuiNavigator.CurrentPageId(), eHomePage);
        } else {
            QCOMPARE(StoredRows(make, model), before);
            QCOMPARE(gGuiNavigator.CurrentPageId(), eFxtEditPage);
            QCOMPARE(Tabs()->currentIndex(), int(FxtEdit::eTabInfo));
        }
        QVERIFY(FixtureLibrary::DeleteCustom(make, model));
    }

    // A library fixture's make and model: stored beside it, no question.
    void besideLibraryFixture()
    {
        SaveAs(QStringLiteral("Acme"), QStringLiteral("Wash 16ch"), {{QStringLiteral("Intensity"), 1}});
        QCOMPARE(FixtureLibrary::GetId(QStringLiteral("Acme"), QStringLiteral("Wash 16ch")),
                 PatchRig::cPageWashId);
        QVERIFY(FixtureLibrary::GetId(QStringLiteral("Acme"), QStringLiteral("Wash 16ch (custom)")) >=
                FixtureLibrary::cFirstCustomId);
        // The editor still holds the definition.
        QVERIFY(Open());
        QCOMPARE(Column(Attributes(), 2), QStringList({"Intensity"}));
        ToInfo();
        QCOMPARE(Ui<QLineEdit>("edtModel")->text(), QStringLiteral("Wash 16ch"));
        QVERIFY(FixtureLibrary::DeleteCustom(QStringLiteral("Acme"), QStringLiteral("Wash 16ch")));
    }

    // --- Delete and lists ---------------------------------------------------

    void lists()
    {
        QVERIFY(Open());
        ToLoad();
        auto* vendors = Ui<QListWidget>("lstVendors");
        QCOMPARE(Rows(vendors).first(), QStringLiteral("Generic"));
        QCOMPARE(Rows(vendors).count(QStringLiteral("Generic")) + Rows(vendors).count(QStringLiteral("generic")) +
                     Rows(vendors).count(QStringLiteral("GENERIC")),
                 1);
        QCOMPARE(Rows(Ui<QListWidget>("lstModels")), QStringList({"Dimmer", "Dimmer (custom)", "Spot 10ch"}));
        Choose("lstModels", QStringLiteral("Dimmer"));
        QVERIFY(Ui<QPushButton>("btnDelete")->isHidden());
        QVERIFY(Ui<QLabel>("lblDelete")->isHidden());
        Choose("lstModels", QStringLiteral("Dimmer (custom)"));
        QVERIFY(!Ui<QPushButton>("btnDelete")->isHidden());
        QVERIFY(!Ui<QLabel>("lblDelete")->isHidden());
    }

    // The last custom fixture of a make the library does not know takes the
    // make with it; the first make is chosen then.
    // The pre-defined names show ten rows at once, as they always did; the
    // makes and models of the Load tab nearly as many; rows a finger picks
    // in a dragged list.
    void listsShowTheirRows()
    {
        QVERIFY(Open());
        auto* names = Ui<QListWidget>("lstCommonAttr");
        const int row = names->visualItemRect(names->item(0)).height();
        QVERIFY(row >= TouchRows::cDenseRowSize);
        QVERIFY2(names->viewport()->height() / row >= 10, qPrintable(QString::number(names->viewport()->height())));
        ToLoad();
        for (const char* name : {"lstVendors", "lstModels"}) {
            auto* list = Ui<QListWidget>(name);
            QVERIFY2(list->count() > 0, name);
            const int height = list->visualItemRect(list->item(0)).height();
            QVERIFY2(height >= TouchRows::cDenseRowSize && list->viewport()->height() / height >= 9, name);
        }
    }

    void deleteLastOfMake()
    {
        T_Attribute intensity;
        intensity.name = QStringLiteral("Intensity");
        intensity.channel = 1;
        QVERIFY(FixtureLibrary::AddCustom(QStringLiteral("Zeta"), QStringLiteral("Lamp"), {intensity}));
        QVERIFY(Open());
        ToLoad();
        Choose("lstVendors", QStringLiteral("Zeta"));
        auto* vendors = Ui<QListWidget>("lstVendors");
        QCOMPARE(Rows(Ui<QListWidget>("lstModels")), QStringList({"Lamp (custom)"}));
        OperatorAnswers operatorAnswers;
        operatorAnswers.Key(OperatorAnswers::eYes);
        Ui<QPushButton>("btnDelete")->click();
        QVERIFY(Answered(operatorAnswers));
        QCOMPARE(LastBoxText(), QStringLiteral("Are you sure you wish to permanently delete custom fixture<br>Zeta:Lamp"));
        Settle();
        QVERIFY(!Rows(vendors).contains(QStringLiteral("Zeta")));
        QCOMPARE(vendors->currentRow(), 0);
        QCOMPARE(FixtureLibrary::GetId(QStringLiteral("Zeta"), QStringLiteral("Lamp")), -1);
    }

    // Loading a type fills the attribute list (fine channels as rows of
    // their own) and moves on a tab; an answer for a type left is dropped.
    void load()
    {
        QVERIFY(Open());
        ToLoad();
        Choose("lstVendors", QStringLiteral("Generic"));
        Choose("lstModels", QStringLiteral("Spot 10ch"));
        // Another model chosen before the answer came: it is dropped.
        Ui<QPushButton>("btnLoad")->click();
        Choose("lstModels", QStringLiteral("Dimmer"));
        QCOMPARE(Attributes()->rowCount(), 0);
        QCOMPARE(Tabs()->currentIndex(), int(FxtEdit::eTabLoad));

        Choose("lstModels", QStringLiteral("Spot 10ch"));
        Ui<QPushButton>("btnLoad")->click();
        // The answer comes while the operator is on the Attributes tab already.
        Tabs()->setCurrentIndex(FxtEdit::eTabAttributes);
        Settle();
        QCOMPARE(Tabs()->currentIndex(), int(FxtEdit::eTabInfo));
        QCOMPARE(Column(Attributes(), 0), QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
        QCOMPARE(Column(Attributes(), 1).mid(0, 3), QStringList({"No", "No", "Yes"}));
        QCOMPARE(Ui<QSpinBox>("spinFootprint")->value(), 10);
    }

    // A custom fixture beside a library fixture of the same name can be
    // deleted; the library's stays.
    void deleteBesideLibraryFixture()
    {
        QVERIFY(Open());
        ToLoad();
        Choose("lstVendors", QStringLiteral("Generic"));
        Choose("lstModels", QStringLiteral("Dimmer (custom)"));
        OperatorAnswers operatorAnswers;
        operatorAnswers.Key(OperatorAnswers::eYes);
        Ui<QPushButton>("btnDelete")->click();
        QVERIFY(Answered(operatorAnswers));
        QCOMPARE(LastBoxText(),
                 QStringLiteral("Are you sure you wish to permanently delete custom fixture<br>Generic:Dimmer"));
        Settle();
        QCOMPARE(Rows(Ui<QListWidget>("lstModels")), QStringList({"Dimmer", "Spot 10ch"}));
        QCOMPARE(FixtureLibrary::GetId(QStringLiteral("Generic"), QStringLiteral("Dimmer")), PatchRig::cPageDimmerId);
        // Back for the tests after this one.
        T_Attribute intensity;
        intensity.name = QStringLiteral("Intensity");
        intensity.channel = 1;
        QVERIFY(FixtureLibrary::AddCustom(QStringLiteral("Generic"), QStringLiteral("Dimmer"), {intensity}));
    }

    // The soft keys act only where their buttons would.
    void softKeys()
    {
        QVERIFY(Open());
        Add(QStringLiteral("Intensity"), 1);
        Tabs()->setCurrentIndex(FxtEdit::eTabLoad);
        Page()->OnSoftBtn1();
        QCOMPARE(Tabs()->currentIndex(), int(FxtEdit::eTabLoad));
        Page()->OnSoftBtn3();
        Page()->OnSoftBtn2();
        QCOMPARE(Tabs()->currentIndex(), int(FxtEdit::eTabAttributes));
        Page()->OnSoftBtn3();
        Page()->OnSoftBtn2();
        QCOMPARE(Tabs()->currentIndex(), int(FxtEdit::eTabInfo));
        Page()->OnSoftBtn2();
        QCOMPARE(Tabs()->currentIndex(), int(FxtEdit::eTabInfo));
        ClearEditor();
        Page()->OnSoftBtn1();
        Page()->OnSoftBtn2();
        QCOMPARE(Ui<QSpinBox>("spinFootprint")->value(), 0);
        QVERIFY(!Ui<QPushButton>("btnSave")->isEnabled());
        OperatorAnswers operatorAnswers;
        Page()->OnSoftBtn3();
        QVERIFY(operatorAnswers.Asked().isEmpty());
        QCOMPARE(gGuiNavigator.CurrentPageId(), eFxtEditPage);
    }

    // --- Attributes -----------------------------------------------------------

    void addressButtons_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("address");
        QTest::newRow("512 +1") << 512 << "btnInc1" << 1;
        QTest::newRow("1 -1") << 1 << "btnDec1" << 512;
        QTest::newRow("505 +10") << 505 << "btnInc10" << 1;
        QTest::newRow("10 -10") << 10 << "btnDec10" << 512;
        QTest::newRow("5 -10") << 5 << "btnDec10" << 512;
        QTest::newRow("11 -10") << 11 << "btnDec10" << 1;
    }

    void addressButtons()
    {
        QFETCH(int, start);
        QFETCH(QString, button);
        QFETCH(int, address);
        QVERIFY(Open());
        Ui<QSpinBox>("spinDmxAddr")->setValue(start);
        Page()->findChild<QPushButton*>(button)->click();
        QCOMPARE(Ui<QSpinBox>("spinDmxAddr")->value(), address);
    }

    void channelField()
    {
        QVERIFY(Open());
        auto* channel = Ui<QSpinBox>("edtChNum");
        Add(QStringLiteral("A"), 47);
        QCOMPARE(channel->value(), 48);
        Ui<QPushButton>("btnChInc")->click();
        QCOMPARE(channel->value(), 48);
        Add(QStringLiteral("B"), 48);
        QCOMPARE(channel->value(), 1);
        Ui<QPushButton>("btnChDec")->click();
        QCOMPARE(channel->value(), 1);
    }

    // A 16-bit attribute: a coarse and a fine row of one name, one row of
    // the channel table; a name is used once per kind.
    void sixteenBit()
    {
        QVERIFY(Open());
        Add(QStringLiteral("Pan"), 1);
        Add(QStringLiteral("Pan"), 2, true);
        QCOMPARE(Column(Attributes(), 1), QStringList({"No", "Yes"}));
        QCOMPARE(Ui<QPushButton>("btnFine")->text(), QStringLiteral("No"));
        OperatorAnswers operatorAnswers;
        operatorAnswers.Key(OperatorAnswers::eYes);
        Add(QStringLiteral("Pan"), 3);
        QVERIFY(Answered(operatorAnswers));
        QCOMPARE(operatorAnswers.Asked(), QStringList({"Add Attribute"}));
        QCOMPARE(LastBoxText(), QStringLiteral("An Attribute with the name Pan already exists.<br>Each Attribute can "
                                               "only be used once.<br>Either delete the existing Attribute or use a "
                                               "different name"));
        QCOMPARE(Attributes()->rowCount(), 2);
        ToInfo();
        QCOMPARE(ChannelRows(), QStringList({"1|2|32767|Pan"}));
    }

    // A name on a channel that holds another replaces it.
    void replaceOnChannel()
    {
        QVERIFY(Open());
        Add(QStringLiteral("Red"), 3);
        Add(QStringLiteral("Blue"), 3);
        QCOMPARE(Column(Attributes(), 2), QStringList({"Blue"}));
        QCOMPARE(Column(Attributes(), 0), QStringList({"3"}));
    }

    void footprint()
    {
        QVERIFY(Open());
        auto* footprint = Ui<QSpinBox>("spinFootprint");
        Add(QStringLiteral("A"), 1);
        Add(QStringLiteral("B"), 5);
        QCOMPARE(footprint->value(), 5);
        footprint->setValue(3);
        emit footprint->editingFinished();
        QCOMPARE(footprint->value(), 5);
        footprint->setValue(8);
        emit footprint->editingFinished();
        QCOMPARE(footprint->value(), 8);
        Add(QStringLiteral("C"), 2);
        QCOMPARE(footprint->value(), 5);
    }

    void unassignedChannels()
    {
        QVERIFY(Open());
        for (int ch = 1; ch <= 4; ++ch)
            Add(QStringLiteral("Attr %1").arg(ch), ch);
        Ui<QSpinBox>("spinFootprint")->setValue(6);
        ToInfo();
        QCOMPARE(ChannelRows().mid(4), QStringList({"||0|------", "||0|------"}));
        QCOMPARE(ChannelRows().size(), 6);
    }

    // --- Channel table and test frame -----------------------------------------

    void defaults()
    {
        Fader(3, 40000);
        QVERIFY(Open());
        Add(QStringLiteral("Red"), 1);
        Add(QStringLiteral("Pan"), 4);
        Add(QStringLiteral("Pan"), 5, true);
        Add(QStringLiteral("RED"), 3);
        Add(QStringLiteral("HAZE"), 2);
        ToInfo();
        QCOMPARE(ChannelRows(), QStringList({"1||255|Red", "2||---|HAZE", "3||156|RED", "4|5|32767|Pan"}));
        QCOMPARE(ChannelTable()->item(0, 2)->foreground().color(), QColor(128, 128, 128));
        QCOMPARE(ChannelTable()->item(3, 2)->foreground().color(), QColor(128, 128, 128));
        QVERIFY(ChannelTable()->item(2, 2)->foreground().color() != QColor(128, 128, 128));
        // On the Information tab the faders set the defaults of their rows.
        Fader(2, 65535);
        QCOMPARE(ChannelRows().at(1), QStringLiteral("2||255|HAZE"));
        Fader(1, 0);
        QCOMPARE(ChannelRows().at(0), QStringLiteral("1||255|Red"));
    }

    void sixteenBitFromFaders()
    {
        QVERIFY(Open());
        Add(QStringLiteral("Focus"), 1);
        Add(QStringLiteral("Focus"), 2, true);
        ToInfo();
        Fader(1, 65535);
        Fader(2, 0);
        QCOMPARE(ChannelRows(), QStringList({"1|2|65280|Focus"}));
        Fader(2, 65535);
        QCOMPARE(ChannelRows(), QStringList({"1|2|65535|Focus"}));
    }

    // A fine channel below its coarse one is not joined to it.
    void fineAboveCoarse()
    {
        QVERIFY(Open());
        Add(QStringLiteral("Tilt"), 2, true);
        Add(QStringLiteral("Tilt"), 3);
        ToInfo();
        QCOMPARE(ChannelRows(), QStringList({"3||127|Tilt", "||0|------", "|2|32767|Tilt"}));
    }

    void testFrame_data()
    {
        QTest::addColumn<int>("wings");
        QTest::addColumn<int>("fader");
        QTest::addColumn<int>("slot");
        QTest::newRow("fader 1, no wings") << 0 << 1 << 499;
        QTest::newRow("fader 13, no wings") << 0 << 13 << 511;
        QTest::newRow("fader 14, no wings") << 0 << 14 << 0;
        QTest::newRow("fader 13, two wings") << 2 << 13 << 511;
        QTest::newRow("fader 14, two wings") << 2 << 14 << 512;
    }

    // The faders drive consecutive slots from the address, round the slots
    // of the connected boards; the merger gets the frame while shown.
    void testFrame()
    {
        QFETCH(int, wings);
        QFETCH(int, fader);
        QFETCH(int, slot);
        SetWings(wings);
        QVERIFY(Open());
        Ui<QSpinBox>("spinDmxAddr")->setValue(500);
        Page()->FillTestFrame();
        Fader(fader, 65535);
        QCOMPARE(Page()->TestFrame().size(), NumDmxSlots());
        QCOMPARE(quint8(Page()->TestFrame().at(slot)), quint8(255));
        QCOMPARE(Page()->TestFrame().count(char(0)), NumDmxSlots() - 1);
        mTestTimer->Fire();
        QVERIFY(mRig->Tick(1));
        QCOMPARE(quint8(mRig->Frame().at(slot)), quint8(255));
        QCOMPARE(mRig->Frame().count(char(0)), mRig->Frame().size() - 1);
    }

    void clearResets()
    {
        QVERIFY(Open());
        Add(QStringLiteral("Red"), 4);
        Ui<QSpinBox>("spinDmxAddr")->setValue(100);
        Fader(1, 65535);
        ToInfo();
        SetFields(QStringLiteral("Acme"), QStringLiteral("Gone"));
        ClearEditor();
        QCOMPARE(Ui<QSpinBox>("spinDmxAddr")->value(), 1);
        QCOMPARE(Ui<QSpinBox>("spinFootprint")->value(), 0);
        QCOMPARE(Attributes()->rowCount(), 0);
        QVERIFY(Ui<QLineEdit>("edtVendor")->text().isEmpty());
        QVERIFY(Ui<QLineEdit>("edtModel")->text().isEmpty());
        QCOMPARE(quint8(Page()->TestFrame().at(0)), quint8(255));
    }

    // A long make or model typed in shows its start again once the field is
    // left, cut after a whole letter, so that the operator reads the name
    // from its beginning; the name itself stays whole.
    void longNameShowsItsStart_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("make") << "edtVendor";
        QTest::newRow("model") << "edtModel";
    }

    void longNameShowsItsStart()
    {
        QFETCH(QString, field);
        QVERIFY(Open());
        ToInfo();
        auto* edit = Ui<QLineEdit>(qPrintable(field));
        QApplication::setActiveWindow(edit->window());
        QTRY_VERIFY(edit->window()->isActiveWindow());
        edit->setFocus(Qt::MouseFocusReason);
        QVERIFY(edit->hasFocus());
        const QString name = QStringLiteral("Alpha Beam 300 - Option Stnd N - LinC Off, Full Range Mode");
        QTest::keyClicks(edit, name);
        QCOMPARE(edit->text(), name.left(edit->maxLength()));
        QVERIFY(edit->fontMetrics().horizontalAdvance(edit->text()) > edit->width());
        edit->clearFocus();
        const QString fault = ShownNameFault(edit);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QVERIFY(WaitIdle());
        SetFields(QString(), QString());
    }

    // The make and model fields take no more than a show keeps, the model
    // with the custom mark behind it: typing beyond is refused, and a
    // fixture of the longest names, patched, goes through a save and the
    // load's bounded reading whole, still the custom fixture it was.
    void longestNamesKeptWhole()
    {
        QVERIFY(Open());
        Add(QStringLiteral("Intensity"), 1);
        ToInfo();
        const QString make = LongName(cMaxCustomMakeLength + 45);
        const QString model = QStringLiteral("Model ") + LongName(cMaxCustomModelLength + 45);
        QTest::keyClicks(Ui<QLineEdit>("edtVendor"), make);
        QTest::keyClicks(Ui<QLineEdit>("edtModel"), model);
        const QString keptMake = make.left(cMaxCustomMakeLength);
        const QString keptModel = model.left(cMaxCustomModelLength);
        QCOMPARE(Ui<QLineEdit>("edtVendor")->text(), keptMake);
        QCOMPARE(Ui<QLineEdit>("edtModel")->text(), keptModel);
        OperatorAnswers operatorAnswers;
        operatorAnswers.Key(OperatorAnswers::eYes);
        Page()->OnSoftBtn3();
        QVERIFY(Answered(operatorAnswers));
        QCOMPARE(gGuiNavigator.CurrentPageId(), eHomePage);
        const auto forget = qScopeGuard([&] {
            PatchRig::Clear();
            FixtureLibrary::DeleteCustom(keptMake, keptModel);
        });

        const PatchItem patched = PatchRig::Item(0, keptModel + cCustomSuffix, 0, 0, keptMake);
        QVERIFY(patched.fixtureId >= FixtureLibrary::cFirstCustomId);
        QVERIFY(gPatchStore.AddPatch({patched}, false));
        const QStringList cuts = BoundedRoundTrip([](ShowWriter& show) { gPatchStore.Save(show); },
                                                  [](QSettings& show) { gPatchStore.Load(show); });
        QVERIFY2(cuts.isEmpty(), qPrintable(cuts.join(QLatin1Char('\n'))));
        const PatchItem loaded = gPatchStore.GetItem(0);
        QCOMPARE(loaded.make, keptMake);
        QCOMPARE(loaded.model, patched.model);
        QCOMPARE(loaded.fixtureId, patched.fixtureId);
    }

    // Hidden, the page hands an empty frame once and follows no fader.
    void hidden()
    {
        QVERIFY(Open());
        Fader(1, 65535);
        mTestTimer->Fire();
        QVERIFY(mRig->Tick(1));
        QCOMPARE(quint8(mRig->Frame().at(0)), quint8(255));
        GoHome();
        QVERIFY(!mTestTimer->IsActive());
        QVERIFY(Page()->TestFrame().isEmpty());
        // The merger has the empty frame: the merged output again, with
        // nothing patched all dark.
        QVERIFY(mRig->Tick(1));
        QCOMPARE(mRig->Frame().count(char(0)), mRig->Frame().size());
        const int channel = Ui<QSpinBox>("edtChNum")->value();
        Fader(7, 65535);
        QCOMPARE(Ui<QSpinBox>("edtChNum")->value(), channel);
        QVERIFY(Page()->TestFrame().isEmpty());
    }

    // The tabs as the operator sees them.
    void forms()
    {
        QVERIFY(Open());
        Add(QStringLiteral("Intensity"), 1);
        FormGeometry::Verify(Page(), QRect(0, 0, 800, 480));
        ToInfo();
        FormGeometry::Verify(Page(), QRect(0, 0, 800, 480));
    }

private:
    QScopedPointer<EngineRig> mRig;
    ManualRepeatingTimer* mTestTimer = nullptr; // owned by the page
};

TESSRA_TEST_MAIN(FxtEditTest)
#include "tst_fxtedit.moc"
