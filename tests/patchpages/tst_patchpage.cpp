#include "AttributeLists.h"
#include "AttributeTable.h"
#include "ElidingItemDelegate.h"
#include "FormGeometry.h"
#include "PatchPagesRig.h"
#include "ShowSeam.h"
#include "TestMain.h"
#include "TouchRows.h"
#include "VirtKbd.h"
#include "WholeWordElision.h"

#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <algorithm>

// The patch page over the page library: the address block and its
// universes, patching and unpatching the selected channels with their boxes
// and undo steps, the search field and the lists of makes and models.
class PatchPageTest : public PatchPagesTest
{
    Q_OBJECT

    const QString cOwnMake = QStringLiteral("R&D <Lab>");
    const QString cOwnModel = QStringLiteral("Par <i>");

    static QLineEdit* Search() { return PatchChild<QLineEdit>("edtSearch"); }

    static void SetWings(int wings)
    {
        WingCtrlTest::SetConnected(0, wings >= 1);
        WingCtrlTest::SetConnected(1, wings >= 2);
    }

    // The patch page on top with that many wings.
    void OpenWith(int wings)
    {
        SetWings(wings);
        QVERIFY(Open(ePatchPage));
    }

    // Focus on the search field, as a tap on it gives.
    void FocusSearch()
    {
        QApplication::setActiveWindow(mFrame);
        Search()->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        QVERIFY(Search()->hasFocus());
    }


    // Patch pressed (its button, or the soft key under it) is refused: one
    // "Patch Error" box that says so, answered Ok, and no undo step.
    static void PatchRefused(const QString& says, bool softKey = false)
    {
        OperatorAnswers operatorAnswers;
        operatorAnswers.Key(OperatorAnswers::eYes);
        if (softKey)
            Page()->OnSoftBtn1();
        else
            Page()->OnBtnPatch();
        QVERIFY(Answered(operatorAnswers));
        QCOMPARE(operatorAnswers.Asked(), QStringList({"Patch Error"}));
        QVERIFY2(LastBoxText().contains(says), qPrintable(LastBoxText()));
        QCOMPARE(gUndoStack.count(), 0);
    }

    // Types a whole search text at once and lets both libraries answer.
    static void TypeSearch(const QString& text)
    {
        Search()->setText(text);
        Settle();
    }

    // The names of an attribute list as the patch page's attribute table
    // shows them, as plain elision at the end would in the same cells, and
    // as the whole-word elision did; and the room a cut name has.
    struct TableNames
    {
        QStringList shown;
        QStringList plain;
        QStringList wholeWords;
        int width = 0;
    };

    // A list of names as attributes on channels 1, 2, 3... at home 0: the
    // narrowest "Ch" and "Default" a list of its length has.
    static TableNames ShowInAttributeTable(const QStringList& names)
    {
        QList<T_Attribute> attributes;
        for (const QString& name : names) {
            T_Attribute attribute;
            attribute.name = name;
            attribute.channel = attributes.size() + 1;
            attributes << attribute;
        }
        return ShowInAttributeTable(attributes);
    }

    // The attributes as the table shows them, its "Ch" and "Default" as wide
    // as their widest values (fine channels, five-digit homes) make them:
    // the names get the room they really have.
    static TableNames ShowInAttributeTable(const QList<T_Attribute>& attributes)
    {
        auto* info = PatchChild<QTableWidget>("tblInfo");
        QStringList names;
        for (const T_Attribute& attribute : attributes)
            names << attribute.name;
        info->findChild<AttributeTable*>()->Fill(attributes);
        // The scroll bar comes or goes with the rows, on the layout request
        // the rows posted.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        auto* delegate = qobject_cast<ElidingItemDelegate*>(info->itemDelegate());
        TableNames shown;
        for (int row = 0; row < info->rowCount(); ++row) {
            const QModelIndex index = info->model()->index(row, 2);
            shown.shown << delegate->ShownText(index);
            // The style measures a name's room no wider than the name, so
            // a name that fits has its own; one that is cut has the cell's.
            const int width = delegate->TextWidth(index);
            shown.width = std::max(shown.width, width);
            shown.plain << info->fontMetrics().elidedText(index.data().toString(), Qt::ElideRight, width);
            shown.wholeWords << WholeWordElision::Cut(index.data().toString(), names, info->fontMetrics(), width);
        }
        return shown;
    }

    static QStringList Names(const QList<T_Attribute>& attributes)
    {
        QStringList names;
        for (const T_Attribute& attribute : attributes)
            names << attribute.name;
        return names;
    }

