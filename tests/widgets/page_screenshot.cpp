// Takes pictures of the console's pages over a sample show it writes itself.
//
//   page_screenshot <file.png> <page id | demo | fields> [script]
//       builds the on-screen keyboard and the console's window with every
//       page, goes to the page (or shows the widget demo page, a page of
//       text fields, or the extra page of an id that the program has no page
//       object for, over Home), plays the script, waits until the slide has
//       ended and saves the whole screen (under a virtual X server, so that
//       separate windows such as the on-screen keyboard are in the picture;
//       offscreen, the console's window).
//   page_screenshot --all <folder>
//       the smoke run: visits every page id as ProgramPageVisits.cpp expects
//       it (shown, or refused with or without a box) on a test-owned
//       animation clock, answering every message box Ok, and saves
//       page-<id>.png for each page shown; fails at the first surprise.
//
// The script is a list of steps separated by blanks:
//   "p:x,y", "m:x,y", "r:x,y"  press, move and release a finger at window
//                              pixels (through the window's touch road)
//   "k:nav", "k:help", "k:undo", "k:soft1".."k:soft3"
//                              press a key of the surface
//   "k:rec"                    press and release RECORD
//   "kd:<id>", "ku:<id>"       hold down, release a key by its id (NAV 0 ..
//                              SELECT 5, soft keys 6-8, live keys 20-67,
//                              playback keys 100-129, wing VIEW 200/202,
//                              wing PAGE 201/203)
//   "kq:<id>"                  press and release a key whose question or
//                              page waits in its own loop while the script
//                              goes on
//   "f:<id>,<raw>"             move fader id (0-79) to raw (0-4095)
//   "tick:<n>"                 wait until the engine, which runs on its own
//                              thread as in the console, has ticked n more
//                              times (what the faders bring up is then on
//                              stage)
//   "wing:<1|2>:<on|leaving|off>"
//                              wing 1 or 2 connects, is leaving (its grace
//                              period) or is gone
//   "ovr:<universe>"           Art-Net data arrives for universe 0-2, so that
//                              its input override runs
//   "g:<id>"                   go to the page of that E_PageId, as the
//                              page manager does when a page asks for it
//                              (a page then shown anew reads the wings)
//   "t:name"                   touch the middle of the widget of that object
//                              name on the page on top or on the on-screen
//                              keyboard (a field, a key, a keypad button)
//   "t:name:row", "t:name:row,column"
//                              touch the middle of a row's first cell, or
//                              of a cell (both counted from 0), of the list
//                              or table of that name, scrolled into sight
//                              first
//   "tq:name"                  the same for a button whose question waits
//                              in its own loop while the script goes on
// A touch that starts ("p:", "t:" and "tq:") first waits until the page has
// settled: no slide under way and what a key before it set off delivered,
// so that it reaches the page the operator would see.
//   "pin:unlock", "pin:set"    start a PIN prompt on the PIN page (page 23)
//                              that waits while the script goes on
//   "file:load", "file:save", "file:delete"
//                              open the file page (page 7) as the window
//                              does to load, save or delete a show; it waits
//                              while the script goes on
//   "usb:on", "usb:off"        the USB stick is there, or is pulled out
//   "default:on"               the show saved as the default show, no lock
//   "net:static"               the wired network applied on the static
//                              address 2.0.0.1/255.0.0.0 (the host build
//                              only records the interface's restart)
//   "remote:consoles"          the file page's remote view (as if a network
//                              interface ran), two consoles answering
//   "remote:folder"            the first console entered, its top folder
//                              listed
//   "lang:<0-7>"               the language page chooses that help language
//                              (also the three its flags cannot choose)
//   "fw:<seconds>:<exit code>" opens the firmware update page on a signed
//                              stand-in archive whose update runs that long
//                              and ends with that code, polled every 50 ms
//   "w:ms"                     wait
// Run it through tools/page-screenshot.sh.
#include "ConsoleStyle.h"
#include "FakeWings.h"
#include "FieldPage.h"
#include "FileDlg.h"
#include "FinalOutput.h"
#include "FixtureLibrary.h"
#include "FormSizes.h"
#include "GuiNavigator.h"
#include "GuiTestFrame.h"
#include "HwApi.h"
#include "MainFrame.h"
#include "Network.h"
#include "PageVisitor.h"
#include "Paths.h"
#include "PinEntryDlg.h"
#include "ProgramPageVisits.h"
#include "RtThread.h"
#include "SampleShow.h"
#include "ServiceWiring.h"
#include "ShowFilePrompts.h"
#include "TestAnimationClock.h"
#include "TestSandbox.h"
#include "Types.h"
#include "UpdateStandIn.h"
#include "VexaProtocol.h"
#include "VirtKbd.h"
#include "WidgetDemoPage.h"
#include "WingCtrl.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>

