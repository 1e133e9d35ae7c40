#pragma once

#include <QPointer>
#include <QWidget>

class QPropertyAnimation;
class Ui_VirtKbd;
class VexaDlgBase;

// The on-screen keyboard: a window of its own along the bottom edge of the
// screen that slides up while a text field of a page is being edited and
// lifts that page so that the field stays in sight above it. It never takes
// the focus: each key becomes a key press and release sent straight to the
// field. What is typed goes to the field only; the keyboard keeps, logs and
// shows none of it.
//
// One keyboard in the program, built by the entry point right after the
// application object; pages reach it through the static operations, which
// do nothing while there is none. GUI thread only.
class VirtKbd : public QWidget
{
    Q_OBJECT

public:
    VirtKbd();
    ~VirtKbd() override;

    // Slides the keyboard up for field (which lies on a page) and lifts the
    // page for it; Shift and Caps start off.
    static void Show(QWidget* field);
    // Slides the keyboard away and the page back; nothing while it is hidden.
    static void Hide();
    // True from the start of a slide up until a slide away has ended.
    static bool IsVisible();
    // What a field's follower (VirtKbdField) does with the field's events:
    // the keyboard comes up when field takes the focus from a touch or from
    // its page (not passed on along the focus chain, nor given back with the
    // window) and goes when it loses it; a touch on the focused field brings
    // it back when it is down or on its way down.
    static void FollowFocus(QObject* field, const QEvent* event);

    void ShowFor(QWidget* field);
    void HideKbd();

    static constexpr int cSlideMs = 500;
    // The gap kept between the field's bottom edge and the keyboard.
    static constexpr int cFieldGap = 10;

public slots:
    void OnBtn();
    void OnBtnShift();
    void OnAnimationDone();
    // A page slide has ended: a keyboard asked for during the slide comes up.
    void OnPageArrived();

private:
    void Animate(bool in);
    // Up, or on its way up, for field.
    bool IsUpFor(const QWidget* field) const;
    // The keyboard's top edge when raised, in the top-level window.
    int RaisedTop() const;
    // Where the keyboard's positions are counted: the top-level window of
    // the page (the console's window), else of the field.
    QWidget* Frame() const;

    Ui_VirtKbd* ui;
    bool mShown = false;
    // A field took the focus while its page was sliding in: the keyboard
    // comes up under the page once the page is in place.
    bool mAwaitingPage = false;
    QPointer<QWidget> mTarget;
    QPointer<VexaDlgBase> mPage;
    QPropertyAnimation* mKbdSlide;
    QPropertyAnimation* mPageShift;
};
