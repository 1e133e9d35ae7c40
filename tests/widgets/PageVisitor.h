#pragma once

#include "PageIds.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

class FormSizes;
class QWidget;
class VexaDlgBase;

// A further state of a shown page that the run checks too: enter brings
// the page on top into it (it may show the page anew), leave puts back what
// enter changed outside the page, so that the rows after it find the
// program as before. Its picture is page-<id>-<name>.png, its faults read
// "page <id> <name>: ...".
struct T_PageState
{
    QString name;
    std::function<void(VexaDlgBase* page)> enter;
    std::function<void()> leave;
};

// How one page id must come out of the smoke run. A row is either
// "shown" (the page on top after the slide is shownAs: the page itself, or
// Home for an id without a page object), or "refused" (Home stays on top,
// either silently or after one message box of boxTitle). Either may have a
// prepare step, run (and its slide played out) before the page is asked
// for; boxes it raises are answered but not held against the row.
//     T_PageVisit::Shown(ePatchPage)
//     T_PageVisit::Shown(eAttribPage, [] { gSelection.SetSelection(QByteArray(1, char(8))); })
//     T_PageVisit::Refused(eShapePage, "Shapes")
//     T_PageVisit::ShownAs(eTimePage, eHomePage)
// A shown row may name further states of its page (Also), each checked
// after the page as it opened.
//     T_PageVisit::Shown(eFxtEditPage).Also("info", [](VexaDlgBase* page) { ... })
struct T_PageVisit
{
    enum E_Outcome
    {
        eShown,
        eRefused
    };

    int id = eHomePage;
    E_Outcome outcome = eShown;
    E_PageId shownAs = eHomePage;
    QString boxTitle;
    std::function<void()> prepare;
    QList<T_PageState> states;

    // This row with one state more.
    T_PageVisit Also(const QString& name, std::function<void(VexaDlgBase* page)> enter,
                     std::function<void()> leave = {}) const;

    static T_PageVisit Shown(int id, std::function<void()> prepare = {});
    // An id without a page object in the program: going there leaves shownAs
    // on top.
    static T_PageVisit ShownAs(int id, E_PageId shownAs);
    // boxTitle "" for a page that refuses without a word.
    static T_PageVisit Refused(int id, const QString& boxTitle = QString());
};

// A page that the program has no page object for, built by the smoke run and
// the screenshot tool and shown over Home (parent: the console's window).
using ExtraPageCreator = std::function<VexaDlgBase*(QWidget* parent)>;
using ExtraPageTable = QMap<int, ExtraPageCreator>;

// Runs a table of page visits on the page manager: each row's page is asked
// for, its slide played out, its controls checked for a finger
// (TouchTargetCheck: sizes, scrolling, rows shown, disabled icons; and,
// given the forms, no control smaller than its form gives it; no keyboard up
// that the page did not ask for), its picture taken,
// the same for each of its further states, and the way back Home taken. While it runs every message box is answered
// Ok and its title noted; a box the row does not expect, or another outcome
// than the row's, ends the run at once. Control faults are gathered over
// all pages and fail the run at its end. GUI thread; the pages must be
// built.
class PageVisitor
{
public:
    // folder: where page-<id>.png pictures go; "" takes none.
    PageVisitor(QWidget* console, const QString& folder);

    // Ids whose page the visitor builds itself (see ExtraPageCreator); the
    // row of such an id must be "shown".
    void SetExtraPages(const ExtraPageTable& pages) { mExtraPages = pages; }
    // The pages' forms: a control that a page shows smaller than its form
    // gives it is a control fault too. Without them sizes are not compared.
    void SetForms(const FormSizes* forms) { mForms = forms; }

    // True when every row came out as it says; otherwise false with what
    // went wrong in why, and the rows after it are not visited.
    bool Visit(const QList<T_PageVisit>& table, QString* why = nullptr);

    // Builds an extra page and brings it on screen over Home as the page
    // manager would (ShowDlg); the caller deletes it.
    static VexaDlgBase* ShowExtraPage(const ExtraPageCreator& creator, QWidget* console);

    // The whole screen under a virtual X server (separate windows such as
    // the on-screen keyboard are in the picture), else the console's window.
    static bool SaveScreen(QWidget* console, const QString& file);

    // The rows visited in the last run, the failing one included.
    int Visited() const { return mVisited; }
    // The titles of the boxes of the last run, in order.
    QStringList Boxes() const { return mBoxes; }
    // The control faults of the last run, "page <id>: <fault>".
    QStringList ControlFaults() const { return mControlFaults; }
    // How many rows each list of each page shown in the last run showed,
    // "page <id>: <name> shows <rows> rows of <height> px".
    QStringList ListRows() const { return mListRows; }

private:
    bool VisitRow(const T_PageVisit& row, QString* why);
    bool CheckOutcome(const T_PageVisit& row, const QStringList& boxes, QString* why);
    bool VisitExtraPage(const T_PageVisit& row, QString* why);
    bool VisitStates(const T_PageVisit& row, VexaDlgBase* page, QString* why);
    bool BackHome(int id, QString* why);
    bool TakePicture(int id, QString* why, const QString& state = QString());
    void CheckKeyboard(int id, const VexaDlgBase* page);
    void CheckControls(int id, const VexaDlgBase* page, const QString& state = QString());

    QWidget* mConsole;
    QString mFolder;
    ExtraPageTable mExtraPages;
    const FormSizes* mForms = nullptr;
    QStringList mBoxes;
    QStringList mControlFaults;
    QStringList mListRows;
    int mVisited = 0;
};
