#pragma once

#include "ActivationTouch.h"

#include <QObject>
#include <QPointer>

#include <initializer_list>

class QWidget;

// Makes the on-screen keyboard follow one text field: it comes up when the
// field takes the focus, goes when it loses it, and a touch on the field
// that still has the focus brings it back when it is down or on its way
// down. The first touch on a field after it took the focus selects its whole
// text, so that what the operator types replaces it; later touches place the
// caret. A touch on the field while another window (the simulator) is the
// active one counts the same, though the focus comes with the window's
// activation after the press. The follower is a child of the field and goes
// with it; it lets every event through, so the field and the page's own
// filters see them as before.
class VirtKbdField : public QObject
{
    Q_OBJECT

public:
    // Once per field: attaching a field that already follows adds nothing.
    static void Attach(QWidget* field);
    static void Attach(std::initializer_list<QWidget*> fields);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void SelectAll();

private:
    explicit VirtKbdField(QWidget* field);

    QWidget* Field() const;

    // A number field's own text field, which takes its touches.
    QPointer<QWidget> mInner;
    // The field was touched since it took the focus.
    bool mTouched = false;
    ActivationTouch mActivation;
};
