#pragma once

#include <QImage>
#include <QLabel>
#include <QStaticText>

class OneShotTimer;

// A label that scrolls its text like a marquee when the text is wider than
// the room it has: it stands still for 1.6 s, then runs 2 pixels every 50 ms
// with the separator between repeats, its edges faded. The text is always
// plain text, in both modes: it carries show names from files and from other
// consoles.
class OrvScrollText : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(QString separator READ separator WRITE setSeparator)

public:
    explicit OrvScrollText(QWidget* parent = nullptr);

    bool IsScrolling() const { return mScrolling; }
    // The scroll offset in pixels; negative during the pause before a run.
    int ScrollPosition() const { return mScrollPos; }
    // The width of one repeat: the text and, while scrolling, the separator.
    int CycleWidth() const { return mCycleSize.width(); }

    // Test seam: puts timer (of cStepMs) in place of the step timer; the
    // label owns it.
    void SetTimer(OneShotTimer* timer);

    static constexpr int cStepMs = 50;
    static constexpr int cStepPx = 2;
    static constexpr int cPausePx = 64;
    static constexpr int cFadeWidth = 15;

public slots:
    QString text() const;
    void setText(const QString& text);
    QString separator() const;
    void setSeparator(const QString& separator);
    void OnTimeout();

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void UpdateText();
    bool TooWide() const;

    QString mText;
    QString mSeparator;
    QStaticText mRendered;
    int mSingleWidth = 0;
    QSize mCycleSize;
    int mLeftMargin = 0;
    bool mScrolling = false;
    int mScrollPos = 0;
    QImage mFadeMask;
    QImage mBuffer;
    OneShotTimer* mTimer;
};
