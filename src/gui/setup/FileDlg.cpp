/*
 * Lets the operator pick, name or delete a show or firmware image, on this console or on another
 * one over the network. Open, Save and Delete end a run still in progress, set the labels for
 * their mode and go through Start, which resets the state and lists the base folder, to Run, which
 * waits in a nested event loop until Finish stores the result and the path. One list widget serves
 * both views, each row carrying its kind and its path relative to the base. The checked state of
 * the remote button decides the view, mSub holds the folder on display, and a set mNodeAddr means
 * a console has been entered. Protocol signals are connected only while the page is shown, and
 * remote answers are matched against the folder last asked for.
 */
#include "FileDlg.h"

#include "GuiNavigator.h"
#include "LogMsg.h"
#include "Network.h"
#include "OneShotTimer.h"
#include "Paths.h"
#include "SafePath.h"
#include "ShowFileNames.h"
#include "ShowSeam.h"
#include "SysSettings.h"
#include "TextUtils.h"
#include "VexaProtocol.h"
#include "VirtKbd.h"
#include "VirtKbdField.h"
#include "ui_FileDlg.h"

#include <QDir>
#include <QFile>
#include <QKeySequence>
#include <QEventLoop>
#include <QFileInfo>
#include <QListWidgetItem>

#include <algorithm>

