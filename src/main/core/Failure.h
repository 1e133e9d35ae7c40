#pragma once

#include <QString>

// The one way an operation reports why it failed: it returns false and, when
// the caller passed a string, puts the reason there.
//     bool Op(..., QString* why = nullptr);
// Fail hands the reason to a caller that asked for it and gives the false to
// return:
//     if (name.isEmpty())
//         return Fail(why, tr("The name is empty."));
inline bool Fail(QString* why, const QString& reason)
{
    if (why)
        *why = reason;
    return false;
}