namespace
{
constexpr int cLastPageId = eLicensePage;
// How often a step that waits for something looks, and how long at most: only
// a console that hangs takes that long.
constexpr int cPollMs = 5;
constexpr int cSettleBoundMs = 20000;

void Fail(const QString& why)
{
    fprintf(stderr, "page_screenshot: %s\n", qPrintable(why));
}

void Touch(MainFrame* console, BYTE type, const QPoint& at)
{
    T_TouchEvent touch;
    touch.type = type;
    touch.x = WORD(at.x());
    touch.y = WORD(at.y());
    console->OnTouchEvent(touch);
}

// The widget of that name on the page on top, else on the keyboard.
QWidget* Named(const QString& name)
{
    const QString kind = QStringLiteral("VirtKbd");
    QWidget* page = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() == kind)
            continue;
        for (auto* candidate : top->findChildren<VexaDlgBase*>()) {
            if (candidate->isVisible() && candidate->findChild<QWidget*>(name))
                page = candidate;
        }
    }
    if (page)
        return page->findChild<QWidget*>(name);
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() == kind)
            return top->findChild<QWidget*>(name);
    }
    return nullptr;
}

// The middle of a view's cell, "row" (its first column) or "row,column",
// scrolled into sight as a finger would scroll it, in the console's window.
bool CellCentre(MainFrame* console, QWidget* widget, const QString& cell, QPoint* at)
{
    auto* view = qobject_cast<QAbstractItemView*>(widget);
    const QStringList parts = cell.split(QLatin1Char(','));
    bool okRow = false;
    bool okColumn = true;
    const int row = parts.value(0).toInt(&okRow);
    const int column = parts.size() > 1 ? parts.value(1).toInt(&okColumn) : 0;
    if (!view || !view->model() || !okRow || !okColumn || parts.size() > 2 || row < 0 || column < 0 ||
        row >= view->model()->rowCount(view->rootIndex()) || column >= view->model()->columnCount(view->rootIndex()))
        return false;
    const QModelIndex index = view->model()->index(row, column, view->rootIndex());
    view->scrollTo(index);
    const QRect rect = view->visualRect(index).intersected(view->viewport()->rect());
    if (rect.isEmpty())
        return false;
    *at = console->mapFromGlobal(view->viewport()->mapToGlobal(rect.center()));
    return true;
}

const int cRecordKey = 2;
const int cLastFaderId = 79;
const int cMaxFaderRaw = 4095;

// The surface's and the wings' key ids.
bool IsKeyId(int id)
{
    return (id >= 0 && id <= 8) || (id >= 20 && id <= 67) || (id >= 100 && id <= 129) || (id >= 200 && id <= 203);
}

// "<1|2>:<on|leaving|off>": the wing's slot as its link would leave it, and
// the signal that tells the console.
bool SetWing(const QString& value, QString* why)
{
    const int wing = value.section(QLatin1Char(':'), 0, 0).toInt();
    const QString state = value.section(QLatin1Char(':'), 1);
    const QStringList states = {QStringLiteral("on"), QStringLiteral("leaving"), QStringLiteral("off")};
    if ((wing != 1 && wing != 2) || !states.contains(state)) {
        *why = QStringLiteral("bad wing step: wing:") + value;
        return false;
    }
    const BYTE slot = BYTE(wing - 1);
    WingCtrl* wings = WingCtrl::GetInstance();
    WingCtrlTest::SetConnected(slot, state == states[0]);
    if (state == states[0])
        emit wings->WingOn(slot);
    else if (state == states[1])
        emit wings->WingLeaving(slot);
    else
        emit wings->WingOff(slot);
    return true;
}

// "file:<load|save|delete>": the file page's run, waiting in its own loop
// while the script goes on.
bool StartFileRun(const QString& value, QString* why)
{
    FileDlg* page = FileDlg::GetInstance();
    const QStringList runs = {QStringLiteral("load"), QStringLiteral("save"), QStringLiteral("delete")};
    if (!page || !runs.contains(value)) {
        *why = QStringLiteral("no such file run: file:") + value;
        return false;
    }
    QTimer::singleShot(0, page, [value, page] {
        if (value == QLatin1String("load")) {
            ShowFileDialogPath(ShowsPath(), QStringLiteral("kvt"));
        } else if (value == QLatin1String("save")) {
            ShowFileSaveDialogPath(ShowsPath(), QStringLiteral("Sample Show.kvt"));
        } else {
            gGuiNavigator.GotoPage(eFilePage);
            page->Delete(ShowsPath(), QStringLiteral("kvt"));
        }
    });
    return true;
}

