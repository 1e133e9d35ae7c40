#pragma once

#include <QByteArray>
#include <QRegularExpression>

// The text of a settings file with every well-formed PIN hash taken out.
// Its salt and digest are random hex, which holds any four digits now and
// then: a test that looks for a PIN in clear looks at the rest. A PIN kept
// in clear, or in a value that is no hash, is still there to be found.
inline QByteArray WithoutPinHashes(const QByteArray& text)
{
    static const QRegularExpression hash(QStringLiteral("pbkdf2-sha256\\$[0-9]+\\$[0-9a-f]{32}\\$[0-9a-f]{64}"));
    return QString::fromUtf8(text).replace(hash, QStringLiteral("<pin hash>")).toUtf8();
}