    // Every attribute list of the library the build generated, in the
    // library's order, by "make model", each attribute with its channel,
    // fine channel and home value.
    static QList<QPair<QString, QList<T_Attribute>>> LibraryLists()
    {
        QList<QPair<QString, QList<T_Attribute>>> lists;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("generated"));
            db.setDatabaseName(QStringLiteral(FIXTURE_LIBRARY));
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            if (!db.open())
                return lists;
            QSqlQuery query(db);
            query.exec(QStringLiteral("SELECT f.id, f.manufacturer, f.model, a.name, a.channel, a.fine_chan, a.home "
                                      "FROM fixtures f JOIN attributes a ON a.parent_id = f.id "
                                      "ORDER BY f.id, a.channel, a.id"));
            int id = -1;
            while (query.next()) {
                if (query.value(0).toInt() != id) {
                    id = query.value(0).toInt();
                    lists.append({query.value(1).toString() + QLatin1Char(' ') + query.value(2).toString(), {}});
                }
                T_Attribute attribute;
                attribute.name = query.value(3).toString();
                attribute.channel = quint16(query.value(4).toInt());
                attribute.fine_chan = qint16(query.value(5).toInt());
                attribute.home = quint16(query.value(6).toInt());
                lists.last().second << attribute;
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("generated"));
        return lists;
    }

    // Pairs of different names that read the same.
    static int Twins(const QStringList& names, const QStringList& shown)
    {
        int twins = 0;
        for (int a = 0; a < names.size(); ++a) {
            for (int b = a + 1; b < names.size(); ++b)
                twins += names.at(a) != names.at(b) && shown.at(a) == shown.at(b);
        }
        return twins;
    }

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(FormGeometry::UseConsoleStyleSheet(&why), qPrintable(why));
        StartRig();
        // A custom type of a make of its own, named as only an operator
        // would name it.
        T_Attribute intensity;
        intensity.name = QStringLiteral("Intensity");
        intensity.channel = 1;
        QVERIFY(FixtureLibrary::AddCustom(cOwnMake, cOwnModel, {intensity}));
    }
    void cleanupTestCase() { StopRig(); }
    void init() { ResetRig(); }

    // --- Address block --------------------------------------------------------

    void addressSteps_data()
    {
        QTest::addColumn<int>("wings");
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("fields");
        QTest::newRow("U1:512 +1, two universes") << 1 << 511 << "btnInc1" << "U2:1";
        QTest::newRow("U1:512 +1, three universes") << 2 << 511 << "btnInc1" << "U2:1";
        QTest::newRow("U1:512 +1, one universe") << 0 << 511 << "btnInc1" << "U1:1";
        QTest::newRow("U1:1 -1, three universes") << 2 << 0 << "btnDec1" << "U3:512";
        QTest::newRow("U1:1 -1, one universe") << 0 << 0 << "btnDec1" << "U1:512";
        QTest::newRow("U1:505 +10") << 1 << 504 << "btnInc10" << "U2:3";
        QTest::newRow("U2:5 -10") << 1 << 516 << "btnDec10" << "U1:507";
        QTest::newRow("U3:512 +1 wraps") << 2 << 1535 << "btnInc1" << "U1:1";
    }

    void addressSteps()
    {
        QFETCH(int, wings);
        QFETCH(int, start);
        QFETCH(QString, button);
        QFETCH(QString, fields);
        OpenWith(wings);
        Page()->SetDmxAddress(start);
        Page()->findChild<QPushButton*>(button)->click();
        QCOMPARE(Fields(), fields);
    }

    // The universe field offers the universes of the connected boards only.
    void universeField_data()
    {
        QTest::addColumn<int>("wings");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("surface only") << 0 << 1 << false;
        QTest::newRow("one wing") << 1 << 2 << true;
        QTest::newRow("two wings") << 2 << 3 << true;
    }

    void universeField()
    {
        QFETCH(int, wings);
        QFETCH(int, maximum);
        QFETCH(bool, enabled);
        OpenWith(wings);
        auto* universe = PatchChild<QSpinBox>("spinDmxUniverse");
        QCOMPARE(universe->maximum(), maximum);
        QCOMPARE(universe->isEnabled(), enabled);
    }

    // A universe above those of the boards connected now starts at 1.
    void universeAfterWingLeft()
    {
        OpenWith(2);
        Page()->SetDmxAddress(1024 + 99);
        QCOMPARE(Fields(), QStringLiteral("U3:100"));
        GoHome();
        OpenWith(0);
        QCOMPARE(Fields(), QStringLiteral("U1:100"));
    }

    void universeColour()
    {
        OpenWith(2);
        auto* universe = PatchChild<QSpinBox>("spinDmxUniverse");
        Page()->SetDmxAddress(511);
        Page()->OnDmxInc();
        QCOMPARE(universe->styleSheet(), QStringLiteral("color:rgb(0,153,0)"));
        Page()->OnUniverseInc();
        QCOMPARE(universe->styleSheet(), QStringLiteral("color:rgb(5,119,250)"));
        Page()->OnUniverseInc();
        QCOMPARE(universe->styleSheet(), QStringLiteral("color:white"));
    }

    // A tapped number field takes what is typed in place of its value, as a
    // text field does: the address 5 tapped at its left edge, Backspace and
    // "11" on the keyboard give 11 (not 115).
    void typedAddressReplacesTheField()
    {
        VirtKbd keyboard;
        OpenWith(0);
        Page()->SetDmxAddress(4);
        QCOMPARE(Fields(), QStringLiteral("U1:5"));
        QApplication::setActiveWindow(mFrame);
        auto* address = PatchChild<QSpinBox>("spinDmxAddr");
        Tap(address, QPoint(3, address->height() / 2));
        mClock.Advance(VirtKbd::cSlideMs + 2 * TestAnimationClock::cFrameMs);
        QVERIFY(address->hasFocus());
        QVERIFY(VirtKbd::IsVisible());
        for (const char* key : {"btnBackspace", "btn1", "btn1"})
            keyboard.findChild<QPushButton*>(QLatin1String(key))->click();
        QCOMPARE(Fields(), QStringLiteral("U1:11"));
        VirtKbd::Hide();
        mClock.Advance(VirtKbd::cSlideMs + 2 * TestAnimationClock::cFrameMs);
        QVERIFY(!VirtKbd::IsVisible());
    }

    // The operator opens View Patch and comes back with the simulator's NAV,
    // a window of its own that took the activation from the console's
    // window: the first click on the address field brings the keyboard up
    // with the address selected, whichever field held the focus before and
    // whether the window is activated before or after the finger lifts.
    void firstTapAfterViewPatch_data()
    {
        QTest::addColumn<QString>("held"); // the field that had the focus
        QTest::addColumn<bool>("activateBeforeRelease");
        for (const bool early : {true, false}) {
            const char* when = early ? "activated on the press" : "activated after the release";
            QTest::addRow("address held, %s", when) << "spinDmxAddr" << early;
            QTest::addRow("search held, %s", when) << "edtSearch" << early;
            QTest::addRow("nothing held, %s", when) << "" << early;
        }
    }

    void firstTapAfterViewPatch()
    {
        QFETCH(QString, held);
        QFETCH(bool, activateBeforeRelease);
        VirtKbd keyboard;
        QWidget simulator;
        simulator.move(800, 0);
        simulator.show();
        // The platform makes a window active as it shows.
        QCoreApplication::processEvents();
        const auto settle = [this] { mClock.Advance(VirtKbd::cSlideMs + 2 * TestAnimationClock::cFrameMs); };
        OpenWith(0);
        Page()->SetDmxAddress(4);
        QApplication::setActiveWindow(mFrame);
        if (!held.isEmpty()) {
            auto* field = PatchChild<QWidget>(qPrintable(held));
            Tap(field, QPoint(field->width() / 2, field->height() / 2));
            settle();
            QVERIFY(field->hasFocus());
            QVERIFY(VirtKbd::IsVisible());
        }
        QApplication::setActiveWindow(&simulator);
        settle();
        QVERIFY(!VirtKbd::IsVisible());
        Page()->OnSoftBtn3();
        QVERIFY(WaitIdle());
        QCOMPARE(gGuiNavigator.CurrentPageId(), ePatchViewPage);
        gGuiNavigator.OnNavBtn();
        mDblPress->Stop();
        QVERIFY(WaitIdle());
        QCOMPARE(gGuiNavigator.CurrentPageId(), ePatchPage);
        settle();
        QVERIFY(!VirtKbd::IsVisible());

        auto* address = PatchChild<QSpinBox>("spinDmxAddr");
        auto* text = address->findChild<QLineEdit*>();
        QVERIFY(text);
        const QPoint at(address->width() / 2, address->height() / 2);
        QTest::mousePress(text, Qt::LeftButton, Qt::NoModifier, text->mapFrom(address, at));
        if (activateBeforeRelease)
            QApplication::setActiveWindow(mFrame);
        QTest::mouseRelease(text, Qt::LeftButton, Qt::NoModifier, text->mapFrom(address, at));
        if (!activateBeforeRelease)
            QApplication::setActiveWindow(mFrame);
        QVERIFY(address->hasFocus());
        settle();
        QVERIFY(VirtKbd::IsVisible());
        QCOMPARE(text->selectedText(), QStringLiteral("5"));
        VirtKbd::Hide();
        settle();
        QVERIFY(!VirtKbd::IsVisible());
    }

    // A loaded show starts the page at U1:1, through one connection however
    // often the page was shown.
    void showLoadResets()
    {
        OpenWith(1);
        for (int cycle = 0; cycle < 3; ++cycle) {
            GoHome();
            QVERIFY(Open(ePatchPage));
        }
        Page()->SetDmxAddress(512 + 99);
        auto* address = PatchChild<QSpinBox>("spinDmxAddr");
        // Each reset sets the field to 1 from 5, so every connection counts.
        int resets = 0;
        const auto counter = connect(address, qOverload<int>(&QSpinBox::valueChanged), this, [&](int value) {
            if (value == 1) {
                ++resets;
                address->setValue(5);
            }
        });
        address->setValue(5);
        emit ShowSeam::GetInstance()->ShowLoaded();
        disconnect(counter);
        QCOMPARE(resets, 1);
        emit ShowSeam::GetInstance()->ShowLoaded();
        QCOMPARE(Fields(), QStringLiteral("U1:1"));
    }

    // A shown page moves to the first free address at or after its own.
    void showMovesToFreeAddress()
    {
        QVERIFY(Patch(0, QStringLiteral("Generic"), QStringLiteral("Spot 10ch"), 0));
        OpenWith(0);
        QCOMPARE(Fields(), QStringLiteral("U1:11"));
    }

    // --- Patch ----------------------------------------------------------------

    // Three channels in selection order, one block each, one undo step.
    void patchThreeChannels()
    {
        OpenWith(0);
        QVERIFY(ChooseType(QStringLiteral("Acme"), QStringLiteral("Wash 16ch")));
        Select({2, 0, 1});
        Page()->SetDmxAddress(0);
        PatchChild<QPushButton>("btnPatch")->click();
        QCOMPARE(Starts(2), QList<int>({0}));
        QCOMPARE(Starts(0), QList<int>({16}));
        QCOMPARE(Starts(1), QList<int>({32}));
        QCOMPARE(gPatchStore.GetFootprint(1), WORD(16));
        QCOMPARE(gUndoStack.count(), 1);
        QCOMPARE(gUndoStack.text(0), QStringLiteral("Patch:3, 1, 2"));
        QCOMPARE(Fields(), QStringLiteral("U1:49"));
        // The selection stays lit; the next flash key starts a new one.
        QCOMPARE(gSelection.GetSelected(), QByteArray("\x02\x00\x01", 3));
        gUndoStack.undo();
        for (int ch = 0; ch < 3; ++ch)
            QVERIFY(!gPatchStore.IsPatched(BYTE(ch)));
    }

    void patchAtUniverseEnd_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("U1:500") << 499 << false;
        QTest::newRow("U1:497") << 496 << true;
    }

    // A block must end inside its universe.
    void patchAtUniverseEnd()
    {
        QFETCH(int, start);
        QFETCH(bool, accepted);
        OpenWith(1);
        QVERIFY(ChooseType(QStringLiteral("Acme"), QStringLiteral("Wash 16ch")));
        Select({0});
        Page()->SetDmxAddress(start);
        OperatorAnswers operatorAnswers;
        if (!accepted)
            operatorAnswers.Key(OperatorAnswers::eYes);
        Page()->OnSoftBtn1();
        QVERIFY(Answered(operatorAnswers));
        QCOMPARE(gPatchStore.IsPatched(0), accepted);
        if (accepted) {
            QCOMPARE(Starts(0), QList<int>({496}));
            return;
        }
        QCOMPARE(operatorAnswers.Asked(), QStringList({"Patch Error"}));
        QCOMPARE(LastBoxText(), QStringLiteral("<br/>Incorrect DMX address selected.<br/>Cannot patch at DMX address "
                                               "U1:500!<p><p>NOTE: Selection has been cleared."));
        QVERIFY(gSelection.GetSelected().isEmpty());
        QCOMPARE(gUndoStack.count(), 0);
    }

    // The type a channel holds adds a fixture; another type is refused,
    // naming the one it holds as text.
    void patchOntoPatchedChannel()
    {
        QVERIFY(Patch(3, cOwnMake, cOwnModel + cCustomSuffix, 100));
        QVERIFY(Patch(4, QStringLiteral("Generic"), QStringLiteral("Dimmer"), 0));
        OpenWith(0);
        QVERIFY(ChooseType(QStringLiteral("Generic"), QStringLiteral("Dimmer")));

        Select({4});
        Page()->SetDmxAddress(200);
        Page()->OnBtnPatch();
        QCOMPARE(Starts(4), QList<int>({0, 200}));
        QCOMPARE(gUndoStack.count(), 1);

        Select({3});
        OperatorAnswers operatorAnswers;
        operatorAnswers.Key(OperatorAnswers::eYes);
        Page()->OnBtnPatch();
        QVERIFY(Answered(operatorAnswers));
        QCOMPARE(LastBoxText(), QStringLiteral("<br/>Fixture 4 is already patched with<br/><br/>"
                                               "'R&amp;D &lt;Lab&gt;:Par &lt;i&gt; (custom)'."));
        QCOMPARE(Starts(3), QList<int>({100}));
        QCOMPARE(gSelection.GetSelected(), QByteArray("\x03", 1));
        QCOMPARE(gUndoStack.count(), 1);
    }

    // A type without DMX channels is refused before anything is recorded.
    void patchTypeWithoutChannels()
    {
        OpenWith(0);
        QVERIFY(ChooseType(QStringLiteral("Acme"), QStringLiteral("Blank")));
        Select({0, 1});
        PatchRefused(QStringLiteral("no DMX channels"));
        QVERIFY(!gPatchStore.IsPatched(0));
        QCOMPARE(Fields(), QStringLiteral("U1:1"));
    }

    // Without a selection the box asks for one; channels selected while it
    // is up are patched when it closes.
    void patchWithoutSelection_data()
    {
        QTest::addColumn<bool>("selectMeanwhile");
        QTest::newRow("selected while the box is up") << true;
        QTest::newRow("nothing selected") << false;
    }

    void patchWithoutSelection()
    {
        QFETCH(bool, selectMeanwhile);
        OpenWith(0);
        QVERIFY(ChooseType(QStringLiteral("Generic"), QStringLiteral("Dimmer")));
        bool answered = false;
        QString text;
        WhenReady(
            mFrame,
            [] {
                auto* box = qobject_cast<MsgBox*>(gGuiNavigator.GetPage(eMsgBoxPage));
                return box && box->IsWaiting();
            },
            [&] {
                text = LastBoxText();
                if (selectMeanwhile)
                    Select({5, 6});
                answered = true;
                gGuiNavigator.GetPage(eMsgBoxPage)->findChild<QPushButton*>(QStringLiteral("btnYes"))->click();
            });
        Page()->OnBtnPatch();
        QVERIFY(answered);
        QVERIFY(WaitIdle());
        QCOMPARE(text, QStringLiteral("Please tap the Flash buttons of the yellow faders<br>to select where you want "
                                      "to patch fixtures to."));
        QCOMPARE(gGuiNavigator.CurrentPageId(), ePatchPage);
        QCOMPARE(gPatchStore.IsPatched(5), selectMeanwhile);
        QCOMPARE(gPatchStore.IsPatched(6), selectMeanwhile);
        QCOMPARE(gUndoStack.count(), selectMeanwhile ? 1 : 0);
        if (selectMeanwhile)
            QCOMPARE(Starts(6), QList<int>({1}));
    }

    // In search mode the type is the current result's; with none there is
    // nothing to patch, and the operator is told so.
    void patchInSearchMode()
    {
        OpenWith(0);
        Select({0});
        FocusSearch();
        QVERIFY(!PatchChild<QListWidget>("lstResults")->isHidden());
        PatchRefused(QStringLiteral("no fixture type to patch"));
        QVERIFY(!gPatchStore.IsPatched(0));
        QCOMPARE(gUndoStack.count(), 0);
        QCOMPARE(gGuiNavigator.CurrentPageId(), ePatchPage);

        TypeSearch(QStringLiteral("10ch"));
        QCOMPARE(Rows(PatchChild<QListWidget>("lstResults")), QStringList({"Generic ::: Spot 10ch"}));
        Page()->OnBtnPatch();
        QCOMPARE(gPatchStore.GetModel(0), QStringLiteral("Spot 10ch"));
        QCOMPARE(gPatchStore.GetFootprint(0), WORD(10));
        QCOMPARE(Fields(), QStringLiteral("U1:11"));
    }

    // --- Unpatch --------------------------------------------------------------

    // One channel with two fixtures goes to the partial unpatch page at once.
    void unpatchMultiPatchedChannel()
    {
        QVERIFY(Patch(0, QStringLiteral("Generic"), QStringLiteral("Dimmer"), 0));
        QVERIFY(Patch(0, QStringLiteral("Generic"), QStringLiteral("Dimmer"), 9));
        OpenWith(0);
        Select({0});
        OperatorAnswers operatorAnswers;
        Page()->OnSoftBtn2();
        QVERIFY(WaitIdle());
        QCOMPARE(gGuiNavigator.CurrentPageId(), eUnpatchPage);
        QVERIFY(operatorAnswers.Asked().isEmpty());
        QCOMPARE(Starts(0), QList<int>({0, 9}));
    }

    void unpatchWithMultiPatch_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("unpatched");
        QTest::newRow("yes") << int(OperatorAnswers::eYes) << true;
        QTest::newRow("no") << int(OperatorAnswers::eNo) << false;
        QTest::newRow("left with NAV") << int(OperatorAnswers::eNav) << true;
    }

    // Several channels of which one is multi-patched: the operator is asked.
    void unpatchWithMultiPatch()
    {
        QFETCH(int, answer);
        QFETCH(bool, unpatched);
        QVERIFY(Patch(0, QStringLiteral("Generic"), QStringLiteral("Dimmer"), 0));
        QVERIFY(Patch(0, QStringLiteral("Generic"), QStringLiteral("Dimmer"), 9));
        QVERIFY(Patch(1, QStringLiteral("Generic"), QStringLiteral("Dimmer"), 4));
        OpenWith(0);
        Select({1, 0});
        OperatorAnswers operatorAnswers;
        operatorAnswers.SetDoublePressTimer(mDblPress);
        operatorAnswers.Key(OperatorAnswers::E_Key(answer));
        Page()->OnBtnUnpatch();
        QVERIFY(Answered(operatorAnswers));
        QCOMPARE(operatorAnswers.Asked(), QStringList({"Multi-unpatch"}));
        QCOMPARE(LastBoxText(),
                 QStringLiteral("Some fixtures in this selection are multi-patched.<br/>If you select 'Yes', all "
                                "patches will be removed.<br/>If this is not what you want, please select 'No' to go "
                                "back<br/><br/>If you wish to remove specific multi-patch, go back,<br/>select a single "
                                "multi-patched fixture, and then tap Unpatch<br/>for more options."));
        QCOMPARE(gGuiNavigator.CurrentPageId(), ePatchPage);
        QCOMPARE(gPatchStore.IsPatched(0), !unpatched);
        QCOMPARE(gPatchStore.IsPatched(1), !unpatched);
        QCOMPARE(gUndoStack.count(), unpatched ? 1 : 0);
        // The selection is kept either way.
        QCOMPARE(gSelection.GetSelected(), QByteArray("\x01\x00", 2));
    }

    // Unpatched channels in the selection are passed over; the fields show
    // the first address freed.
    void unpatchMovesFields()
    {
        SetWings(2);
        QVERIFY(Patch(0, QStringLiteral("Generic"), QStringLiteral("Dimmer"), 1024));
        QVERIFY(Patch(2, QStringLiteral("Generic"), QStringLiteral("Dimmer"), 512 + 99));
        OpenWith(2);
        Select({0, 1, 2});
        OperatorAnswers operatorAnswers;
        Page()->OnBtnUnpatch();
        QVERIFY(operatorAnswers.Asked().isEmpty());
        QVERIFY(!gPatchStore.IsPatched(0));
        QVERIFY(!gPatchStore.IsPatched(2));
        QCOMPARE(gUndoStack.count(), 1);
        QCOMPARE(Fields(), QStringLiteral("U2:100"));
    }

    void unpatchNothingPatched()
    {
        OpenWith(0);
        Select({7});
        OperatorAnswers operatorAnswers;
        operatorAnswers.Key(OperatorAnswers::eYes);
        Page()->OnBtnUnpatch();
        QVERIFY(Answered(operatorAnswers));
        QCOMPARE(operatorAnswers.Asked(), QStringList({"Patch Error"}));
        QCOMPARE(LastBoxText(), QStringLiteral("Please tap the Flash buttons of the yellow faders<br>to select "
                                               "fixtures you want to unpatch."));
        QCOMPARE(gUndoStack.count(), 0);
    }

    // --- Search and lists -----------------------------------------------------

    void searchText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("main");
        QTest::addColumn<QString>("custom");
        QTest::newRow("word and cu") << "word cu" << "word cu" << "word%";
        QTest::newRow("a letter of the mark") << "s" << "s" << "%";
        QTest::newRow("star") << "word*" << "word%" << "word%";
        QTest::newRow("question mark") << "d?m" << "d_m" << "d_m";
        QTest::newRow("the mark typed") << "dim (custom)" << "dim (custom)" << "dim%";
        QTest::newRow("quote") << "o'neil" << "o'neil" << "o'neil";
    }

    // What each library is asked for a typed text.
    void searchText()
    {
        QFETCH(QString, typed);
        QFETCH(QString, main);
        QFETCH(QString, custom);
        OpenWith(0);
        FocusSearch();
        QSignalSpy mainSpy(&gFixtureLibrary, &FixtureLibrary::ReqSearch);
        QSignalSpy customSpy(&gCustomFxt, &FixtureLibrary::ReqSearch);
        TypeSearch(typed);
        QCOMPARE(mainSpy.count(), 1);
        QCOMPARE(customSpy.count(), 1);
        QCOMPARE(mainSpy.at(0).at(0).toString(), main);
        QCOMPARE(customSpy.at(0).at(0).toString(), custom);
    }

    // Results of both libraries, the custom ones marked; the current one's
    // attributes shown.
    void searchResults()
    {
        OpenWith(0);
        FocusSearch();
        TypeSearch(QStringLiteral("dim"));
        QCOMPARE(Rows(PatchChild<QListWidget>("lstResults")),
                 QStringList({"Generic ::: Dimmer", "Generic ::: Dimmer (custom)"}));
        auto* info = PatchChild<QTableWidget>("tblInfo");
        QCOMPARE(info->pos(), QPoint(540, 164));
        QVERIFY(PatchChild<QPushButton>("btnEdit")->isHidden());
        QCOMPARE(Column(info, 2), QStringList({"Intensity"}));
        QCOMPARE(Column(info, 1), QStringList({"---"}));
        FormGeometry::Verify(Page(), QRect(0, 0, 800, 480));
    }

    // Emptied while typed in, the field stays a search with nothing found;
    // the focus going over the empty field ends search mode and asks for
    // the models again.
    void searchCleared()
    {
        OpenWith(0);
        QVERIFY(ChooseType(QStringLiteral("Generic"), QStringLiteral("Spot 10ch")));
        FocusSearch();
        TypeSearch(QStringLiteral("wash"));
        QSignalSpy models(&gFixtureLibrary, &FixtureLibrary::ReqModels);
        TypeSearch(QString());
        QVERIFY(!PatchChild<QListWidget>("lstResults")->isHidden());
        QCOMPARE(PatchChild<QListWidget>("lstResults")->count(), 0);
        QCOMPARE(models.count(), 0);
        Search()->clearFocus();
        Settle();
        QVERIFY(PatchChild<QListWidget>("lstResults")->isHidden());
        QVERIFY(!PatchChild<QListWidget>("lstVendor")->isHidden());
        QVERIFY(!PatchChild<QPushButton>("btnEdit")->isHidden());
        QCOMPARE(PatchChild<QTableWidget>("tblInfo")->pos(), QPoint(540, 120));
        QCOMPARE(models.count(), 1);
        QCOMPARE(models.at(0).at(0).toString(), QStringLiteral("Generic"));
        // The type chosen before the search is chosen again.
        QCOMPARE(PatchChild<QListWidget>("lstModels")->currentItem()->text(), QStringLiteral("Spot 10ch"));
    }

    // The keyboard put away by its hide key or by Enter. Over an empty
    // search (after a tap on the field, or a search typed and erased) the
    // page leaves search mode: its make and model lists back with the type
    // chosen before, the Fixture Editor button shown. Over a search it stays
    // in search mode with its results. Either way the keyboard is down and
    // the field no longer focused.
    void keyboardAwayOverSearch_data()
    {
        QTest::addColumn<QStringList>("keys"); // typed before the key that puts it away
        QTest::addColumn<QString>("away");
        QTest::addColumn<bool>("ends");
        for (const char* away : {"btnHide", "btnEnter"}) {
            QTest::addRow("%s after a tap", away) << QStringList() << away << true;
            QTest::addRow("%s after a search erased", away)
                << QStringList({"btnW", "btnA", "btnBackspace", "btnBackspace"}) << away << true;
            QTest::addRow("%s over a search", away) << QStringList({"btnW", "btnA"}) << away << false;
        }
    }

    void keyboardAwayOverSearch()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, away);
        QFETCH(bool, ends);
        VirtKbd keyboard;
        OpenWith(0);
        QVERIFY(ChooseType(QStringLiteral("Generic"), QStringLiteral("Spot 10ch")));
        // Fields take the focus only in the active window.
        QCoreApplication::processEvents();
        QApplication::setActiveWindow(mFrame);
        QTRY_VERIFY(mFrame->isActiveWindow());
        Tap(Search(), Search()->rect().center());
        const auto settle = [this] { mClock.Advance(VirtKbd::cSlideMs + 2 * TestAnimationClock::cFrameMs); };
        settle();
        QVERIFY(Search()->hasFocus());
        QVERIFY(VirtKbd::IsVisible());
        QVERIFY(PatchChild<QListWidget>("lstVendor")->isHidden());
        for (const QString& key : keys)
            keyboard.findChild<QPushButton*>(key)->click();
        Settle();
        QCOMPARE(Search()->text().isEmpty(), ends);
        keyboard.findChild<QPushButton*>(away)->click();
        settle();
        Settle();
        QVERIFY(!VirtKbd::IsVisible());
        QVERIFY(!Search()->hasFocus());
        QCOMPARE(PatchChild<QListWidget>("lstResults")->isHidden(), ends);
        QCOMPARE(PatchChild<QListWidget>("lstVendor")->isHidden(), !ends);
        QCOMPARE(PatchChild<QListWidget>("lstModels")->isHidden(), !ends);
        QCOMPARE(PatchChild<QPushButton>("btnEdit")->isHidden(), !ends);
        QCOMPARE(PatchChild<QTableWidget>("tblInfo")->pos(), ends ? QPoint(540, 120) : QPoint(540, 164));
        if (ends)
            QCOMPARE(PatchChild<QListWidget>("lstModels")->currentItem()->text(), QStringLiteral("Spot 10ch"));
        else
            QVERIFY(PatchChild<QListWidget>("lstResults")->count() > 0);
        QVERIFY(PatchChild<QTableWidget>("tblInfo")->rowCount() > 0);
    }

    // Backspaced to empty on the keyboard, the search goes on: the keyboard
    // stays up, the field keeps the focus, and the next letters typed are a
    // new search.
    void searchBackspacedToEmptyGoesOn()
    {
        VirtKbd keyboard;
        OpenWith(0);
        QCoreApplication::processEvents();
        QApplication::setActiveWindow(mFrame);
        QTRY_VERIFY(mFrame->isActiveWindow());
        Tap(Search(), Search()->rect().center());
        mClock.Advance(VirtKbd::cSlideMs + 2 * TestAnimationClock::cFrameMs);
        QVERIFY(VirtKbd::IsVisible());
        const auto press = [&keyboard](const QStringList& keys) {
            for (const QString& key : keys)
                keyboard.findChild<QPushButton*>(key)->click();
            Settle();
        };
        press({"btnW", "btnA", "btnBackspace", "btnBackspace"});
        QVERIFY(Search()->text().isEmpty());
        QVERIFY(VirtKbd::IsVisible());
        QVERIFY(Search()->hasFocus());
        QVERIFY(!PatchChild<QListWidget>("lstResults")->isHidden());
        press({"btnD", "btnI", "btnM"});
        QCOMPARE(Search()->text().toLower(), QStringLiteral("dim"));
        QVERIFY(VirtKbd::IsVisible());
        QVERIFY(!PatchChild<QListWidget>("lstResults")->isHidden());
        QVERIFY(PatchChild<QListWidget>("lstResults")->count() > 0);
    }

    // A search that found nothing, kept across a visit to Help, the undo
    // history or the patch view: the table shows no type's attributes (not
    // those of the type the lists show), and Patch, by its button or its
    // soft key, says there is nothing to patch and patches nothing.
    void emptySearchKeptAcrossAVisit_data()
    {
        QTest::addColumn<QString>("visit");
        QTest::addColumn<bool>("softKey");
        for (const char* visit : {"help", "undo", "view"}) {
            QTest::addRow("%s, button", visit) << visit << false;
            QTest::addRow("%s, soft key", visit) << visit << true;
        }
    }

    void emptySearchKeptAcrossAVisit()
    {
        QFETCH(QString, visit);
        QFETCH(bool, softKey);
        const auto names = [] {
            QStringList shown = Column(PatchChild<QTableWidget>("tblInfo"), 2);
            shown.removeAll(QString());
            return shown;
        };
        OpenWith(0);
        QVERIFY(ChooseType(QStringLiteral("Generic"), QStringLiteral("Spot 10ch")));
        QVERIFY(!names().isEmpty());
        Select({0});
        FocusSearch();
        TypeSearch(QStringLiteral("nothing like it"));
        QCOMPARE(PatchChild<QListWidget>("lstResults")->count(), 0);
        QCOMPARE(names(), QStringList());

        QVERIFY(VisitAndComeBack(visit, ePatchViewPage));
        Settle();
        QCOMPARE(Search()->text(), QStringLiteral("nothing like it"));
        QVERIFY(!PatchChild<QListWidget>("lstResults")->isHidden());
        QCOMPARE(PatchChild<QListWidget>("lstResults")->count(), 0);
        QCOMPARE(names(), QStringList());

        Select({0});
        PatchRefused(QStringLiteral("no fixture type to patch"), softKey);
        QVERIFY(!gPatchStore.IsPatched(0));
        QCOMPARE(names(), QStringList());

        // A search that finds the type again shows its attributes only.
        TypeSearch(QStringLiteral("10ch"));
        QCOMPARE(Rows(PatchChild<QListWidget>("lstResults")), QStringList({"Generic ::: Spot 10ch"}));
        QVERIFY(!names().isEmpty());
    }

    // Leaving the page ends search mode.
    void searchEndsOnLeaving()
    {
        OpenWith(0);
        FocusSearch();
        TypeSearch(QStringLiteral("wash"));
        GoHome();
        QVERIFY(Open(ePatchPage));
        QVERIFY(Search()->text().isEmpty());
        QVERIFY(PatchChild<QListWidget>("lstResults")->isHidden());
    }

    // The makes of the library, "Generic" once and first; the models of the
    // make from both libraries, the custom ones marked.
    void lists()
    {
        OpenWith(0);
        QCOMPARE(Rows(PatchChild<QListWidget>("lstVendor")), QStringList({"Generic", "Acme", "R&D <Lab>"}));
        QCOMPARE(PatchChild<QListWidget>("lstVendor")->currentItem()->text(), QStringLiteral("Generic"));
        QCOMPARE(Rows(PatchChild<QListWidget>("lstModels")), QStringList({"Dimmer", "Spot 10ch", "Dimmer (custom)"}));
        QVERIFY(ChooseType(QStringLiteral("Generic"), QStringLiteral("Spot 10ch")));
        auto* info = PatchChild<QTableWidget>("tblInfo");
        QCOMPARE(Column(info, 0), QStringList({"1", "2,3", "4,5", "6", "7", "8", "9", "10"}));
        QCOMPARE(Column(info, 1), QStringList({"---", "32768", "32768", "0", "0", "0", "0", "128"}));
        QCOMPARE(Column(info, 2).first(), QStringLiteral("Intensity"));
        // The model chosen stays chosen from one showing to the next.
        GoHome();
        QVERIFY(Open(ePatchPage));
        QCOMPARE(PatchChild<QListWidget>("lstModels")->currentItem()->text(), QStringLiteral("Spot 10ch"));
        QCOMPARE(Column(info, 0).size(), 8);
    }

    // Names wider than their list lose their middle: rows alike but for their
    // end stay apart, every cut shows its ellipsis, and the custom mark stays
    // whole.
    void longNamesKeepTheirEnds_data()
    {
        QTest::addColumn<bool>("search");
        QTest::newRow("models") << false;
        QTest::newRow("search results") << true;
    }

    void longNamesKeepTheirEnds()
    {
        QFETCH(bool, search);
        OpenWith(0);
        const QString make = PatchChild<QListWidget>("lstVendor")->currentItem()->text();
        const QString stem = QStringLiteral("Alpha Beam 300 - Option Stnd N - LinC Off, Full Range ");
        const QStringList names = {stem + "(16ch)", stem + "(24ch)"};
        QStringList expected; // how each row ends
        auto* list = PatchChild<QListWidget>(search ? "lstResults" : "lstModels");
        const int before = search ? 0 : list->count();
        if (search) {
            FocusSearch();
            TypeSearch(QStringLiteral("alpha"));
            QStringList results;
            for (const QString& name : names)
                results << make + cMakeModelSeparator + name;
            emit gFixtureLibrary.SearchResults(QStringLiteral("alpha"), results);
            emit gCustomFxt.SearchResults(QStringLiteral("alpha"), {results.first()});
        } else {
            Page()->OnModels(make, names);
            Page()->OnCustomModels(make, {names.first() + cCustomSuffix});
        }
        expected << "(16ch)" << "(24ch)" << QString("(16ch)" + cCustomSuffix);
        QCOMPARE(list->count() - before, 3);
        auto* delegate = qobject_cast<ElidingItemDelegate*>(list->itemDelegate());
        QVERIFY(delegate);
        QStringList shown;
        for (int row = before; row < list->count(); ++row) {
            const QModelIndex index = list->model()->index(row, 0);
            const QString text = delegate->ShownText(index);
            QVERIFY2(text.contains(QChar(0x2026)), qPrintable(text));
            QVERIFY2(text.endsWith(expected.at(row - before)), qPrintable(text));
            QVERIFY2(list->fontMetrics().horizontalAdvance(text) < list->visualItemRect(list->item(row)).width(),
                     qPrintable(text));
            shown << text;
        }
        QCOMPARE(shown.removeDuplicates(), 0);
    }

    // The generic library's colour dimmers: their names start alike for
    // most of their length, and each row still reads as its own model.
    void dimmersOfOneMakeReadApart()
    {
        OpenWith(0);
        const QString make = PatchChild<QListWidget>("lstVendor")->currentItem()->text();
        const QString series = QStringLiteral("Generic RGBW - ");
        const QStringList models = {"Dimmer RGBW (5ch)", "Dimmer WRGB (5ch)", "RGBW (4ch)",
                                    "RGBW Dimmer (5ch)", "WRGB (4ch)",        "WRGB Dimmer (5ch)"};
        QStringList names;
        for (const QString& model : models)
            names << series + model;
        auto* list = PatchChild<QListWidget>("lstModels");
        const int before = list->count();
        Page()->OnModels(make, names);
        QCOMPARE(list->count() - before, names.size());
        auto* delegate = qobject_cast<ElidingItemDelegate*>(list->itemDelegate());
        QVERIFY(delegate);
        QStringList shown;
        for (int row = before; row < list->count(); ++row) {
            const QString text = delegate->ShownText(list->model()->index(row, 0));
            const QString model = models.at(row - before);
            // The two that differ only in the order of their colours keep it.
            if (model.endsWith(QStringLiteral(" Dimmer (5ch)")))
                QVERIFY2(text.contains(model.section(QLatin1Char(' '), 0, 0)), qPrintable(text + " for " + model));
            // What shows of the start is the start, its last word whole or
            // three letters of it at least.
            const QString head = text.section(QChar(0x2026), 0, 0);
            QVERIFY2(names.at(row - before).startsWith(head), qPrintable(text));
            QVERIFY2(AttributeLists::Stub(names.at(row - before), text).isEmpty(), qPrintable(text));
            QVERIFY2(list->fontMetrics().horizontalAdvance(text) < list->visualItemRect(list->item(row)).width(),
                     qPrintable(text));
            shown << text;
        }
        QCOMPARE(QStringList(shown).removeDuplicates(), 0);
    }

    // Makes and models: ten rows of them in sight at once, each row as high
    // as a dragged list's row may be.
    void listsShowTenRows()
    {
        OpenWith(0);
        const QString make = PatchChild<QListWidget>("lstVendor")->currentItem()->text();
        QStringList names;
        for (int n = 1; n <= 20; ++n)
            names << QStringLiteral("Par %1").arg(n);
        Page()->OnModels(make, names);
        for (const char* name : {"lstVendor", "lstModels"}) {
            auto* list = PatchChild<QListWidget>(name);
            const int row = list->visualItemRect(list->item(0)).height();
            QVERIFY2(row >= TouchRows::cDenseRowSize, name);
            QVERIFY2(list->viewport()->height() / row >= 10,
                     qPrintable(
                         QStringLiteral("%1: %2 px of %3 px rows").arg(name).arg(list->viewport()->height()).arg(row)));
        }
    }

    // The attribute table's headings are the only way to sort it: each a
    // finger's size. Numbered names cut to the table still read apart.
    void attributeTableForAFinger()
    {
        OpenWith(0);
        QVERIFY(ChooseType(QStringLiteral("Generic"), QStringLiteral("Spot 10ch")));
        auto* info = PatchChild<QTableWidget>("tblInfo");
        QHeaderView* headings = info->horizontalHeader();
        QVERIFY(headings->sectionsClickable());
        QVERIFY(headings->height() >= VexaDlgBase::cFingerSize);
        for (int column = 0; column < info->columnCount(); ++column)
            QVERIFY(headings->sectionSize(column) >= VexaDlgBase::cFingerSize);
        Tap(headings->viewport(), QPoint(headings->sectionViewportPosition(2) + 20, headings->height() / 2));
        QStringList sorted = Column(info, 2);
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(Column(info, 2), sorted);

        T_Attribute first;
        first.name = QStringLiteral("Rotating gobo 1");
        first.channel = 1;
        T_Attribute second = first;
        second.name = QStringLiteral("Rotating gobo 2");
        second.channel = 2;
        info->findChild<AttributeTable*>()->Fill({first, second});
        info->setColumnWidth(2, info->fontMetrics().horizontalAdvance(QStringLiteral("Rotating go..")));
        auto* delegate = qobject_cast<ElidingItemDelegate*>(info->itemDelegate());
        QVERIFY(delegate);
        const QString one = delegate->ShownText(info->model()->index(0, 2));
        const QString two = delegate->ShownText(info->model()->index(1, 2));
        QVERIFY2(one != two && one.endsWith(QLatin1Char('1')) && two.endsWith(QLatin1Char('2')),
                 qPrintable(one + " | " + two));
    }

    // A beam's attributes, more of them than the table shows at once, two
    // names alike but for their first word: cut to the table's name
    // column they still read apart, and no name runs under the table's
    // scroll bar.
    void attributeNamesThatDifferAtTheirStart_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::newRow("gobo changes") << QStringList({"Static Gobo Change", "Rotating Gobo Change"});
        QTest::newRow("colour wheels") << QStringList(
            {"Primary Colour Wheel Rotation", "Secondary Colour Wheel Rotation"});
        QTest::newRow("three of a kind") << QStringList(
            {"Upper Frost Insertion Speed", "Lower Frost Insertion Speed", "Inner Frost Insertion Speed"});
    }

    void attributeNamesThatDifferAtTheirStart()
    {
        QFETCH(QStringList, names);
        OpenWith(0);
        QVERIFY(ChooseType(QStringLiteral("Generic"), QStringLiteral("Spot 10ch")));
        auto* info = PatchChild<QTableWidget>("tblInfo");
        QList<T_Attribute> attributes;
        for (const char* filler : {"Intensity", "Shutter", "Pan", "Tilt", "Colour", "Prism", "Focus", "Zoom", "Iris",
                                   "Frost", "Effects", "Control"}) {
            T_Attribute attribute;
            attribute.name = QLatin1String(filler);
            attribute.channel = attributes.size() + 1;
            attributes << attribute;
        }
        for (const QString& name : names) {
            T_Attribute attribute;
            attribute.name = name;
            attribute.channel = attributes.size() + 1;
            attributes << attribute;
        }
        Page()->OnAttribs(FixtureLibrary::GetId(QStringLiteral("Generic"), QStringLiteral("Spot 10ch")), attributes);
        QCOMPARE(info->rowCount(), attributes.size());
        QCoreApplication::processEvents();
        QVERIFY(info->verticalScrollBar()->isVisible());
        auto* delegate = qobject_cast<ElidingItemDelegate*>(info->itemDelegate());
        QVERIFY(delegate);
        QStringList shown;
        for (int row = 0; row < info->rowCount(); ++row) {
            const QModelIndex index = info->model()->index(row, 2);
            const QString text = delegate->ShownText(index);
            const QRect cell = info->visualRect(index);
            QVERIFY2(cell.right() < info->viewport()->width(), qPrintable(QStringLiteral("%1: cell to %2, viewport %3")
                                                                              .arg(text)
                                                                              .arg(cell.right())
                                                                              .arg(info->viewport()->width())));
            QVERIFY2(info->fontMetrics().horizontalAdvance(text) < cell.width(), qPrintable(text));
            if (row >= attributes.size() - names.size())
                shown << text;
        }
        QCOMPARE(QStringList(shown).removeDuplicates(), 0);
        // Each keeps the word that tells it from the others.
        for (int n = 0; n < names.size(); ++n)
            QVERIFY2(shown.at(n).contains(names.at(n).left(3)), qPrintable(shown.at(n) + " for " + names.at(n)));
    }

    // Every attribute list of the library the build generated, in the
    // library's order, as the patch page's attribute table shows it: no two
    // different names of a list read the same that plain elision at the end
    // or the whole-word elision reads apart in the same cell; no piece
    // beside an ellipsis keeps fewer than three letters of a word it cuts;
    // and a name whose start in whole words reads apart shows that start.
    void libraryAttributeNamesReadApart()
    {
        if (!QFileInfo::exists(QStringLiteral(FIXTURE_LIBRARY)))
            QSKIP("fixtures.db was not generated (no fixture definitions installed; tools/setup.sh installs them)");
        const QList<QPair<QString, QList<T_Attribute>>> lists = LibraryLists();
        QVERIFY(lists.size() > 1000);

        OpenWith(0);
        const QFontMetrics metrics = PatchChild<QTableWidget>("tblInfo")->fontMetrics();
        QStringList wrong;
        int cut = 0;
        int twins = 0;           // pairs that read the same
        int wholeWordTwins = 0;  // the same, as the whole-word elision cut them
        int twinHeads = 0;
        int wholeWordTwinHeads = 0;
        int stubs = 0;
        int startless = 0;
        for (const auto& list : qAsConst(lists)) {
            const QStringList names = Names(list.second);
            const TableNames table = ShowInAttributeTable(list.second);
            QStringList faults = AttributeLists::AlikeThoughApart(names, table.shown, table.plain);
            for (const QString& fault : AttributeLists::AlikeThoughApart(names, table.shown, table.wholeWords))
                faults << fault + QStringLiteral(", which whole words read apart");
            for (int a = 0; a < names.size(); ++a) {
                const QString& shown = table.shown.at(a);
                cut += shown != names.at(a) ? 1 : 0;
                const QString stub = AttributeLists::Stub(names.at(a), shown);
                if (!stub.isEmpty()) {
                    ++stubs;
                    faults << QStringLiteral("'%1' reads '%2': '%3' beside the ellipsis").arg(names.at(a), shown, stub);
                }
                if (shown.startsWith(QChar(0x2026)))
                    ++startless;
                const QString start = AttributeLists::StartThatReadsApart(names.at(a), names, metrics, table.width);
                if (shown != names.at(a) && !start.isEmpty() && !shown.startsWith(start))
                    faults << QStringLiteral("'%1' reads '%2', not its start '%3'").arg(names.at(a), shown, start);
            }
            const int listTwins = Twins(names, table.shown);
            const int listWholeWordTwins = Twins(names, table.wholeWords);
            twins += listTwins;
            wholeWordTwins += listWholeWordTwins;
            twinHeads += listTwins > 0;
            wholeWordTwinHeads += listWholeWordTwins > 0;
            for (const QString& fault : qAsConst(faults))
                wrong << list.first + QStringLiteral(" at %1 px: ").arg(table.width) + fault;
        }
        qInfo("%d lists, %d names cut; %d pairs in %d heads read the same (whole words: %d in %d); %d stubs, "
              "%d names without their start",
              int(lists.size()), cut, twins, twinHeads, wholeWordTwins, wholeWordTwinHeads, stubs, startless);
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("%1 faults, among them:\n").arg(wrong.size()) +
                                             wrong.mid(0, 30).join(QLatin1Char('\n'))));
    }

    // Names of real heads that read alike once: each pair reads apart in
    // the head's attribute table, each showing what tells it apart.
    void libraryNamedPairsReadApart_data()
    {
        QTest::addColumn<QString>("head");
        QTest::addColumn<QStringList>("pair");
        QTest::addColumn<QStringList>("kept"); // what each shows, a pattern
        QTest::newRow("gobo and prism change")
            << "Clay Paky Alpha Beam 1500 - Standard (24ch)"
            << QStringList({"Rotating Gobo Change", "Rotating Prism Change"})
            << QStringList({"^Rotating Gob", "^Rotating Pri"});
        QTest::newRow("gobo wheels 1 and 2, rotation")
            << "SGM Idea Spot 700 - Extended v1.0 (34ch)"
            << QStringList({"Rotating gobos, cont. rotation 1", "Rotating gobos, cont. rotation 2"})
            << QStringList({"1$", "2$"});
        // In the head's 123 px no reading that keeps "Rotating" whole
        // reads apart ("Rotating gobos…1" takes 147 px): each keeps three
        // letters of it, a word of its middle and its number.
        QTest::newRow("two names of wheel 1")
            << "SGM Idea Spot 700 - Extended v1.0 (34ch)"
            << QStringList({"Rotating gobos, cont. rotation 1", "Rotating gobo index,rotating gobo rotation 1"})
            << QStringList({"^Rot.*1$", "^Rot.*1$"});
        QTest::newRow("gobo wheels 1 and 2, index")
            << "SGM Idea Spot 700 - Extended v1.0 (34ch)"
            << QStringList({"Rotating gobo index,rotating gobo rotation 1", "Rotating gobo index,rotating gobo rotation 2"})
            << QStringList({"1$", "2$"});
        QTest::newRow("gobo wheels 1 and 2, fine")
            << "SGM Idea Spot 700 - Extended v1.0 (34ch)"
            << QStringList({"Rotating gobo indexing Fine 1", "Rotating gobo indexing Fine 2"})
            << QStringList({"1$", "2$"});
        // "Shutter A…Coarse" takes 147 px of the head's 126, and every
        // narrower reading that keeps "Coarse" is shared with shutters B to
        // D or "Shutter All": Coarse keeps its start as the last resort
        // does, and Fine its letter and its end.
        QTest::newRow("shutter coarse and fine")
            << "ADB Warp M (34ch)"
            << QStringList({"Shutter A Rotation/Index Coarse", "Shutter A Rotation/Index Fine"})
            << QStringList({"^Shutter A ", "A Rot.*Fine$"});
        // Heads whose fine channels have two digits: "Ch" needed the room
        // of "15,16" in the table's own face, and the names read alike in
        // what was left ("Head Spee…", "Blade 1 Ang…").
        QTest::newRow("head speeds of a four-head bar")
            << "Cameo HydraBeam 4000 (56ch)" << QStringList({"Head Speed 1 56-CH", "Head Speed 2 56-CH"})
            << QStringList({"^Head Spe.*1", "^Head Spe.*2"});
        // No reading of Coarse that keeps "Coarse" fits; Fine keeps its
        // blade and its end.
        QTest::newRow("blade angle coarse and fine") << "SGM G-Profile - Extended (46 Channels)"
                                                     << QStringList({"Blade 1 Angle (Coarse)", "Blade 1 Angle (Fine)"})
                                                     << QStringList({"^Blade 1 Ang", "1 Ang.*\\(Fine\\)$"});
    }

    void libraryNamedPairsReadApart()
    {
        QFETCH(QString, head);
        QFETCH(QStringList, pair);
        QFETCH(QStringList, kept);
        if (!QFileInfo::exists(QStringLiteral(FIXTURE_LIBRARY)))
            QSKIP("fixtures.db was not generated (no fixture definitions installed; tools/setup.sh installs them)");
        QList<T_Attribute> attributes;
        for (const auto& list : LibraryLists()) {
            if (list.first == head)
                attributes = list.second;
        }
        const QStringList names = Names(attributes);
        QVERIFY2(names.contains(pair.at(0)) && names.contains(pair.at(1)), qPrintable(head));
        OpenWith(0);
        const TableNames table = ShowInAttributeTable(attributes);
        const QString one = table.shown.at(names.indexOf(pair.at(0)));
        const QString two = table.shown.at(names.indexOf(pair.at(1)));
        const QByteArray what = QStringLiteral("%1 px: %2 | %3").arg(table.width).arg(one, two).toUtf8();
        QVERIFY2(one != two, what.constData());
        QVERIFY2(one.contains(QRegularExpression(kept.at(0))) && two.contains(QRegularExpression(kept.at(1))),
                 what.constData());
    }

    // Lists of one series whose names read alike in the attribute table:
    // the table gives the names the room the values do not need, and there
    // the two names that read the same show each its own difference.
    void namedAttributeListsReadApart_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("pair");
        QTest::addColumn<QStringList>("kept");
        for (const AttributeLists::Series& series : AttributeLists::AlikeSeries())
            QTest::newRow(series.what) << series.names << series.pair << series.kept;
    }

    void namedAttributeListsReadApart()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, pair);
        QFETCH(QStringList, kept);
        OpenWith(0);
        const TableNames shown = ShowInAttributeTable(names);
        auto* info = PatchChild<QTableWidget>("tblInfo");
        QVERIFY(info->verticalScrollBar()->isVisible());
        QHeaderView* headings = info->horizontalHeader();
        // "Ch" and "Default" as wide as their widest value or heading (its
        // text and, as the console's style sheet gives it, 6 px of padding
        // and a 1 px border each side, and a few pixels of the style's
        // margins) needs, and a finger; the rest to "Name", which ends where
        // the scroll bar begins.
        // "Default" is headed in a narrower font than the header's: its
        // values need less than the heading would in the header's font.
        const QVariant narrow = headings->model()->headerData(1, Qt::Horizontal, Qt::FontRole);
        QVERIFY(narrow.canConvert<QFont>());
        const int defaultInHeaderFont =
            headings->fontMetrics().horizontalAdvance(headings->model()->headerData(1, Qt::Horizontal).toString());
        QVERIFY2(info->columnWidth(1) < defaultInHeaderFont + 2 * (6 + 1) - 10,
                 qPrintable(QStringLiteral("Default: %1 px").arg(info->columnWidth(1))));
        for (const int column : {0, 1}) {
            const QString heading = headings->model()->headerData(column, Qt::Horizontal).toString();
            const QVariant font = headings->model()->headerData(column, Qt::Horizontal, Qt::FontRole);
            const QFontMetrics metrics =
                font.canConvert<QFont>() ? QFontMetrics(font.value<QFont>()) : headings->fontMetrics();
            const int need = std::max({metrics.horizontalAdvance(heading) + 2 * (6 + 1),
                                       static_cast<QAbstractItemView*>(info)->sizeHintForColumn(column),
                                       VexaDlgBase::cFingerSize});
            QVERIFY2(info->columnWidth(column) >= need && info->columnWidth(column) < need + 8,
                     qPrintable(QStringLiteral("%1: %2 px for %3").arg(heading).arg(info->columnWidth(column)).arg(need)));
        }
        QCOMPARE(headings->sectionViewportPosition(2) + info->columnWidth(2), info->viewport()->width());

        QVERIFY2(AttributeLists::AlikeThoughApart(names, shown.shown, shown.plain).isEmpty(),
                 qPrintable(shown.shown.join(" | ")));
        const QString one = shown.shown.at(names.indexOf(pair.at(0)));
        const QString two = shown.shown.at(names.indexOf(pair.at(1)));
        const QByteArray what = (one + " | " + two).toUtf8();
        QVERIFY2(one != two, what.constData());
        QVERIFY2(one.contains(kept.at(0)) && two.contains(kept.at(1)), what.constData());
    }

    void genericFirst_data()
    {
        QTest::addColumn<QStringList>("vendors");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("all three") << QStringList({"Acme", "generic", "Generic", "GENERIC", "Zed"})
                                   << QStringList({"Generic", "Acme", "Zed"});
        QTest::newRow("Generic and GENERIC") << QStringList({"Acme", "GENERIC", "Generic"})
                                             << QStringList({"Generic", "Acme"});
        QTest::newRow("without Generic") << QStringList({"Acme", "GENERIC", "generic"})
                                         << QStringList({"generic", "GENERIC", "Acme"});
        QTest::newRow("none") << QStringList({"Acme", "Zed"}) << QStringList({"Acme", "Zed"});
    }

    void genericFirst()
    {
        QFETCH(QStringList, vendors);
        QFETCH(QStringList, shown);
        OpenWith(0);
        Page()->OnVendors(vendors);
        QCOMPARE(Rows(PatchChild<QListWidget>("lstVendor")), shown);
        Settle();
    }

    // Answers for a make, a model or a search left since are dropped.
    void staleAnswers()
    {
        OpenWith(0);
        QVERIFY(ChooseType(QStringLiteral("Generic"), QStringLiteral("Dimmer")));
        auto* models = PatchChild<QListWidget>("lstModels");
        auto* info = PatchChild<QTableWidget>("tblInfo");
        const QStringList rows = Rows(models);

        Page()->OnModels(QStringLiteral("Acme"), {QStringLiteral("Wash 16ch")});
        Page()->OnCustomModels(QStringLiteral("Acme"), {QStringLiteral("Mine (custom)")});
        QCOMPARE(Rows(models), rows);

        T_Attribute other;
        other.name = QStringLiteral("Zoom");
        Page()->OnAttribs(PatchRig::cPageWashId, {other, other});
        QCOMPARE(Column(info, 2), QStringList({"Intensity"}));

        FocusSearch();
        TypeSearch(QStringLiteral("spot"));
        auto* results = PatchChild<QListWidget>("lstResults");
        QCOMPARE(Rows(results), QStringList({"Generic ::: Spot 10ch"}));
        emit gFixtureLibrary.SearchResults(QStringLiteral("dim"), {QStringLiteral("Generic ::: Dimmer")});
        emit gCustomFxt.SearchResults(QStringLiteral("spo"), {QStringLiteral("Generic ::: Spo")});
        QCOMPARE(Rows(results), QStringList({"Generic ::: Spot 10ch"}));
    }

    // The page as first shown, and in search mode.
    void forms()
    {
        OpenWith(1);
        FormGeometry::Verify(Page(), QRect(0, 0, 800, 480));
        FocusSearch();
        TypeSearch(QStringLiteral("a"));
        FormGeometry::Verify(Page(), QRect(0, 0, 800, 480));
    }
};

TESSRA_TEST_MAIN(PatchPageTest)
#include "tst_patchpage.moc"
