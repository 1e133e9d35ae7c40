#pragma once

#include <QByteArray>
#include <QString>

// A channel list is a byte array of console channels 0..47 in selection
// order; its text shows them counted from 1, runs of three or more collapsed:
// {0, 2, 3, 4, 9} <-> "1, 3-5, 10", {4, 3, 2, 1} <-> "5-2".
QString FormatChannelList(const QByteArray& channels);

// The text as a channel list, bounded by NumLiveChannels(). Items that name
// no existing channel are dropped.
QByteArray ParseChannelList(const QString& text);
