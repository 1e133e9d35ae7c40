#pragma once

#include "Types.h"

#include <QFrame>
#include <QString>

#include <memory>

class Show;
class TouchInjector;

// The show's name as the title shows it, "*" added while it is changed; the
// Home and tools pages show it too. GUI thread only.
extern QString gShowDisplayName;

// The console's one top-level window and the parent of every page. It owns
// the loaded show and replaces it on every load; the start-up sequence runs
// on its first show and shutdown on its close. The pages ask it for the show
// actions (E_Action) through OnAction. GUI thread only.
class MainFrame : public QFrame
{
    Q_OBJECT

public:
    explicit MainFrame(QWidget* parent = nullptr);
    ~MainFrame() override;

    // The one top-level window; null before it is built and after it is gone.
    static MainFrame* GetInstance();

    static const int cScreenWidth = 800;
    static const int cScreenHeight = 480;

    // The show that is loaded; null before the first load.
    Show* CurrentShow() const { return mShow; }
    QString CurrentShowPath(bool full) const;
    bool IsRemoteShow() const;

    // The show to load at start-up ("" for none); also loads the console
    // settings from the settings file.
    QString GetStartupShow();
    // The start-up load: an unnamed show's power-fail copy is taken up when
    // there is no show to load, and deleted whichever show was loaded.
    bool LoadLastShow(const QString& path);
    // Start-up with the no-show marker on the USB stick: an empty show that
    // is neither cleared nor loaded.
    void StartWithoutShow();

    // Asks to save a changed show (Yes/No/Cancel) and writes the page file of
    // a local show whatever the answer. False when the operator cancelled or
    // the save did not leave the show unchanged: the action that asked stops.
    bool CheckSaveChanges();

    // The show actions, as the pages ask for them through OnAction.
    void NewShow();
    void OpenShow();
    void ImportShow();
    // Saves in place (a show without a name asks for one) and writes the
    // page file of a local show.
    void SaveShow();
    void SaveShowAs();
    void ExportShow();
    void ResetConsole();
    void UpdateFirmware();
    void RunHardwareTest();
    // Saves the show as the default show (it keeps its own name and stays
    // changed). pin "" keeps the default-show PIN; four digits become the
    // PIN once the show is saved; any other PIN saves nothing. False, with
    // the reason, when the save failed (the PIN is then left as it was) or
    // the PIN was refused.
    bool SaveDefaultShow(const QString& pin, QString* why = nullptr);
    // Saves to path (local or remote) and updates the title.
    bool SaveTo(const QString& path);

    void UpdateTitle();
    // The name the screens show for a show (Show::FileName(false)): the
    // file's own name, also for a show from another console (without its
    // console or folder), "<new show>" for an unnamed one, followed by "*"
    // while it holds unsaved changes.
    static QString DisplayNameOf(const QString& showFileName, bool changed);
    // Hook for state that follows loads, saves, shutdown and power failure.
    void UpdateState() {}
    void ShowRepatchWarning();
    // Ends a touch in progress for pages that open something while a finger
    // is down.
    void SendTouchRelease();
    // The program was asked to end (SIGTERM, SIGINT) with nobody at the
    // screen to answer: a changed show is kept as its power-fail copy, which
    // the next start takes up, and the console shuts down without a question.
    void QuitWithoutQuestion();

    // The window has closed and stopped every thread it started.
    bool HasShutDown() const { return mShutDown; }

signals:
    // A load begins; ShowLoaded follows once it has ended.
    void ShowLoading();
    void ShowLoaded();
    // The window has closed and every thread it started is stopped: the
    // program's event loop may end.
    void ShutDown();

public slots:
    void OnShowChanged(bool changed);
    // Replaces the show by a new one for showFile ("" for a new show) and
    // initialises it.
    bool LoadShow(const QString& showFile, bool isInitShow);
    bool LoadShow(const QString& showFile);
    void ReloadShow();
    // An E_Action code from the tools, system, firmware-update or service
    // page; other codes do nothing.
    void OnAction(int action);
    void OnLock();
    // Ctrl+Alt+Shift+S: the hardware simulator (host build only).
    void OnShowSimulator();
    // A touch report of the surface, turned into one mouse event for the
    // widget under the finger (see TouchInjector).
    void OnTouchEvent(T_TouchEvent tev);
    // A new page is on screen: the touch in progress forgets its widget.
    void OnPageChange();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ReplaceShow(Show* show);
    // A show whose file has been read takes the place of the one on stage.
    void TakeStage(Show* incoming, bool newShow);
    // No show was on stage and unread could not be read: a new show plays
    // in its place, and the operator is told why (title, text).
    void StartNewShowFor(const QString& unread, const QString& title, const QString& text);
    // The memory store's page file beside a local show.
    void SavePageFile();

    static MainFrame* sInstance;
    Show* mShow = nullptr;
    std::unique_ptr<TouchInjector> mTouch;
    bool mStarted = false;
    bool mLoading = false;
    bool mAskBeforeClosing = true;
    bool mStarting = false;
    bool mQuitPending = false;
    bool mShutDown = false;
};
