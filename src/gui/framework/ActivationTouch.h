#pragma once

class QEvent;
class QWidget;

// A touch on a field of a window that is not the active one (another window
// of the program, the surface simulator, took the activation) only asks for
// the window's activation: the platform activates the window after the
// press, and the window then hands the focus to the widget that holds it,
// which the press made the field. That focus-in carries the window's reason,
// like the focus a window hands back unasked. This tells the two apart: it
// follows the events of one field (and of the field's own text field) and
// answers true for the focus-in that a touch on the field brought this way.
class ActivationTouch
{
public:
    explicit ActivationTouch(const QWidget* field);

    // True once, for the focus-in that comes with the window's activation
    // after a press on the field while the window was not the active one.
    bool Follow(const QEvent* event);

private:
    // The field or its own text field is its window's focus widget.
    bool HoldsWindowFocus() const;

    const QWidget* mField;
    // The field was pressed while its window was not the active one.
    bool mPressedAway = false;
    // The window came to the front after such a press with the field as its
    // focus widget: the focus it hands the field next is the touch's.
    bool mActivatedByTouch = false;
};