// "remote:<consoles|folder>": what other consoles would answer the file
// page's remote view.
bool PlayRemote(const QString& value, QString* why)
{
    FileDlg* page = FileDlg::GetInstance();
    auto* remote = page ? page->findChild<QPushButton*>(QStringLiteral("btnRemote")) : nullptr;
    auto* list = page ? page->findChild<QListWidget*>(QStringLiteral("lstFiles")) : nullptr;
    VexaProtocol* protocol = VexaProtocol::GetInstance();
    if (!remote || !list) {
        *why = QStringLiteral("no file page for remote:") + value;
        return false;
    }
    if (value == QLatin1String("consoles")) {
        remote->setEnabled(true);
        remote->click();
        emit protocol->Discovered(QStringLiteral("10.0.0.21"), QStringLiteral("Stage"), QStringLiteral("Gig.kvt"));
        emit protocol->Discovered(QStringLiteral("10.0.0.22"), QStringLiteral("Balcony"),
                                  QStringLiteral("Tour 2026.kvt"));
        return true;
    }
    if (value == QLatin1String("folder") && list->count() > 0) {
        page->OnSelectionChange(0);
        page->OnItemPressed(list->item(0));
        emit protocol->ShowList(QStringLiteral("10.0.0.21"), QStringLiteral("."), QStringLiteral("Rehearsals;Tour"),
                                QStringLiteral("Gig.kvt;Matinee.kvt;Opening Night.kvt"));
        return true;
    }
    *why = QStringLiteral("bad remote step: remote:") + value;
    return false;
}

// The page on top stays where it is under a finger: no slide is under way.
bool PageSettled()
{
    return !gGuiNavigator.IsSliding();
}

// A step that starts a touch waits until the page has settled.
bool StartsTouch(const QString& step)
{
    const QString kind = step.section(QLatin1Char(':'), 0, 0);
    return kind == QLatin1String("p") || kind == QLatin1String("t") || kind == QLatin1String("tq");
}

