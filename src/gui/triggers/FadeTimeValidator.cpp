/*
 * Judges a seconds field as it is typed, first by its value and then by the characters behind the
 * point.
 */
#include "FadeTimeValidator.h"

FadeTimeValidator::FadeTimeValidator(QObject* parent)
    : QDoubleValidator(0.0, cTop, 2, parent)
{
}

QValidator::State FadeTimeValidator::validate(QString& input, int& pos) const
{
    Q_UNUSED(pos);
    if (input.isEmpty())
        return Intermediate;
    bool ok = false;
    const double value = input.toDouble(&ok); // QString::toDouble reads the C locale
    if (!ok || value < 0.0 || value > cTop)
        return Invalid;
    const int point = input.indexOf(QLatin1Char('.'));
    if (point < 0)
        return Acceptable;
    // "2.01" leaves 4 - 1 - 1 = 2 decimals and passes; "2.015" leaves 3.
    return input.size() - point - 1 > 2 ? Invalid : Acceptable;
}
