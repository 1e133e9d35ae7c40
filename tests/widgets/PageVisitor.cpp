/*
 * Drives the program's pages through a table of visits and reports the first wrong outcome, or the
 * gathered control faults once every row has passed. Visit installs the message responder and runs
 * the rows one by one; a row goes through the navigator or, for an extra page, through a page
 * built on the spot. For a shown page both paths end in the same checks, picture and further
 * states. Boxes land in one running list, so a step notes the list's length first and judges only
 * what was added after.
 */
#include "PageVisitor.h"

#include "Failure.h"
#include "FormSizes.h"
#include "GuiNavigator.h"
#include "GuiTestFrame.h"
#include "TouchTargetCheck.h"
#include "Types.h"
#include "VexaDlgBase.h"
#include "VirtKbd.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScopeGuard>
#include <QScreen>

#include <memory>

namespace
{
QString Quoted(const QStringList& titles)
{
    return titles.isEmpty() ? QStringLiteral("none")
                            : QLatin1Char('"') + titles.join(QStringLiteral("\", \"")) + QLatin1Char('"');
}
} // namespace

T_PageVisit T_PageVisit::Shown(int id, std::function<void()> prepare)
{
    T_PageVisit visit;
    visit.id = id;
    visit.shownAs = E_PageId(id);
    visit.prepare = std::move(prepare);
    return visit;
}

// Works on a copy, so calls can be chained on a temporary row; the states are visited in the order
// they were added.
T_PageVisit T_PageVisit::Also(const QString& name, std::function<void(VexaDlgBase* page)> enter,
                              std::function<void()> leave) const
{
    T_PageVisit visit = *this;
    visit.states.append({name, std::move(enter), std::move(leave)});
    return visit;
}

T_PageVisit T_PageVisit::ShownAs(int id, E_PageId shownAs)
{
    T_PageVisit visit = Shown(id);
    visit.shownAs = shownAs;
    return visit;
}

T_PageVisit T_PageVisit::Refused(int id, const QString& boxTitle)
{
    T_PageVisit visit;
    visit.id = id;
    visit.outcome = eRefused;
    visit.boxTitle = boxTitle;
    return visit;
}

PageVisitor::PageVisitor(QWidget* console, const QString& folder)
    : mConsole(console)
    , mFolder(folder)
{
}

VexaDlgBase* PageVisitor::ShowExtraPage(const ExtraPageCreator& creator, QWidget* console)
{
    VexaDlgBase* page = creator(console);
    if (!page)
        return nullptr;
    page->move(0, 0);
    page->ShowDlg();
    page->raise();
    return page;
}

bool PageVisitor::Visit(const QList<T_PageVisit>& table, QString* why)
{
    // Results of an earlier run go first; the extra pages and forms stay set for the next run.
    mBoxes.clear();
    mControlFaults.clear();
    mListRows.clear();
    mVisited = 0;
    if (!mFolder.isEmpty() && !QDir().mkpath(mFolder))
        return Fail(why, QStringLiteral("cannot make ") + mFolder);
    // Nothing waits for an answer: a box that would stop the run is noted
    // and answered at once, and the row decides whether it belonged there.
    gGuiNavigator.SetMessageResponder([this](int, const QString& title, const QString&) {
        mBoxes << title;
        return int(eMsgYesOk);
    });
    // The responder captures this visitor, so it is taken out on every return, before the visitor
    // can be gone.
    const auto noResponder = qScopeGuard([] { gGuiNavigator.SetMessageResponder(nullptr); });
    for (const T_PageVisit& row : table) {
        ++mVisited;
        if (!VisitRow(row, why))
            return false;
    }
    // Reached only when every row had its expected outcome; after a failed row the faults gathered
    // so far are found in ControlFaults, not in why.
    if (!mControlFaults.isEmpty()) {
        return Fail(why,
                    QStringLiteral("controls a finger cannot use:\n  ") + mControlFaults.join(QStringLiteral("\n  ")));
    }
    return true;
}

