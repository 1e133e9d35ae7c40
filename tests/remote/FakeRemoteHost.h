/*
 * Lets a test set what the remote's host reports through public fields, and keeps the DMX it is
 * handed.
 */
#pragma once

#include "RemoteHost.h"

#include <QList>
#include <QPair>

// The show, final output and clock as a test sets them.
class FakeRemoteHost : public RemoteHost
{
public:
    QString CurrentShowPath() const override { return showPath; }
    // Calls are appended, so a test can check their number and order too.
    void SetRemoteDmx(const QByteArray& data, const QByteArray& mask) override { dmx.append(qMakePair(data, mask)); }
    T_TimeSettings TimeSettings() const override { return time; }
    QDateTime CurrentUtc() const override { return now; }

    QString showPath;
    T_TimeSettings time;
    QDateTime now = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC);
    QList<QPair<QByteArray, QByteArray>> dmx;
};
