#pragma once

#include <QWidget>

// The console's one top-level window and the parent of every page. The
// start-up sequence, the show-file actions and shutdown hang off it; for now
// it builds the pages when first shown and logs the pages' action requests.
class MainFrame : public QWidget
{
    Q_OBJECT

public:
    explicit MainFrame(QWidget* parent = nullptr);
    ~MainFrame() override;

    // The one top-level window; null before it is built and after it is gone.
    static MainFrame* GetInstance();

    static const int cScreenWidth = 800;
    static const int cScreenHeight = 480;

public slots:
    // An E_Action code from the tools, system, firmware-update or service page.
    void OnAction(int action);
    // Ctrl+Alt+Shift+S: the hardware simulator (host build only).
    void OnShowSimulator();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    static MainFrame* sInstance;
    bool mStarted = false;
};