namespace
{
// The page built last; the destructor clears it only if it still points at the page going away, so
// an older page cannot wipe out a newer one.
FileDlg* sFileDlg = nullptr;

// Stands in for a path when nothing was chosen. It is the selected path from the start of a run
// until Finish replaces it, and a cancelled run leaves it there.
const QString cError = QStringLiteral("error");
const QString cShowExt = QStringLiteral("kvt");
const QString cImageExt = QStringLiteral("img");
const QString cUp = QStringLiteral("..");
const QString cCopySuffix = QStringLiteral("_copy");
// Leads a remote show path and divides its fields: separator, console address, separator, console
// name, separator, path below that console's shows folder. A local path does not begin with it,
// which is how SameShow tells the two apart.
const QString cRemoteSeparator = QStringLiteral(":::");
const QString cAllowedNameChars =
    QStringLiteral(" abcdefghijklmnopqrstuvwxyz0123456789-_ABCDEFGHIJKLMNOPQRSTUVWXYZ");

const QString cOpenColour = QStringLiteral("border-color:rgb(146,191,31);");
const QString cSaveColour = QStringLiteral("border-color:rgb(53,167,223);");
const QString cDeleteColour = QStringLiteral("border-color:orange;");

constexpr int cMaxTitleLength = 40;

// What a row carries besides its text. The kind decides which actions apply, and the path is
// relative to the base folder or to the other console's shows folder. The two node roles are set
// on console rows alone; rows inside a console rely on mNodeAddr and mNodeName.
enum E_Role
{
    eKindRole = Qt::UserRole,
    ePathRole = Qt::UserRole + 1,
    eNodeAddrRole = Qt::UserRole + 2,
    eNodeNameRole = Qt::UserRole + 3
};

// A folder and a name below it, with one separator between them; either may
// be empty.
QString Join(const QString& folder, const QString& name)
{
    // The empty cases keep a stray separator out of the result: an empty folder with "a" gives
    // "a", not "/a", which would read as an absolute path.
    if (folder.isEmpty())
        return name;
    if (name.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

// The folder above a relative folder, from its text alone: "" at the top.
QString ParentOf(const QString& folder)
{
    // "a/b/c" gives "a/b", and "a" has no separator and gives the top.
    const int slash = folder.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : folder.left(slash);
}

// A relative folder as the page keeps it: no "./", no leading or trailing
// separator, "" for the top.
QString Tidy(const QString& folder)
{
    // cleanPath also resolves "..", which is how a parent row works: "a/b/.." becomes "a", while
    // "a/.." becomes "." and is then turned into the empty top folder. A ".." that climbs above
    // the start survives, so OnDirChange tests for it.
    QString clean = QDir::cleanPath(folder);
    while (clean.startsWith(QLatin1Char('/')))
        clean.remove(0, 1);
    return clean == QLatin1String(".") ? QString() : clean;
}

// The operator's typed name with every character outside the allowed ones
// taken out: no ".", "/" or wildcard gets through.
QString FilterName(const QString& name)
{
    // Characters are dropped, not replaced, and the rest keep their order: "My/Show.1" becomes
    // "MyShow1". A name made up of other characters alone comes back empty, so callers test for
    // that.
    QString kept;
    for (const QChar c : name) {
        if (cAllowedNameChars.contains(c))
            kept += c;
    }
    return kept;
}

// A show name (without its suffix) that stays a file in its folder and a
// field of a remote show path.
bool IsValidShowName(const QString& name)
{
    // A name containing the remote separator would add a field when the path is split again, and
    // SameShow accepts exactly three.
    if (name.isEmpty() || name == QLatin1String(".") || name == cUp || name.contains(cRemoteSeparator))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

// Two names of one show: local paths compared cleaned and with their links
// resolved, remote paths by console and cleaned path.
bool SameShow(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    if (a == b)
        return true;
    const bool remoteA = a.startsWith(cRemoteSeparator);
    if (remoteA != b.startsWith(cRemoteSeparator))
        return false;
    if (remoteA) {
        // The leading separator is cut off first, since it would produce an empty first field. The
        // console name in field 1 is not compared; the address identifies the console.
        const QStringList fa = a.mid(cRemoteSeparator.size()).split(cRemoteSeparator);
        const QStringList fb = b.mid(cRemoteSeparator.size()).split(cRemoteSeparator);
        // Tidy evens out the two ways such paths are built: SavePath writes "/tour.kvt" for the
        // top folder where RowPath writes "tour.kvt", and both name the same show.
        return fa.size() == 3 && fb.size() == 3 && fa.at(0) == fb.at(0) && Tidy(fa.at(2)) == Tidy(fb.at(2));
    }
    if (QDir::cleanPath(a) == QDir::cleanPath(b))
        return true;
    const QString ca = QFileInfo(a).canonicalFilePath();
    // canonicalFilePath is empty for a file that does not exist, so without the first test two
    // different missing files would count as the same show.
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}
} // namespace

FileDlg::FileDlg(QWidget* parent)
    : VexaDlgBase(eFilePage, parent)
    , ui(new Ui_FileDlg)
    , mSelectedPath(cError)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("FileDlg"));
    VirtKbdField::Attach({ui->edtFileName, ui->edtDirName});
    ui->lblRemoteReqStatus->move(10, 230);
    ui->lblRemoteReqStatus->hide();
    ui->lblDirName->hide();
    ui->edtDirName->hide();
    ui->lstFiles->setIconSize(QSize(64, 64));
    ui->btnOk->setDefault(false);

    mRemoteTimeout = new OneShotTimer(cRemoteTimeoutMs, this);
    connect(mRemoteTimeout, &OneShotTimer::Timeout, this, &FileDlg::OnRemoteTimeout);

    connect(ui->btnOk, &QPushButton::clicked, this, &FileDlg::OnOk);
    connect(ui->btnCancel, &QPushButton::clicked, this, &FileDlg::OnCancel);
    connect(ui->btnNewDir, &QPushButton::clicked, this, &FileDlg::OnBtnNewDir);
    connect(ui->edtDirName, &QLineEdit::returnPressed, this, &FileDlg::OnNewDirEnd);
    connect(ui->btnRemote, &QPushButton::clicked, this, &FileDlg::OnBtnRemote);
    connect(ui->edtFileName, &QLineEdit::textEdited, this, &FileDlg::OnNameEdited);
    connect(ui->lstFiles, &QListWidget::itemClicked, this, &FileDlg::OnItemPressed);
    EnableTouch();
    sFileDlg = this;
}

FileDlg::~FileDlg()
{
    Disconnect();
    if (mLoop)
        mLoop->exit(0);
    if (sFileDlg == this)
        sFileDlg = nullptr;
    ui->lstFiles->Clear();
    delete ui;
}

FileDlg* FileDlg::GetInstance()
{
    return sFileDlg;
}

void FileDlg::SetProtocol(VexaProtocol* protocol)
{
    // Read before Disconnect empties the list. A page that is not shown has no connections and
    // gets none here; showEvent makes them with the new protocol.
    const bool connected = !mConnections.isEmpty();
    Disconnect();
    mProtocol = protocol;
    if (connected)
        Connect();
}

void FileDlg::SetRemoteTimer(OneShotTimer* timer)
{
    OneShotTimer::Replace(mRemoteTimeout, timer, this, &FileDlg::OnRemoteTimeout);
}

VexaProtocol* FileDlg::Protocol() const
{
    // A protocol set through SetProtocol goes before the shared instance, which is looked up at
    // each call and not kept.
    return mProtocol ? mProtocol : VexaProtocol::GetInstance();
}

void FileDlg::Connect()
{
    // Dropping the old connections first keeps a second show event from having each answer
    // delivered twice.
    Disconnect();
    VexaProtocol* protocol = Protocol();
    mConnections << connect(protocol, &VexaProtocol::Discovered, this, &FileDlg::OnRemoteDiscovered)
                 << connect(protocol, &VexaProtocol::ShowList, this, &FileDlg::OnRemoteShowsList);
}

void FileDlg::Disconnect()
{
    for (const QMetaObject::Connection& connection : qAsConst(mConnections))
        disconnect(connection);
    mConnections.clear();
}

// Entry points ----------------------------------------------------------------

QStringList FileDlg::Files() const
{
    QStringList names;
    for (int row = 0; row < ui->lstFiles->count(); ++row)
        names << ui->lstFiles->item(row)->text();
    return names;
}

QString FileDlg::EnteredName() const
{
    return ui->edtFileName->text();
}

// Resets everything an earlier run may have left, lists the base folder and blocks in Run. The
// mode has to be set before EndNewDir, which reads it, and the remote button has to be unchecked
// before the listing, since SaveNameReady would otherwise want a console entered.
int FileDlg::Start(E_Mode mode, const QString& dir, const QString& ext)
{
    mMode = mode;
    mBase = dir;
    mExt = ext;
    mSub.clear();
    mNodeAddr.clear();
    mNodeName.clear();
    mKnownNodes.clear();
    mLastRow = -1;
    mSelectedPath = cError;
    mRemoteTimeout->Stop();
    ResetRemoteButton();
    ui->lblRemoteReqStatus->hide();
    ui->lstFiles->setEnabled(true);
    ui->edtFileName->setEnabled(true);
    ui->lblFileName->setEnabled(true);
    EndNewDir();
    ui->edtDirName->clear();

    const QString colour = mode == eOpenMode ? cOpenColour : mode == eSaveMode ? cSaveColour : cDeleteColour;
    ui->lstFiles->setStyleSheet(colour);

    const QFileInfo folder(dir);
    // The result here is 1, yet the selected path is still the error word, so a result of 1 alone
    // does not mean that a file was chosen.
    if (dir.isEmpty() || !folder.isDir()) {
        // A stick pulled out: no row of an earlier run may stand for a file.
        ui->lstFiles->Clear();
        emit gGuiNavigator.GoBack();
        return 1;
    }
    ListLocalFolder(QString());
    if (mode == eSaveMode)
        ui->edtFileName->selectAll();
    return Run();
}

// Blocks until the operator answers. An extension other than the show's or the image's ends at
// once with 0. The button to other consoles is offered only for shows from the local folder,
// neither for images nor for the USB folder.
int FileDlg::Open(const QString& dir, const QString& ext)
{
    EndActiveRun();
    if (ext != cShowExt && ext != cImageExt) {
        emit gGuiNavigator.GoBack();
        return 0;
    }
    const bool image = ext == cImageExt;
    const bool usb = dir == UsbPath();
    ui->btnOk->setText(tr("&Load"));
    ui->lblTitle->setText(image ? tr("Select Firmware Update") : usb ? tr("Import Show") : tr("Load Show"));
    ui->btnRemote->setVisible(!image && !usb);
    return Start(eOpenMode, dir, ext);
}

int FileDlg::Save(const QString& dir, const QString& currentFile)
{
    EndActiveRun();
    // The current show may have come from another console. Cutting after the last separator leaves
    // "folder/tour.kvt", from which the base name "tour" is proposed.
    const int separator = currentFile.lastIndexOf(cRemoteSeparator);
    const QString name = separator < 0 ? currentFile : currentFile.mid(separator + cRemoteSeparator.size());
    const QFileInfo info(name);
    // A name with no suffix is accepted, as for a show not yet saved, but a foreign suffix ends
    // the call with 0. completeBaseName cuts only the last suffix, so "a.b.kvt" proposes "a.b".
    if (!info.suffix().isEmpty() && info.suffix() != cShowExt) {
        VirtKbd::Hide();
        emit gGuiNavigator.GoBack();
        return 0;
    }
    const bool usb = dir == UsbPath();
    ui->lblTitle->setText(usb ? tr("Export Show") : tr("Save Show"));
    ui->btnOk->setText(usb ? tr("&Export") : tr("&Save"));
    ui->btnRemote->setVisible(!usb);
    ui->edtFileName->setText(info.completeBaseName());
    return Start(eSaveMode, dir, cShowExt);
}

int FileDlg::Delete(const QString& dir, const QString& ext)
{
    EndActiveRun();
    if (ext != cShowExt && ext != cImageExt) {
        emit gGuiNavigator.GoBack();
        return 0;
    }
    ui->lblTitle->setText(tr("Delete Show"));
    ui->btnOk->setText(tr("&Delete"));
    ui->btnRemote->setVisible(true);
    return Start(eDeleteMode, dir, ext);
}

void FileDlg::EndActiveRun()
{
    if (!mLoop)
        return;
    // The page stays on screen for the new run: the ended one must not take
    // it away when its loop returns, after the new run.
    if (mRun)
        mRun->takenAway = true;
    Cancel();
}

// Waits in an event loop of its own while the page stays usable. The loop and the run record live
// on this stack frame, so the members pointing at them must be cleared before it returns. Runs can
// nest when a new one starts from inside an older one's loop, which is why each clears only
// pointers that are still its own.
int FileDlg::Run()
{
    QEventLoop loop;
    T_Run run;
    mLoop = &loop;
    mRun = &run;
    // A listener may call ChooseFile, Accept or Cancel straight from this signal. Finish then
    // clears mLoop, and the loop must not be entered: an exit given before exec has no effect, and
    // the page would wait with nothing left to end it.
    emit WaitingForUser();
    // The operator may have answered already, from the signal.
    if (mLoop == &loop)
        loop.exec(QEventLoop::DialogExec);
    // A run ended by a newer one returns here only after that one.
    if (mLoop == &loop)
        mLoop = nullptr;
    if (mRun == &run)
        mRun = nullptr;
    // With a newer run still waiting, the timer may belong to its request and is left alone.
    if (!mLoop)
        mRemoteTimeout->Stop();
    if (!run.takenAway)
        emit gGuiNavigator.GoBack();
    // Taken from this run's own record, so a newer run's answer cannot stand in for it.
    return run.result;
}

// The one way a waiting run is answered. The members are cleared before the loop is told to leave,
// so a second answer, such as a double press on the button, finds no loop and does nothing.
void FileDlg::Finish(int result, const QString& path)
{
    if (!mLoop)
        return;
    if (mRun)
        mRun->result = result;
    mRun = nullptr;
    mSelectedPath = path;
    QEventLoop* loop = mLoop;
    mLoop = nullptr;
    loop->exit(result);
}

// Answers by row text as an operator would. In open mode it skips a folder of the same name and
// accepts the file at once; in the other modes it only selects the row, and Accept has to follow.
// A name not in the list changes nothing.
void FileDlg::ChooseFile(const QString& name)
{
    if (!mLoop)
        return;
    for (int row = 0; row < ui->lstFiles->count(); ++row) {
        QListWidgetItem* item = ui->lstFiles->item(row);
        if (item->text() != name)
            continue;
        const int kind = item->data(eKindRole).toInt();
        const bool file = kind == eLocalFile || kind == eRemoteFile;
        if (mMode == eOpenMode && !file)
            continue;
        ui->lstFiles->SelectRow(row);
        // Only clicks are connected to the row handling, and a selection made by code raises no
        // click, so the handler is called here by hand.
        OnSelectionChange(row);
        if (mMode == eOpenMode)
            OnOk();
        return;
    }
}

void FileDlg::EnterName(const QString& name)
{
    ui->edtFileName->setText(name);
    SetOk(!name.isEmpty());
}

void FileDlg::Accept()
{
    OnOk();
}

void FileDlg::Cancel()
{
    Finish(0, cError);
}

void FileDlg::CancelWait()
{
    if (!mLoop)
        return;
    // Marked before Cancel, because Finish lets go of mRun and the mark could no longer be set.
    if (mRun)
        mRun->takenAway = true;
    Cancel();
}

// NAV: the page manager takes the page away itself, so the run ends
// without going back a second time; the page stays as it is for the slide.
void FileDlg::reject()
{
    CancelWait();
}

// While the new-folder field has the focus, going back is refused. EndNewDir moves the focus to
// the list, which lifts this again.
bool FileDlg::CanGoBack()
{
    return !ui->edtDirName->hasFocus();
}

// The soft keys follow their buttons: a disabled button's key does nothing.
void FileDlg::OnSoftBtn1()
{
    OnCancel();
}

void FileDlg::OnSoftBtn2()
{
    if (ui->btnNewDir->isVisible() && ui->btnNewDir->isEnabled())
        OnBtnNewDir();
}

void FileDlg::OnSoftBtn3()
{
    if (ui->btnOk->isEnabled())
        OnOk();
}

void FileDlg::showEvent(QShowEvent* event)
{
    // A box over the page hides and shows it again within a run; the view
    // the operator was in stays.
    if (!mLoop)
        ResetRemoteButton();
    Connect();
    VexaDlgBase::showEvent(event);
}

void FileDlg::hideEvent(QHideEvent* event)
{
    ui->edtFileName->removeEventFilter(this);
    ui->edtDirName->removeEventFilter(this);
    Disconnect();
    VexaDlgBase::hideEvent(event);
}

void FileDlg::SetOk(bool enabled)
{
    ui->btnOk->setEnabled(enabled);
}

void FileDlg::ResetRemoteButton()
{
    ui->btnRemote->setChecked(false);
    ui->btnRemote->setText(tr("View\n&Remote"));
    // QAbstractButton::setText replaces the shortcut with the text's mnemonic, so the plain R key
    // has to be set after it.
    ui->btnRemote->setShortcut(QKeySequence(QStringLiteral("R")));
    ui->btnRemote->setEnabled(InterfaceRunning());
}

bool FileDlg::InterfaceRunning()
{
    return Network::IsInterfaceRunning(SysSettings::ActiveInterface());
}

// A name to save under, and somewhere to save it: in the remote view a
// console must have been entered.
bool FileDlg::SaveNameReady() const
{
    return !ui->edtFileName->text().isEmpty() && (!RemoteView() || !mNodeAddr.isEmpty());
}

bool FileDlg::RemoteView() const
{
    return ui->btnRemote->isChecked();
}

QString FileDlg::OverwriteTitle(const QString& name)
{
    const QString title = tr("File %1 exists").arg(name);
    // "File " and " exists" take 12 of the 40 characters, so in the untranslated text a name of up
    // to 28 stays on one line, and a longer one is spread over three.
    return title.size() > cMaxTitleLength ? tr("File\n%1\nexists").arg(name) : title;
}

// Local folders ---------------------------------------------------------------

QListWidgetItem* FileDlg::AddRow(const QString& text, E_RowKind kind, const QString& relative)
{
    QString icon = QStringLiteral(":/images/directory");
    if (kind == eRemoteNode)
        icon = QStringLiteral(":/images/home");
    else if (kind == eLocalFile || kind == eRemoteFile)
        icon = QFileInfo(text).suffix() == cImageExt ? QStringLiteral(":/images/firmware")
                                                     : QStringLiteral(":/images/spotlight");
    // The picture keeps its colours on the selected row.
    QIcon picture(icon);
    picture.addFile(icon, QSize(), QIcon::Selected);
    // Giving the list as parent appends the row to it and makes the list its owner.
    auto* item = new QListWidgetItem(picture, text, ui->lstFiles);
    item->setData(eKindRole, int(kind));
    item->setData(ePathRole, relative);
    return item;
}

void FileDlg::MakeFirstRowCurrent()
{
    if (ui->lstFiles->count() == 0)
        return;
    // The first row counts as clicked already, so a single click on it acts: it enters the folder
    // or accepts the file.
    mLastRow = 0;
    ui->lstFiles->SelectRow(0);
    ui->lstFiles->setFocus();
}

QString FileDlg::ProposedName() const
{
    QString name = ui->edtFileName->text();
    // Without taking the suffix off first, each listing would add another. "tour_copy" goes back
    // to "tour", and becomes "tour_copy" again only if the folder now listed holds tour.kvt.
    if (name.endsWith(cCopySuffix))
        name.chop(cCopySuffix.size());
    return name;
}

void FileDlg::ProposeName(const QString& proposed, bool clash)
{
    ui->edtFileName->setText(clash ? proposed + cCopySuffix : proposed);
    SetOk(SaveNameReady());
}

QString FileDlg::LocalPath(const QString& relative) const
{
    return Join(mBase, relative);
}

bool FileDlg::InsideBase(const QString& path, QString* why) const
{
    // No part below the base may be a link, wherever it points.
    return SafePath::IsBelow(mBase, path, why);
}

// Lists one folder below the base, given relative to it, with an empty text for the base itself.
// Folders come first, then the files that pass the filter for the run's extension. In save mode
// the proposed name is worked out again for each folder, because a clash depends on what is in it.
void FileDlg::ListLocalFolder(const QString& sub)
{
    ui->lblRemoteReqStatus->hide();
    ui->lblDirName->hide();
    ui->edtDirName->hide();
    const bool save = mMode == eSaveMode;
    ui->lblFileName->setVisible(save);
    ui->edtFileName->setVisible(save);
    ui->btnNewDir->setVisible(save);
    ui->btnNewDir->setEnabled(save);
    SetOk(save && !ui->edtFileName->text().isEmpty());

    // Emptying the list changes its current row; with signals blocked nothing reacts to rows that
    // are about to go.
    ui->lstFiles->blockSignals(true);
    ui->lstFiles->Clear();
    ui->lstFiles->blockSignals(false);
    ui->lblPath->setText(sub);

    const QDir folder(LocalPath(sub));
    // The base folder gets no parent row, so walking up ends there.
    if (!sub.isEmpty())
        AddRow(cUp, eLocalDir, Join(sub, cUp));
    // Links and special files are not offered: no action may use them.
    const QStringList folders = SafePath::Folders(folder.path());
    for (const QString& name : folders) {
        if (InsideBase(folder.filePath(name)))
            AddRow(name, eLocalDir, Join(sub, name));
    }
    if (mMode == eDeleteMode)
        SetOk(ui->lstFiles->count() > 0 && ui->lstFiles->item(0)->text() != cUp);

    QStringList candidates;
    if (mExt == cImageExt) {
        candidates = FindFirmwareImage(folder.path(), true);
        std::sort(candidates.begin(), candidates.end(),
                  [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    } else {
        candidates = SafePath::Files(folder.path());
    }
    const QString proposed = ProposedName();
    bool clash = false;
    const QString imagePrefix = ProductNameLower() + QStringLiteral("_v");
    for (const QString& name : qAsConst(candidates)) {
        // The suffix comparison is case-sensitive, so "Tour.KVT" is not listed as a show. A link
        // or special file that carries the right suffix falls out here as well.
        if (QFileInfo(name).suffix() != mExt || !InsideBase(folder.filePath(name)) ||
            SafePath::KindOf(folder.filePath(name)) != SafePath::E_Kind::File)
            continue;
        // An image must also begin with the product's name in lower case and "_v"; the suffix
        // alone does not get it listed.
        if (mExt == cImageExt && !name.startsWith(imagePrefix))
            continue;
        AddRow(name, eLocalFile, Join(sub, name));
        if (name == proposed + QLatin1Char('.') + mExt)
            clash = true;
    }
    if (save)
        ProposeName(proposed, clash);
    mSub = sub;
    MakeFirstRowCurrent();
    // In save mode the same call could copy the first file's name over the one just proposed.
    if (mMode == eOpenMode)
        OnSelectionChange(0);
}

// Rows ------------------------------------------------------------------------

void FileDlg::OnItemPressed(QListWidgetItem* item)
{
    if (!item)
        return;
    const int row = ui->lstFiles->row(item);
    if (row != mLastRow) {
        mLastRow = row;
        OnSelectionChange(row);
        return;
    }
    const int kind = item->data(eKindRole).toInt();
    if (kind == eRemoteNode || kind == eRemoteDir || kind == eLocalDir) {
        ui->lstFiles->setCurrentItem(item);
        // This refills the list, so the item is not touched afterwards. Setting the last row to -1
        // overrides the value the new listing left, so that a further click at the same place only
        // selects.
        OnDirChange();
        mLastRow = -1;
    } else if (ui->btnOk->isEnabled()) {
        OnOk();
    } else {
        OnSelectionChange(row);
    }
}

// Sets the button, and in save mode the name, from the selected row. Loading needs a file with the
// run's extension. Saving depends on the name field, whatever kind of row is selected. Deleting
// takes files and folders but neither the parent row nor a console.
void FileDlg::OnSelectionChange(int row)
{
    QListWidgetItem* item = ui->lstFiles->item(row);
    if (!item) {
        SetOk(mMode == eSaveMode && SaveNameReady());
        return;
    }
    mLastRow = row;
    const int kind = item->data(eKindRole).toInt();
    const bool file = kind == eLocalFile || kind == eRemoteFile;
    switch (mMode) {
    case eOpenMode:
        if (file && QFileInfo(item->text()).suffix() == mExt)
            SetOk(true);
        else
            SetOk(false);
        break;
    case eSaveMode:
        // The suffix comes along into the field; SavePath takes it off again, so "tour.kvt" does
        // not turn into "tour.kvt.kvt".
        if (file)
            ui->edtFileName->setText(item->text());
        SetOk(SaveNameReady());
        break;
    case eDeleteMode:
        SetOk(item->text() != cUp && kind != eRemoteNode);
        break;
    }
}

void FileDlg::OnDirChange()
{
    QListWidgetItem* item = ui->lstFiles->currentItem();
    if (!item)
        return;
    const int kind = item->data(eKindRole).toInt();
    const QString relative = item->data(ePathRole).toString();
    if (mMode == eSaveMode)
        SetOk(SaveNameReady());
    if (kind == eLocalDir) {
        const QString target = Tidy(relative);
        // The absolute test needs the stored text, because Tidy has already removed leading
        // separators from the target. Together with the test for ".." it keeps the page from
        // leaving the base folder.
        if (target.startsWith(cUp) || QDir::isAbsolutePath(relative))
            return;
        const QString path = LocalPath(target);
        if (!QFileInfo(path).isDir() || !InsideBase(path))
            return;
        mLastRow = -1;
        ListLocalFolder(target);
    } else if (kind == eRemoteNode) {
        // The address and name are copied into members before the folder is entered, since the
        // list is emptied then and the console's row goes with it.
        mNodeAddr = item->data(eNodeAddrRole).toString();
        mNodeName = item->data(eNodeNameRole).toString();
        EnterRemoteFolder(QString());
    } else if (kind == eRemoteDir) {
        if (item->text() == cUp) {
            // The top of the other console's shows folder leads back to the
            // list of consoles, never above it.
            if (mSub.isEmpty())
                ShowConsoles();
            else
                EnterRemoteFolder(ParentOf(mSub));
        } else {
            EnterRemoteFolder(Tidy(relative));
        }
    }
}

// Choosing, saving and deleting -------------------------------------------------

QString FileDlg::RowPath(const QListWidgetItem* item) const
{
    if (!item)
        return cError;
    const int kind = item->data(eKindRole).toInt();
    QString relative = item->data(ePathRole).toString();
    if (relative.startsWith(QLatin1String("./")))
        relative.remove(0, 2);
    if (kind == eRemoteNode || kind == eRemoteDir || kind == eRemoteFile)
        return cRemoteSeparator + mNodeAddr + cRemoteSeparator + mNodeName + cRemoteSeparator + relative;
    return LocalPath(relative);
}

QString FileDlg::SavePath() const
{
    QString name = ui->edtFileName->text().trimmed();
    const QString suffix = QLatin1Char('.') + mExt;
    // The suffix may be typed in any case: "Tour.KVT" and "Tour." both end up as "Tour.kvt". The
    // name is checked after this cut, so ".kvt" alone becomes empty and is refused.
    if (name.endsWith(suffix, Qt::CaseInsensitive))
        name.chop(suffix.size());
    else if (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    if (!IsValidShowName(name))
        return cError;
    const QString file = name + suffix;
    if (RemoteView())
        return cRemoteSeparator + mNodeAddr + cRemoteSeparator + mNodeName + cRemoteSeparator + mSub +
               QLatin1Char('/') + file;
    return LocalPath(Join(mSub, file));
}

void FileDlg::OnOk()
{
    // Buttons, keys and row clicks can arrive after a run has ended; without a waiting loop there
    // is nobody to take the answer.
    if (!mLoop)
        return;
    switch (mMode) {
    case eOpenMode: {
        const QListWidgetItem* item = ui->lstFiles->currentItem();
        if (!item)
            return;
        const int kind = item->data(eKindRole).toInt();
        // The file is looked at again at the moment of choosing, as it may have been replaced or
        // removed since it was listed.
        if (kind == eLocalFile && !UsableFile(RowPath(item)))
            return;
        if ((kind == eLocalFile || kind == eRemoteFile) && QFileInfo(item->text()).suffix() == mExt)
            Finish(1, RowPath(item));
        break;
    }
    case eSaveMode:
        SaveOk();
        break;
    case eDeleteMode:
        DeleteOk();
        break;
    }
}

void FileDlg::SaveOk()
{
    const QString path = SavePath();
    if (path == cError) {
        // A name that cannot be used ends the run with result 1 and the error word as its path,
        // without a message from this page.
        Finish(1, cError);
        return;
    }
    if (RemoteView()) {
        if (mNodeAddr.isEmpty())
            return;
        const QString name = ui->edtFileName->text().trimmed();
        const QString file = QFileInfo(name).completeBaseName() + QLatin1Char('.') + cShowExt;
        // The other console's disk cannot be tested from here, so the listed rows tell whether the
        // show exists. The typed name is first brought to the form of the rows: both "tour" and
        // "tour.kvt" look for "tour.kvt".
        for (int row = 0; row < ui->lstFiles->count(); ++row) {
            if (ui->lstFiles->item(row)->text() != file)
                continue;
            const QString folder = mSub.isEmpty() ? QString() : QDir::cleanPath(mSub) + QLatin1Char('/');
            const bool yes = ConfirmOverwrite(mNodeName + cRemoteSeparator + folder + name);
            // The view is nothing but this button's checked state, so it is set again after the
            // question; unchecked, the page would treat the remote rows as local.
            ui->btnRemote->setChecked(true);
            if (!yes)
                return;
            break;
        }
        Finish(1, path);
        return;
    }
    // A name that is a link or a special file is no show to replace; the
    // operator may type another.
    const SafePath::E_Kind kind = SafePath::KindOf(path);
    if ((kind != SafePath::E_Kind::Missing && kind != SafePath::E_Kind::Folder) || !InsideBase(path)) {
        if (!UsableFile(path))
            return;
    }
    // Refused now, while the name can still be changed: its backup or
    // power-fail copy would not fit the file system later.
    const QString folder = LocalPath(mSub);
    if (!ShowFileNameFits(path)) {
        gGuiNavigator.Error(tr("File Save"), tr("The show name is too long.<br>A show name here may have at most "
                                                "%1 characters.")
                                                 .arg(MaxShowNameLength(folder, QFileInfo(path).completeBaseName())));
        return;
    }
    if (QFileInfo::exists(path) && !ConfirmOverwrite(QDir::cleanPath(Join(mSub, QFileInfo(path).fileName()))))
        return;
    Finish(1, path);
}

// True for a regular file inside the base with no link on the way. Otherwise it logs the reason,
// tells the operator and lists the folder again, so that the rows match what is on the disk; the
// run goes on.
bool FileDlg::UsableFile(const QString& path)
{
    QString why;
    if (InsideBase(path, &why) && SafePath::KindOf(path) == SafePath::E_Kind::File)
        return true;
    // InsideBase gives a reason only for its own refusals, so a file refused for its kind gets one
    // here.
    if (why.isEmpty())
        why = QStringLiteral("%1 is not a regular file").arg(path);
    LogMsg(QStringLiteral("[FileDlg] %1 refused: ").arg(QFileInfo(path).fileName()) + why);
    // The message is shown as markup, so a "<" in a file name has to be escaped to appear as
    // typed.
    gGuiNavigator.Error(tr("File"), tr("%1<br>is a link or a special file and cannot be used as a show.")
                                        .arg(QFileInfo(path).fileName().toHtmlEscaped()));
    ListLocalFolder(mSub);
    return false;
}

bool FileDlg::ConfirmOverwrite(const QString& name)
{
    return gGuiNavigator.Question(OverwriteTitle(name), tr("Are you sure you wish to overwrite existing file?")) ==
           eMsgYesOk;
}

bool FileDlg::ConfirmDelete(const QString& name)
{
    return gGuiNavigator.Question(tr("File Delete"),
                                  tr("Are you sure you wish to delete show<br>%1?").arg(name.toHtmlEscaped())) ==
           eMsgYesOk;
}

void FileDlg::ErrorAndGoBack(const QString& title, const QString& text)
{
    gGuiNavigator.Error(title, text);
    Finish(0, cError);
}

// Deletes the current row without ending the run, so that several can be removed in turn. Only the
// two refusals, for the loaded show and for a folder with contents, end it.
void FileDlg::DeleteOk()
{
    if (mMode != eDeleteMode)
        return;
    const QListWidgetItem* item = ui->lstFiles->currentItem();
    if (!item)
        return;
    const QString path = RowPath(item);
    // Comparing the shows and not the texts also catches the loaded show when it is reached under
    // a differently written path.
    if (SameShow(path, ShowSeam::ShowPath(true))) {
        ErrorAndGoBack(tr("Delete File"),
                       tr("You are trying to delete the currently loaded Show<p>This is not allowed.<p><p>If you "
                          "wish to delete this show, <br>first clear the console by pushing New Show<br>then return "
                          "here to delete the Show File"));
        return;
    }
    const int kind = item->data(eKindRole).toInt();
    if (kind == eRemoteFile || kind == eRemoteDir)
        DeleteRemote(item);
    else if (kind == eLocalFile || kind == eLocalDir)
        DeleteLocal(item, path);
    // A second click on a row accepts it, which here means deleting. Forgetting the last row makes
    // the next click select first.
    mLastRow = -1;
}

void FileDlg::DeleteLocal(const QListWidgetItem* item, const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink() || !InsideBase(path))
        return;
    if (item->data(eKindRole).toInt() == eLocalFile) {
        if (!info.isFile())
            return;
        const QString relative = QDir::cleanPath(item->data(ePathRole).toString());
        if (!ConfirmDelete(relative))
            return;
        QFile::remove(path);
        // The show's companion goes with it: "tour.kvt" takes "tour.pg" from the same folder. It
        // passes the same tests for links and for the base on its own, since checking the show
        // says nothing about it.
        const QString pages = info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".pg");
        if (InsideBase(pages) && !QFileInfo(pages).isSymLink())
            QFile::remove(pages);
        ListLocalFolder(mSub);
        return;
    }
    if (item->text() == cUp || !info.isDir())
        return;
    const QDir folder(path);
    // Hidden and system entries count too, so a folder that looks empty in the list can still be
    // refused. The answer is kept, because it is needed again after the folder may be gone.
    const bool empty =
        folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).isEmpty();
    if (empty)
        QDir().rmdir(path);
    // Listed before the message, since ErrorAndGoBack ends the run.
    ListLocalFolder(mSub);
    if (!empty)
        ErrorAndGoBack(tr("Delete Directory"),
                       tr("You are trying to delete a directory which is not empty.<br>This is not allowed.<br>First "
                          "delete all shows in the directory, <br>and then try again."));
}

void FileDlg::DeleteRemote(const QListWidgetItem* item)
{
    if (mNodeAddr.isEmpty() || item->text() == cUp)
        return;
    const QString relative = Tidy(item->data(ePathRole).toString());
    if (item->data(eKindRole).toInt() == eRemoteFile) {
        const bool yes = ConfirmDelete(mNodeName + QLatin1Char(':') + relative);
        ui->btnRemote->setChecked(true);
        if (!yes)
            return;
    }
    // The listing is asked for right after the deletion without waiting for a confirmation; what
    // was really removed shows in the answer.
    Protocol()->RequestShowDelete(mNodeAddr, relative);
    // The folder to list again comes from the path text: this console's
    // disk knows nothing of the other's folders.
    RequestRemoteFolder(ParentOf(relative));
}

// The new-folder entry ----------------------------------------------------------

void FileDlg::OnBtnNewDir()
{
    if (mMode != eSaveMode)
        return;
    // The same button opens the entry and, now labelled Confirm, completes it. The return key in
    // the field leads to the same handler.
    if (mNewDirEntry) {
        OnNewDirEnd();
        return;
    }
    mNewDirEntry = true;
    ui->lblDirName->show();
    ui->edtDirName->show();
    ui->edtDirName->setFocus();
    // The list, the name field and the view switch stay off during the entry, so that the folder
    // the new one goes into cannot change underneath it.
    SetOk(false);
    ui->lstFiles->setEnabled(false);
    ui->btnRemote->setEnabled(false);
    ui->edtFileName->setEnabled(false);
    ui->lblFileName->setEnabled(false);
    ui->btnNewDir->setText(tr("Confirm"));
}

void FileDlg::EndNewDir()
{
    mNewDirEntry = false;
    // The list has to be enabled before it is given the focus, as a disabled widget does not take
    // it.
    ui->lstFiles->setEnabled(true);
    if (ui->edtDirName->hasFocus())
        ui->lstFiles->setFocus();
    ui->lblDirName->hide();
    ui->edtDirName->hide();
    ui->edtFileName->setEnabled(true);
    ui->lblFileName->setEnabled(true);
    ui->btnNewDir->setText(tr("New &Directory"));
    SetOk(mMode == eSaveMode && !ui->edtFileName->text().isEmpty());
}

void FileDlg::OnNewDirEnd()
{
    if (mMode != eSaveMode || !mNewDirEntry)
        return;
    EndNewDir();
    ui->btnRemote->setEnabled(InterfaceRunning());
    // Only the characters of a show name: the folder is made where the
    // operator stands, never elsewhere.
    const QString name = FilterName(ui->edtDirName->text()).trimmed();
    ui->edtDirName->clear();
    if (name.isEmpty())
        return;
    if (RemoteView()) {
        if (mNodeAddr.isEmpty())
            return;
        // The new folder is named by its path below the other console's shows folder: "a" on
        // display and "b" typed ask for "a/b". The listing that follows shows whether it was made.
        Protocol()->RequestMkDir(mNodeAddr, mSub + QLatin1Char('/') + name);
        RequestRemoteFolder(mSub);
        return;
    }
    const QString path = LocalPath(Join(mSub, name));
    // exists() follows links and is false for one whose target is gone, so links need a test of
    // their own.
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
        return;
    if (!InsideBase(path) || !QDir().mkdir(path)) {
        gGuiNavigator.Error(tr("New Directory"), tr("Unable to create directory"));
        return;
    }
    ListLocalFolder(mSub);
}

void FileDlg::OnCancel()
{
    // During a folder entry the first cancel only closes the entry and drops its text; the next
    // one ends the run.
    if (mNewDirEntry) {
        EndNewDir();
        ui->btnRemote->setEnabled(InterfaceRunning());
        ui->edtDirName->clear();
        return;
    }
    Cancel();
}

void FileDlg::OnNameEdited(QString name)
{
    // setText does not raise textEdited, so writing the filtered name back does not call this
    // again. The field is left alone when nothing was dropped, which keeps the cursor where it is.
    const QString kept = FilterName(name);
    if (kept != name)
        ui->edtFileName->setText(kept);
    SetOk(!kept.isEmpty());
}

// The remote view -------------------------------------------------------------

void FileDlg::OnBtnRemote()
{
    ui->lblRemoteReqStatus->hide();
    mNodeAddr.clear();
    mNodeName.clear();
    mSub.clear();
    mKnownNodes.clear();
    mRemoteTimeout->Stop();
    const QString colour = mMode == eOpenMode ? cOpenColour : mMode == eSaveMode ? cSaveColour : cDeleteColour;
    if (!RemoteView()) {
        ui->btnRemote->setText(tr("View\n&Remote"));
        ui->lstFiles->setStyleSheet(colour + QStringLiteral("border-style:solid"));
        ListLocalFolder(QString());
    } else {
        ui->btnRemote->setText(tr("View\nLocal"));
        ui->lstFiles->setStyleSheet(colour + QStringLiteral("border-style:dot-dash"));
        ShowConsoles();
    }
    // Needed after either text: the first one sets its own mnemonic as the shortcut, and the
    // second has none and would clear it.
    ui->btnRemote->setShortcut(QKeySequence(QStringLiteral("R")));
}

// Also reached by going up from a console's top folder, so it resets the state itself. The address
// must be empty and the list cleared before the discovery goes out, because OnRemoteDiscovered
// takes answers only without a console entered and appends to what is there.
void FileDlg::ShowConsoles()
{
    mNodeAddr.clear();
    mNodeName.clear();
    mSub.clear();
    mKnownNodes.clear();
    mLastRow = -1;
    mRemoteTimeout->Stop();
    ui->lblPath->clear();
    ui->lblRemoteReqStatus->hide();
    ui->lstFiles->blockSignals(true);
    ui->lstFiles->Clear();
    ui->lstFiles->blockSignals(false);
    ui->btnNewDir->setEnabled(false);
    SetOk(false);
    Protocol()->SendDiscovery();
}

// Names sent by another console must be single path parts. A separator or ".." would lead out of
// the folder, ";" divides the names in a listing, and ":::" divides the fields of a remote path.
bool FileDlg::IsPlainRemoteName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != cUp && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\')) && !name.contains(cRemoteSeparator) && !name.contains(QLatin1Char(';')) &&
           !name.contains(QChar(0));
}

