#pragma once

#include <QListWidget>

// The list the pages use, made for a finger: it scrolls by pixels with the
// kinetic scroller, leaves the toolkit's press, drag and rubber-band
// selection out, and selects an item only on a tap (a press and release
// within 5 pixels of each other) or the Space key. Pages react to
// itemClicked; the selection follows taps only.
class OrvListWidget : public QListWidget
{
public:
    explicit OrvListWidget(QWidget* parent = nullptr);
    ~OrvListWidget() override;

    // Removes every item and forgets the last tapped row.
    void Clear();
    // Selects row and makes it current, without a click; a row outside the
    // list changes nothing.
    void SelectRow(int row);
    // The row of the last tap or Space, -1 at start and after Clear.
    int LastRow() const { return mLastRow; }

    static constexpr int cTapDistance = 5;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void Tap(QListWidgetItem* item);

    QPoint mPressPos;
    int mLastRow = -1;
};
