#pragma once

#include "VexaDlgBase.h"

#include <QMetaObject>
#include <QString>
#include <QStringList>
#include <QVector>

class OneShotTimer;
class QEventLoop;
class QListWidgetItem;
class Ui_FileDlg;
class VexaProtocol;

// The file page: the operator chooses a show (or a firmware image) to open,
// a name and folder to save the show under, or shows and empty folders to
// delete, in a base folder of this console or the USB stick and its
// sub-folders, or in the shows folder of another console on the network
// (View Remote). One instance, reachable through GetInstance once built.
// Open, Save and Delete wait in the page's own event loop until the operator
// has chosen or cancelled, then the page goes back.
//
// Every path the page makes, saves to or deletes lies inside its base
// folder; a link or a name that would lead out is not offered.
class FileDlg : public VexaDlgBase
{
    Q_OBJECT

public:
    enum E_Mode
    {
        eOpenMode = 0,
        eSaveMode = 1,
        eDeleteMode = 2
    };

    explicit FileDlg(QWidget* parent = nullptr);
    ~FileDlg() override;

    static FileDlg* GetInstance();

    // Lets the operator choose a file with extension ext ("kvt", "img") in
    // dir or its sub-folders: 1 when a file was chosen, 0 when cancelled. A
    // dir that does not exist goes back at once and gives 1 with the path
    // "error".
    int Open(const QString& dir, const QString& ext);
    // Lets the operator enter or choose a show name in dir, proposed from
    // currentFile (a remote show's name after its last ":::"); results as
    // for Open.
    int Save(const QString& dir, const QString& currentFile);
    // Lets the operator delete shows (with their page files) and empty
    // folders in dir until Cancel or NAV: always 0, also for a missing dir.
    int Delete(const QString& dir, const QString& ext);
    // The chosen path, or "error" when nothing valid was chosen: a local
    // file joined to its base folder with one separator, or a show of
    // another console as ":::" + address + ":::" + name + ":::" + path.
    QString GetSelectedPath() const { return mSelectedPath; }

    // The protocol the remote view talks through; VexaProtocol::GetInstance()
    // unless a test hands in its own. Takes effect at the next show.
    void SetProtocol(VexaProtocol* protocol);
    // Puts timer (of cRemoteTimeoutMs) in place of the remote time-out.
    void SetRemoteTimer(OneShotTimer* timer);

    // What the page offers and what the operator does on it.
    QStringList Files() const;
    QString EnteredName() const;
    bool IsWaiting() const { return mLoop != nullptr; }
    // Open mode: takes a listed file; a name that is not listed is ignored.
    // Save and Delete modes: selects the listed row of that text.
    void ChooseFile(const QString& name);
    // Save mode: the name typed so far, then OK. A name whose show file or
    // companions would not fit the file system is refused with a message,
    // and the page waits for another.
    void EnterName(const QString& name);
    void Accept();
    void Cancel();

    // Navigation took the page away while it waited: cancelled, and the
    // page does not go back a second time.
    void CancelWait() override;
    void reject() override;
    bool CanGoBack() override;
    void OnSoftBtn1() override;
    void OnSoftBtn2() override;
    void OnSoftBtn3() override;

    // The overwrite question's title for a file name: split over three
    // lines when longer than 40 characters.
    static QString OverwriteTitle(const QString& name);

    static constexpr int cRemoteTimeoutMs = 1000;

signals:
    // The page is on screen and waits for the operator.
    void WaitingForUser();

public slots:
    void OnOk();
    void OnCancel();
    void OnSelectionChange(int row);
    void OnDirChange();
    void OnBtnNewDir();
    void OnNameEdited(QString name);
    void OnItemPressed(QListWidgetItem* item);
    void OnNewDirEnd();
    void OnBtnRemote();
    void OnRemoteDiscovered(QString nodeAddr, QString nodeName, QString showName);
    void OnRemoteShowsList(QString nodeAddr, QString path, QString dirString, QString fileString);
    void OnRemoteTimeout();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // What a row of the list stands for (its kind role).
    enum E_RowKind
    {
        eLocalDir,
        eLocalFile,
        eRemoteNode,
        eRemoteDir,
        eRemoteFile
    };

    int Start(E_Mode mode, const QString& dir, const QString& ext);
    int Run();
    // A run still active ends, cancelled, before a new one starts.
    void EndActiveRun();
    void Finish(int result, const QString& path);
    void SetOk(bool enabled);
    void ResetRemoteButton();
    static bool InterfaceRunning();
    bool SaveNameReady() const;
    bool RemoteView() const;
    VexaProtocol* Protocol() const;
    void Connect();
    void Disconnect();

    void ListLocalFolder(const QString& sub);
    QListWidgetItem* AddRow(const QString& text, E_RowKind kind, const QString& relative);
    void MakeFirstRowCurrent();
    QString ProposedName() const;
    void ProposeName(const QString& proposed, bool clash);
    QString LocalPath(const QString& relative) const;
    QString SavePath() const;
    QString RowPath(const QListWidgetItem* item) const;
    bool InsideBase(const QString& path, QString* why = nullptr) const;
    // A regular file below the base reached through no link; otherwise the
    // operator is told, the reason logged and the folder listed again.
    bool UsableFile(const QString& path);
    void EndNewDir();

    void SaveOk();
    void DeleteOk();
    void DeleteLocal(const QListWidgetItem* item, const QString& path);
    void DeleteRemote(const QListWidgetItem* item);
    bool ConfirmOverwrite(const QString& name);
    bool ConfirmDelete(const QString& name);
    void ErrorAndGoBack(const QString& title, const QString& text);

    void ShowConsoles();
    void EnterRemoteFolder(const QString& folder);
    void RequestRemoteFolder(const QString& folder);
    static bool IsPlainRemoteName(const QString& name);

    Ui_FileDlg* ui;
    E_Mode mMode = eOpenMode;
    QString mBase;
    QString mSub;
    QString mNodeAddr;
    QString mNodeName;
    QString mExt;
    int mLastRow = -1;
    QStringList mKnownNodes;
    bool mAwaitingList = false;
    bool mNewDirEntry = false;
    OneShotTimer* mRemoteTimeout = nullptr;
    VexaProtocol* mProtocol = nullptr;
    QVector<QMetaObject::Connection> mConnections;

    QString mSelectedPath;
    // What belongs to one run: its result, and whether the page manager (or
    // a newer run) took the page from it, so that it does not go back when
    // it ends. A run ended by a newer one keeps its own.
    struct T_Run
    {
        int result = 0;
        bool takenAway = false;
    };
    T_Run* mRun = nullptr;
    QEventLoop* mLoop = nullptr;
};