void FileDlg::OnRemoteDiscovered(QString nodeAddr, QString nodeName, QString showName)
{
    // Taken only while the consoles are listed.
    if (!RemoteView() || !mNodeAddr.isEmpty() || nodeAddr.isEmpty())
        return;
    if (!IsPlainRemoteName(nodeName))
        return;
    ui->btnNewDir->setEnabled(false);
    // A console may answer more than once; its address decides, so it gets one row, which keeps
    // the show name of its first answer.
    if (!mKnownNodes.contains(nodeAddr)) {
        QListWidgetItem* item = AddRow(nodeName + QStringLiteral(" - ") + showName, eRemoteNode, QString());
        item->setData(eNodeAddrRole, nodeAddr);
        item->setData(eNodeNameRole, nodeName);
        mKnownNodes << nodeAddr;
    }
    if (ui->lstFiles->count() == 1) {
        MakeFirstRowCurrent();
        OnSelectionChange(0);
    }
}

void FileDlg::EnterRemoteFolder(const QString& folder)
{
    mSub = folder;
    mLastRow = -1;
    ui->lstFiles->blockSignals(true);
    ui->lstFiles->Clear();
    ui->lstFiles->blockSignals(false);
    // Without a console there is nobody to ask, and the list stays empty.
    if (mNodeAddr.isEmpty())
        return;
    RequestRemoteFolder(folder);
    ui->lblPath->setText(folder.isEmpty() ? mNodeName : mNodeName + QLatin1Char('/') + folder);
}

