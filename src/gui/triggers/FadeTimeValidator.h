#pragma once

#include <QDoubleValidator>

// The seconds of a trigger's fade: 0.00 to 59.99 with at most two decimals,
// read in the C locale whatever the console's language. An empty field is
// still being typed; anything else out of range refuses the keystroke.
class FadeTimeValidator : public QDoubleValidator
{
    Q_OBJECT

public:
    explicit FadeTimeValidator(QObject* parent = nullptr);

    State validate(QString& input, int& pos) const override;

    static constexpr double cTop = 59.99;
};
