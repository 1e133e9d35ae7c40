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
// on its first show and shutdown on its close.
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

    // The show to load at start-up ("" for none); also loads the console
    // settings from the settings file.
    QString GetStartupShow();
    // The start-up load: an unnamed show's power-fail copy is taken up when
    // there is no show to load, and deleted whichever show was loaded.
    bool LoadLastShow(const QString& path);
    // Start-up with the no-show marker on the USB stick: an empty show that
    // is neither cleared nor loaded.
    void StartWithoutShow();

    void UpdateTitle();
    // Hook for state that follows loads, saves, shutdown and power failure.
    void UpdateState() {}
    // Ends a touch in progress for pages that open something while a finger
    // is down.
    void SendTouchRelease();

signals:
    void ShowLoaded();

public slots:
    void OnShowChanged(bool changed);
    // Replaces the show by a new one for showFile ("" for a new show) and
    // initialises it.
    bool LoadShow(const QString& showFile, bool isInitShow);
    bool LoadShow(const QString& showFile);
    void ReloadShow();
    // An E_Action code from the tools, system, firmware-update or service page.
    void OnAction(int action);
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

    static MainFrame* sInstance;
    Show* mShow = nullptr;
    std::unique_ptr<TouchInjector> mTouch;
    bool mStarted = false;
    bool mLoading = false;
};