// One step of a script; false with the reason for a step it cannot read.
// A step that ends when something happens sets until; the script goes on
// once it holds.
bool RunStep(MainFrame* console, const QString& step, int* waitMs, std::function<bool()>* until, QString* why)
{
    *waitMs = 0;
    *until = nullptr;
    const QString kind = step.section(QLatin1Char(':'), 0, 0);
    const QString value = step.section(QLatin1Char(':'), 1);
    if (kind == QLatin1String("w")) {
        bool ok = false;
        *waitMs = value.toInt(&ok);
        if (!ok || *waitMs < 0)
            *why = QStringLiteral("bad wait: ") + step;
        return ok && *waitMs >= 0;
    }
    if (kind == QLatin1String("k") && value == QLatin1String("rec")) {
        gHwApi.OnButtonDown(cRecordKey);
        gHwApi.OnButtonUp(cRecordKey);
        return true;
    }
    if (kind == QLatin1String("kd") || kind == QLatin1String("ku") || kind == QLatin1String("kq")) {
        bool ok = false;
        const int id = value.toInt(&ok);
        if (!ok || !IsKeyId(id)) {
            *why = QStringLiteral("no such key id: ") + step;
            return false;
        }
        if (kind == QLatin1String("kq")) {
            QTimer::singleShot(0, console, [id] {
                gHwApi.OnButtonDown(id);
                gHwApi.OnButtonUp(id);
            });
        } else if (kind == QLatin1String("kd")) {
            gHwApi.OnButtonDown(id);
        } else {
            gHwApi.OnButtonUp(id);
        }
        return true;
    }
    if (kind == QLatin1String("f")) {
        const QStringList idRaw = value.split(QLatin1Char(','));
        bool okId = false;
        bool okRaw = false;
        const int id = idRaw.value(0).toInt(&okId);
        const int raw = idRaw.value(1).toInt(&okRaw);
        if (idRaw.size() != 2 || !okId || !okRaw || id < 0 || id > cLastFaderId || raw < 0 || raw > cMaxFaderRaw) {
            *why = QStringLiteral("bad fader step: ") + step;
            return false;
        }
        gHwApi.OnFaderMove(id, raw);
        return true;
    }
    if (kind == QLatin1String("tick")) {
        bool ok = false;
        const int ticks = value.toInt(&ok);
        if (!ok || ticks < 1) {
            *why = QStringLiteral("bad tick count: ") + step;
            return false;
        }
        // The engine ticks on its own thread, as in the console: the step
        // waits for its ticks, and for what they posted to this thread. A
        // resting engine is woken until they have come.
        const quint32 target = RtThread::GetInstance()->mTickCount.load() + quint32(ticks);
        *until = [target] {
            RtThread::GetInstance()->Wake();
            return qint32(RtThread::GetInstance()->mTickCount.load() - target) >= 0;
        };
        return true;
    }
    if (kind == QLatin1String("wing"))
        return SetWing(value, why);
    if (kind == QLatin1String("g")) {
        bool ok = false;
        const int id = value.toInt(&ok);
        if (!ok || id < 0 || id > cLastPageId) {
            *why = QStringLiteral("no such page: ") + step;
            return false;
        }
        gGuiNavigator.GotoPage(E_PageId(id));
        // The next step finds the page at its place.
        *waitMs = GuiNavigator::cSlideMs + 100;
        return true;
    }
    if (kind == QLatin1String("ovr")) {
        bool ok = false;
        const int universe = value.toInt(&ok);
        if (!ok || !FinalOutput::GetInstance()->SetArtNetData(universe, QByteArray(512, char(0x80)))) {
            *why = QStringLiteral("no override on universe ") + step;
            return false;
        }
        return true;
    }
    if (kind == QLatin1String("k")) {
        if (value == QLatin1String("nav"))
            emit gHwApi.NavBtnDown();
        else if (value == QLatin1String("help"))
            emit gHwApi.BtnDown(1);
        else if (value == QLatin1String("undo"))
            emit gHwApi.BtnDown(4);
        else if (value.startsWith(QLatin1String("soft")) && value.mid(4).toInt() >= 1 && value.mid(4).toInt() <= 3)
            emit gHwApi.SoftBtnUp(BYTE(value.mid(4).toInt() - 1));
        else {
            *why = QStringLiteral("unknown key: ") + step;
            return false;
        }
        return true;
    }
    if (kind == QLatin1String("t") || kind == QLatin1String("tq")) {
        const QString name = value.section(QLatin1Char(':'), 0, 0);
        QWidget* widget = Named(name);
        if (!widget) {
            *why = QStringLiteral("nothing named ") + name;
            return false;
        }
        QPoint at = console->mapFromGlobal(widget->mapToGlobal(widget->rect().center()));
        if (value.contains(QLatin1Char(':')) && !CellCentre(console, widget, value.section(QLatin1Char(':'), 1), &at)) {
            *why = QStringLiteral("no such cell: ") + step;
            return false;
        }
        const auto tap = [console, at] {
            Touch(console, 1, at);
            Touch(console, 0, at);
        };
        if (kind == QLatin1String("tq"))
            QTimer::singleShot(0, console, tap);
        else
            tap();
        return true;
    }
    if (kind == QLatin1String("lang")) {
        bool ok = false;
        const int language = value.toInt(&ok);
        VexaDlgBase* languagePage = gGuiNavigator.GetPage(eLanguagePage);
        if (!ok || language < 0 || language > 7 || !languagePage ||
            !QMetaObject::invokeMethod(languagePage, "SetLanguage", Q_ARG(int, language), Q_ARG(bool, true))) {
            *why = QStringLiteral("no such language: ") + step;
            return false;
        }
        return true;
    }
    if (kind == QLatin1String("fw")) {
        bool okSeconds = false;
        bool okCode = false;
        const int seconds = value.section(QLatin1Char(':'), 0, 0).toInt(&okSeconds);
        const int code = value.section(QLatin1Char(':'), 1).toInt(&okCode);
        if (!okSeconds || !okCode || seconds < 0) {
            *why = QStringLiteral("bad update step: ") + step;
            return false;
        }
        static UpdateStandIn sUpdate;
        if (!sUpdate.Run(seconds, code, why)) {
            if (why->isEmpty())
                *why = QStringLiteral("the update page did not open");
            return false;
        }
        *waitMs = GuiNavigator::cSlideMs + 100;
        return true;
    }
    if (kind == QLatin1String("pin")) {
        if (!gPinEntryDlg || (value != QLatin1String("unlock") && value != QLatin1String("set"))) {
            *why = QStringLiteral("no such prompt: ") + step;
            return false;
        }
        // The prompt waits in its own loop while the script goes on.
        const bool setMode = value == QLatin1String("set");
        QTimer::singleShot(0, gPinEntryDlg, [setMode] { gPinEntryDlg->GetPin(setMode); });
        *waitMs = 1;
        return true;
    }
    if (kind == QLatin1String("file")) {
        *waitMs = 1;
        return StartFileRun(value, why);
    }
    if (kind == QLatin1String("usb")) {
        if (value == QLatin1String("on"))
            return QDir().mkpath(UsbPath());
        if (value == QLatin1String("off"))
            return QDir(UsbPath()).removeRecursively();
        *why = QStringLiteral("bad usb step: ") + step;
        return false;
    }
    if (kind == QLatin1String("default") && value == QLatin1String("on"))
        return console->SaveDefaultShow(QString(), why);
    if (kind == QLatin1String("net") && value == QLatin1String("static")) {
        T_NetParams params = Network::GetInstance()->Params();
        params.IsDhcp = false;
        params.Address = QStringLiteral("2.0.0.1");
        params.Netmask = QStringLiteral("255.0.0.0");
        Network::GetInstance()->Reconfigure(params);
        return true;
    }
    if (kind == QLatin1String("remote"))
        return PlayRemote(value, why);
    const QStringList xy = value.split(QLatin1Char(','));
    bool okX = false;
    bool okY = false;
    const int x = xy.value(0).toInt(&okX);
    const int y = xy.value(1).toInt(&okY);
    const QMap<QString, BYTE> types = {{QStringLiteral("p"), 1}, {QStringLiteral("m"), 2}, {QStringLiteral("r"), 0}};
    if (!types.contains(kind) || xy.size() != 2 || !okX || !okY || x < 0 || y < 0 || x >= MainFrame::cScreenWidth ||
        y >= MainFrame::cScreenHeight) {
        *why = QStringLiteral("bad step: ") + step;
        return false;
    }
    Touch(console, types.value(kind), QPoint(x, y));
    return true;
}