void FileDlg::RequestRemoteFolder(const QString& folder)
{
    mSub = folder;
    // Set, like the parent row and the timer, before the request goes out, so an answer finds the
    // page ready for it. The parent row lets the operator leave while waiting.
    mAwaitingList = true;
    ui->lstFiles->Clear();
    AddRow(cUp, eRemoteDir, Join(folder, cUp));
    ui->lblRemoteReqStatus->setText(tr("Waiting for response..."));
    ui->lblRemoteReqStatus->show();
    mRemoteTimeout->Start();
    // The top folder is asked for as "."; if the answer repeats that, Tidy turns it back into the
    // empty text held in mSub and the two match.
    Protocol()->RequestShowList(mNodeAddr, folder.isEmpty() ? QStringLiteral(".") : folder);
}

void FileDlg::OnRemoteShowsList(QString nodeAddr, QString path, QString dirString, QString fileString)
{
    // Only the answer to the folder asked for last: another console's, an
    // earlier folder's or a second copy changes nothing.
    if (!RemoteView() || mNodeAddr.isEmpty() || nodeAddr != mNodeAddr || !mAwaitingList || Tidy(path) != mSub)
        return;
    mAwaitingList = false;
    mRemoteTimeout->Stop();
    ui->lblRemoteReqStatus->hide();
    ui->lblRemoteReqStatus->clear();
    ui->btnNewDir->setEnabled(true);
    if (!dirString.isEmpty()) {
        for (const QString& name : dirString.split(QLatin1Char(';'))) {
            // One unusable name is passed over and the rest of the listing still shown.
            if (IsPlainRemoteName(name))
                AddRow(name, eRemoteDir, Join(mSub, name));
        }
    }
    const QString proposed = ProposedName();
    bool clash = false;
    if (!fileString.isEmpty()) {
        for (const QString& name : fileString.split(QLatin1Char(';'))) {
            if (!IsPlainRemoteName(name) || !name.endsWith(QLatin1Char('.') + cShowExt))
                continue;
            AddRow(name, eRemoteFile, Join(mSub, name));
            if (name == proposed + QLatin1Char('.') + mExt)
                clash = true;
        }
    }
    if (mMode == eSaveMode)
        ProposeName(proposed, clash);
    MakeFirstRowCurrent();
    // Row 0 is the parent row here, so loading and deleting start with the button off. In save
    // mode ProposeName has already set it.
    if (mMode != eSaveMode)
        OnSelectionChange(0);
}

void FileDlg::OnRemoteTimeout()
{
    // Only the message changes. The page still counts as waiting for the list, so a late answer is
    // taken and replaces this text.
    ui->lblRemoteReqStatus->setText(
        tr("<span style='font-weight:600; color:red;'>Remote Tessra failed to respond</span>"));
    ui->lblRemoteReqStatus->show();
}
