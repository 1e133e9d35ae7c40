#pragma once

#include <QWidget>

// The console's one top-level window. The start-up sequence, the show-file
// actions and shutdown hang off it; for now it only carries the window.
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

private:
    static MainFrame* sInstance;
};