bool PageVisitor::VisitRow(const T_PageVisit& row, QString* why)
{
    if (row.prepare) {
        row.prepare();
        WaitIdle();
    }
    if (mExtraPages.contains(row.id))
        return VisitExtraPage(row, why);
    // Counted after prepare, so its boxes are left out: with 2 boxes from prepare and 1 from the
    // page, mid(2) passes on just the last.
    const int boxesBefore = mBoxes.size();
    // Whatever last held the focus on Home passes it on as Home leaves the
    // screen: no page may take that for a touch on its field.
    if (VexaDlgBase* home = gGuiNavigator.GetPage(eHomePage))
        home->setFocus();
    gGuiNavigator.GotoPage(E_PageId(row.id));
    WaitIdle();
    const bool asExpected = CheckOutcome(row, mBoxes.mid(boxesBefore), why);
    // Home again either way, so that a failed run leaves no page behind.
    QString backWhy;
    // The reason goes to its own string, so a failed way back does not overwrite what CheckOutcome
    // put in why.
    const bool back = BackHome(row.id, &backWhy);
    if (asExpected && !back)
        return Fail(why, backWhy);
    return asExpected && back;
}

bool PageVisitor::CheckOutcome(const T_PageVisit& row, const QStringList& boxes, QString* why)
{
    const E_PageId onTop = gGuiNavigator.CurrentPageId();
    VexaDlgBase* topPage = gGuiNavigator.GetPage(onTop);
    if (row.outcome == T_PageVisit::eShown) {
        if (!boxes.isEmpty())
            return Fail(why, QStringLiteral("page %1: unexpected message box %2").arg(row.id).arg(Quoted(boxes)));
        if (onTop != row.shownAs || !topPage || !topPage->isVisible()) {
            return Fail(why, QStringLiteral("page %1 was not shown (page %2 is on top)").arg(row.id).arg(int(onTop)));
        }
        CheckKeyboard(row.id, topPage);
        CheckControls(row.id, topPage);
        // The checks above only gather faults and let the run go on; a picture that cannot be
        // saved ends it before the states are entered.
        return TakePicture(row.id, why) && VisitStates(row, topPage, why);
    }
    // An empty boxTitle stands for no box at all. The lists must match exactly, so the right box
    // raised twice also fails.
    const QStringList expected = row.boxTitle.isEmpty() ? QStringList() : QStringList{row.boxTitle};
    if (boxes != expected) {
        // Both lists go into one arg call, so a percent sign and digit in a title is not taken for
        // a placeholder.
        return Fail(why, QStringLiteral("page %1: message boxes %2 where %3 was expected")
                             .arg(row.id)
                             .arg(Quoted(boxes), Quoted(expected)));
    }
    if (onTop != eHomePage)
        return Fail(why, QStringLiteral("page %1 was to refuse, but page %2 is on top").arg(row.id).arg(int(onTop)));
    return true;
}

bool PageVisitor::VisitExtraPage(const T_PageVisit& row, QString* why)
{
    if (row.outcome != T_PageVisit::eShown)
        return Fail(why, QStringLiteral("page %1: an extra page is always shown").arg(row.id));
    const int boxesBefore = mBoxes.size();
    // Owned here: the page is deleted on return, after the states' leave steps have run, so this
    // path needs no BackHome.
    std::unique_ptr<VexaDlgBase> page(ShowExtraPage(mExtraPages.value(row.id), mConsole));
    WaitIdle();
    const QStringList boxes = mBoxes.mid(boxesBefore);
    if (!boxes.isEmpty())
        return Fail(why, QStringLiteral("page %1: unexpected message box %2").arg(row.id).arg(Quoted(boxes)));
    if (!page || !page->isVisible())
        return Fail(why, QStringLiteral("extra page %1 was not shown").arg(row.id));
    // Both checks compare the page's own id with the row's, so an extra page that reports another
    // id is not checked.
    CheckKeyboard(row.id, page.get());
    CheckControls(row.id, page.get());
    return TakePicture(row.id, why) && VisitStates(row, page.get(), why);
}

