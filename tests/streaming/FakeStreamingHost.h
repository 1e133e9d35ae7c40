/*
 * Answers the StreamingHost queries from public fields that the test fills in beforehand, and
 * appends each universe handed over to a list in order of arrival, so that repeats show as well as
 * contents.
 */
#pragma once

#include "GoldenPacket.h"
#include "StreamingHost.h"

#include <QList>
#include <QPair>

// The rest of the console as Streaming sees it, set by the test.
class FakeStreamingHost : public StreamingHost
{
public:
    QByteArray FinalFrame() const override { return frame; }
    QByteArray PanicSnapshot() const override { return snapshot; }
    // Wings count from 0: 0 reads wing1, 1 reads wing2, any other number is not connected.
    bool IsWingConnected(int wing) const override { return wing == 0 ? wing1 : wing == 1 && wing2; }
    QString ConsoleAddress() const override { return address; }
    void SetArtNetData(int index, const QByteArray& data) override { artNetData.append(qMakePair(index, data)); }
    void SetSacnData(int index, const QByteArray& data) override { sacnData.append(qMakePair(index, data)); }
    void EndSacnData(int index) override { sacnEnded.append(index); }
    QByteArray SourceCid() const override { return GoldenPacket::TestCid(); }

    QByteArray frame;
    QByteArray snapshot;
    bool wing1 = false;
    bool wing2 = false;
    QString address = QStringLiteral("2.0.0.1");
    QList<QPair<int, QByteArray>> artNetData;
    QList<QPair<int, QByteArray>> sacnData;
    QList<int> sacnEnded;
};
