#pragma once

#include "ActivationTouch.h"

#include <QLineEdit>

// A text field for a name. While it is not being typed in, a name wider than
// the field shows from its start and ends in an ellipsis at a whole letter,
// never cut through a letter at the field's edge; while it is being typed in
// it is the plain field, its whole text there to edit. It is typed in from
// the focus a touch or its page gives it, or a key or a touch since, until it
// loses the focus: the focus a window hands back unasked as it comes to the
// front (after another window, the simulator, was the active one) leaves the
// name showing its start. Its text is always the whole name.
class NameField : public QLineEdit
{
    Q_OBJECT

public:
    explicit NameField(QWidget* parent = nullptr);

    // The text as the field shows it now.
    QString ShownText() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Where the field draws its text.
    QRect TextRect() const;
    void SetTyping(bool typing);

    // Being typed in (see above).
    bool mTyping = false;
    ActivationTouch mActivation;
};