// The smoke run over the program's table of pages.
int VisitAllPages(MainFrame* console, const QString& folder)
{
    PageVisitor visitor(console, folder);
    visitor.SetExtraPages(ProgramPageVisits::ExtraPages());
    const FormSizes forms(QStringLiteral(TESSRA_FORMS_DIR));
    if (!forms.Errors().isEmpty()) {
        Fail(QStringLiteral("forms: ") + forms.Errors().join(QStringLiteral("; ")));
        return 1;
    }
    visitor.SetForms(&forms);
    QString why;
    const bool ok = visitor.Visit(ProgramPageVisits::Table(), &why);
    for (const QString& rows : visitor.ListRows())
        printf("%s\n", qPrintable(rows));
    if (!ok)
        Fail(why);
    if (!visitor.Boxes().isEmpty())
        printf("message boxes: %s\n", qPrintable(visitor.Boxes().join(QStringLiteral(", "))));
    printf("%d pages visited, %s\n", visitor.Visited(), ok ? "all as expected" : "stopped at a failure");
    return ok ? 0 : 1;
}
} // namespace

int main(int argc, char* argv[])
{
    if (argc < 3) {
        fprintf(stderr, "usage: page_screenshot <file.png> <page id | demo | fields> [script]\n"
                        "       page_screenshot --all <folder>\n");
        return 2;
    }
    TestSandbox sandbox; // the console's settings, shows and log stay in it
    Q_INIT_RESOURCE(tessra);
    RegisterSharedMetaTypes();
    QApplication app(argc, argv);
    VirtKbd keyboard; // as the console's entry point builds it
    ConsoleStyle::Apply(&app);
    // Wired as the console's entry point wires it: the record mode's
    // selection reads the output scene that this installs.
    WireProgram();

    const bool all = QByteArray(argv[1]) == "--all";
    const QString target = QString::fromLocal8Bit(argv[1 + (all ? 1 : 0)]);
    const QString page = all ? QString() : QString::fromLocal8Bit(argv[2]);
    const QStringList script =
        argc > 3 ? QString::fromLocal8Bit(argv[3]).split(QLatin1Char(' '), Qt::SkipEmptyParts) : QStringList();
    bool pageOk = false;
    const int pageId = page.toInt(&pageOk);
    const bool testPage = page == QLatin1String("demo") || page == QLatin1String("fields");
    const ExtraPageTable extraPages = ProgramPageVisits::ExtraPages();
    const bool extraPage = pageOk && extraPages.contains(pageId);
    if (!all && !testPage && (!pageOk || pageId < 0 || pageId > cLastPageId)) {
        Fail(QStringLiteral("no page id %1 (0..%2, demo or fields)").arg(page).arg(cLastPageId));
        return 2;
    }

    // The slides of the all-pages run move on the program's own clock.
    std::unique_ptr<TestAnimationClock> clock(all ? new TestAnimationClock : nullptr);
    const QString library = QStringLiteral(FIXTURE_LIBRARY);
    if (!library.isEmpty() && QFileInfo::exists(library))
        FixtureLibrary::SetProgramFolder(QFileInfo(library).path());
    QDir().mkpath(ShowsPath());

    int status = 1;
    MainFrame console;
    console.move(0, 0);
    console.show();
    console.activateWindow(); // a touched text field takes the focus

    WhenReady(
        qApp, [] { return true; },
        [&] {
            const QString why = SampleShow::Make(&console, ShowsPath() + QStringLiteral("/Sample Show.kvt"));
            if (!why.isEmpty())
                Fail(QStringLiteral("sample show: ") + why);
            WaitIdle();
            if (all) {
                status = why.isEmpty() ? VisitAllPages(&console, target) : 1;
                app.quit();
                return;
            }
            if (testPage) {
                VexaDlgBase* own = page == QLatin1String("demo")
                                       ? static_cast<VexaDlgBase*>(new WidgetDemoPage(&console))
                                       : new FieldPage(eMemEditPage, &console);
                own->move(0, 0);
                own->show();
                own->raise();
            } else if (extraPage) {
                PageVisitor::ShowExtraPage(extraPages.value(pageId), &console);
            } else {
                gGuiNavigator.GotoPage(E_PageId(pageId));
            }
            WaitIdle();
            auto steps = std::make_shared<QStringList>(script);
            auto next = std::make_shared<std::function<void()>>();
            // Runs next once cond holds, polled on the event loop; a
            // condition that never comes ends the script as a failure.
            auto whenHolds = [&](const std::function<bool()>& cond, const QString& what,
                                 const std::function<void()>& then) {
                auto* poll = new QTimer(&console);
                poll->setSingleShot(true);
                auto deadline = std::make_shared<QElapsedTimer>();
                deadline->start();
                QObject::connect(poll, &QTimer::timeout, &console, [&, poll, deadline, cond, what, then] {
                    // The condition may run a key's question in its own loop:
                    // the timer is not started again while it looks.
                    const bool holds = cond();
                    if (!holds && deadline->elapsed() < cSettleBoundMs) {
                        poll->start(cPollMs);
                        return;
                    }
                    poll->deleteLater();
                    if (!holds) {
                        Fail(QStringLiteral("waited in vain for ") + what);
                        app.quit();
                        return;
                    }
                    then();
                });
                poll->start(cPollMs);
            };
            // A touch goes out from the event loop, after what the steps
            // before it posted has been delivered, and once no slide runs.
            auto settled = std::make_shared<bool>(false);
            *next = [&, steps, next, whenHolds, settled] {
                while (!steps->isEmpty()) {
                    if (StartsTouch(steps->first()) && !*settled) {
                        whenHolds(PageSettled, QStringLiteral("the page to settle before ") + steps->first(),
                                  [next, settled] {
                                      *settled = true;
                                      (*next)();
                                  });
                        return;
                    }
                    *settled = false;
                    const QString step = steps->takeFirst();
                    int waitMs = 0;
                    std::function<bool()> until;
                    QString stepWhy;
                    if (!RunStep(&console, step, &waitMs, &until, &stepWhy)) {
                        Fail(stepWhy);
                        app.quit();
                        return;
                    }
                    if (until) {
                        whenHolds(until, step, *next);
                        return;
                    }
                    if (waitMs > 0) {
                        QTimer::singleShot(waitMs, &console, *next);
                        return;
                    }
                }
                WaitIdle();
                // Let the last touch's repaint reach the screen.
                QTimer::singleShot(200, &console, [&] {
                    status = PageVisitor::SaveScreen(&console, target) ? 0 : 1;
                    if (status != 0)
                        Fail(QStringLiteral("cannot save ") + target);
                    app.quit();
                });
            };
            (*next)();
        });
    app.exec();
    return status;
}