bool PageVisitor::VisitStates(const T_PageVisit& row, VexaDlgBase* page, QString* why)
{
    const bool extra = mExtraPages.contains(row.id);
    for (const T_PageState& state : row.states) {
        const int boxesBefore = mBoxes.size();
        // Set up before enter so that leave also runs when the state fails. It runs at the end of
        // each round, before the next state counts its boxes, so boxes raised by leave are held
        // against no state.
        const auto leave = qScopeGuard([&state] {
            if (state.leave) {
                state.leave();
                WaitIdle();
            }
        });
        if (state.enter)
            state.enter(page);
        WaitIdle();
        const QStringList boxes = mBoxes.mid(boxesBefore);
        if (!boxes.isEmpty()) {
            return Fail(why,
                        QStringLiteral("page %1 %2: unexpected message box %3").arg(row.id).arg(state.name, Quoted(boxes)));
        }
        const E_PageId onTop = gGuiNavigator.CurrentPageId();
        if ((!extra && onTop != row.shownAs) || !page->isVisible()) {
            return Fail(
                why, QStringLiteral("page %1 %2 was not shown (page %3 is on top)").arg(row.id).arg(state.name).arg(int(onTop)));
        }
        // CheckKeyboard is left out here: a state may open the keyboard, and CheckControls then
        // looks at its keys.
        CheckControls(row.id, page, state.name);
        if (!TakePicture(row.id, why, state.name))
            return false;
    }
    return true;
}

bool PageVisitor::BackHome(int id, QString* why)
{
    if (gGuiNavigator.CurrentPageId() != eHomePage) {
        emit gGuiNavigator.GoBack();
        WaitIdle();
    }
    if (gGuiNavigator.CurrentPageId() != eHomePage) {
        // One step back must reach Home. GoHome only tidies up for whatever runs next; the row
        // fails even when it gets there.
        emit gGuiNavigator.GoHome();
        WaitIdle();
        return Fail(why, QStringLiteral("no way back Home from page %1").arg(id));
    }
    return true;
}

void PageVisitor::CheckKeyboard(int id, const VexaDlgBase* page)
{
    // Typing starts with a touch on a field: no page opens with the
    // keyboard up over its controls.
    if (page->GetPageId() != id || !VirtKbd::IsVisible())
        return;
    const QWidget* focus = page->focusWidget();
    mControlFaults << QStringLiteral("page %1: the keyboard is up as the page opens (focus on %2)")
                          .arg(id)
                          .arg(focus ? focus->objectName() : QStringLiteral("nothing"));
}

void PageVisitor::CheckControls(int id, const VexaDlgBase* page, const QString& state)
{
    // An id shown as Home is Home's own visit.
    if (page->GetPageId() != id)
        return;
    const QString where = state.isEmpty() ? QString::number(id) : QStringLiteral("%1 %2").arg(id).arg(state);
    QStringList faults =
        TouchTargetCheck::SizeFaults(page) + TouchTargetCheck::DimFaults(page) + TouchTargetCheck::KeyboardFaults(page);
    if (mForms) {
        for (const QString& shrunk : mForms->Shrunk(page))
            faults << shrunk + QStringLiteral(": smaller than its form");
    }
    // The keyboard's keys, while it is up over the page.
    if (VirtKbd::IsVisible()) {
        // The keyboard is a window of its own, not a child of the page, so it is looked up by name
        // among the top-level windows.
        for (const QWidget* top : QApplication::topLevelWidgets()) {
            if (top->objectName() == QLatin1String("VirtKbd")) {
                for (const QString& fault : TouchTargetCheck::SizeFaults(top, {}))
                    faults << QStringLiteral("keyboard ") + fault;
            }
        }
    }
    for (const QString& fault : faults)
        mControlFaults << QStringLiteral("page %1: %2").arg(where, fault);
    for (const QString& rows : TouchTargetCheck::ListRows(page))
        mListRows << QStringLiteral("page %1: %2").arg(where, rows);
}

bool PageVisitor::TakePicture(int id, QString* why, const QString& state)
{
    if (mFolder.isEmpty())
        return true;
    // The id is padded to two digits: 7 gives page-07, 12 in state info gives page-12-info, and
    // 123 stays page-123.
    const QString name = QStringLiteral("page-%1").arg(id, 2, 10, QLatin1Char('0')) +
                         (state.isEmpty() ? QString() : QLatin1Char('-') + state);
    const QString file = QStringLiteral("%1/%2.png").arg(mFolder, name);
    if (!SaveScreen(mConsole, file))
        return Fail(why, QStringLiteral("cannot save the picture of page %1").arg(id));
    return true;
}

bool PageVisitor::SaveScreen(QWidget* console, const QString& file)
{
    const bool onX = QGuiApplication::platformName() == QLatin1String("xcb");
    const QPixmap shot = onX ? QGuiApplication::primaryScreen()->grabWindow(0) : console->grab();
    // The file's suffix picks the image format; save returns false when the picture cannot be
    // written, which TakePicture turns into a failed run.
    return shot.save(file);
}
