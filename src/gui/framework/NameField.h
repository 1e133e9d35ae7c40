#pragma once

#include <QLineEdit>

// A text field for a name. While it is not being typed in, a name wider than
// the field shows from its start and ends in an ellipsis at a whole letter,
// never cut through a letter at the field's edge; while it has the focus it
// is the plain field, its whole text there to edit. Its text is always the
// whole name.
class NameField : public QLineEdit
{
    Q_OBJECT

public:
    explicit NameField(QWidget* parent = nullptr);

    // The text as the field shows it now.
    QString ShownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Where the field draws its text.
    QRect TextRect() const;
};
