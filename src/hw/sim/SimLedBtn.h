#pragma once

#include <QPushButton>

// A push button with a small LED dot, for every simulated key that carries an
// LED on the real hardware. The console's simulator and the hardware test
// program build it from the same source.
class SimLedBtn : public QPushButton
{
    Q_OBJECT

public:
    explicit SimLedBtn(QWidget* parent = nullptr);

    // Repaints also when the state does not change.
    void setLedState(bool on);
    bool getLedState() const { return mLedState; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool mLedState = false;
};
