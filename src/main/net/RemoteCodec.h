#pragma once

#include "NetParams.h"
#include "SysInfoRecord.h"
#include "TimeKeeper.h"
#include "WiFiParams.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

// The text of the remote protocol, bytes in and fields out: the datagram
// grammar ("Tessra", command, ...; fields joined by ":::"), the payload lines
// ("key = value\n"), the hex fields of DMX data and the settings payloads.
// Pure functions, so that every parser can be fuzzed without a socket.
namespace RemoteCodec
{
const QString cProduct = QStringLiteral("Tessra");
const QString cSeparator = QStringLiteral(":::");
const QString cReq = QStringLiteral("Req");
const QString cResp = QStringLiteral("Resp");
const QString cListSeparator = QStringLiteral(";");
const QString cWhoIsThere = QStringLiteral("WhoIsThere");
const QString cIAmHere = QStringLiteral("IAmHere");
const QString cShowList = QStringLiteral("ShowList");
const QString cShowDelete = QStringLiteral("ShowDelete");
const QString cMkDir = QStringLiteral("MkDir");
const QString cNetwork = QStringLiteral("Network");
const QString cTime = QStringLiteral("Time");
const QString cWiFi = QStringLiteral("WiFi");
const QString cDmxData = QStringLiteral("DmxData");
const QString cSysInfo = QStringLiteral("SysInfo");
const QString cCueInfo = QStringLiteral("CueInfo");
const QString cGroup = QStringLiteral("239.255.221.221");
const quint16 cPort = 56797;
const QString cAccessPointNet = QStringLiteral("192.168.4.1");
const int cAccessPointPrefix = 24;
// The enciphered Wi-Fi password block.
const int cPasswordBlockBytes = 64;

// The datagram's text up to its first zero byte (Latin-1), split on ":::"
// with empty fields kept.
QStringList SplitDatagram(const QByteArray& datagram);
// The datagram text of fields joined by ":::", as Latin-1 bytes cut at a
// first zero byte.
QByteArray JoinDatagram(const QStringList& fields);
// True when fields form a message of the protocol: at least two fields and
// the product word first.
bool IsProtocolMessage(const QStringList& fields);
// What the traffic log shows of a text: its first 80 characters, then "..."
// when it is longer.
QString LogExcerpt(const QString& text);

// Payload lines: "key = value" each followed by "\n".
QString PayloadLine(const QString& key, const QString& value);
// Splits a line on " = "; false unless it gives exactly two parts.
bool SplitPayloadLine(const QString& line, QString* key, QString* value);

// Hex digit pairs, lower case; decoding needs an even count (a pair that is
// not hex gives 0).
QString ToHex(const QByteArray& bytes);
bool FromHex(const QString& text, QByteArray* bytes);

QString NetworkPayload(const T_NetParams& params);
QString TimePayload(const T_TimeSettings& time, const QDateTime& utcNow, float latitude, float longitude);
// The Wi-Fi payload with password in its enciphered block. This console's
// own password never leaves it: its answers carry the block of "", which a
// receiver reads as "" and takes as "unchanged"; a push carries what the
// operator typed. A password too long for the block goes out as "".
QString WiFiPayload(const T_WiFiParams& params, const QString& password);
QString SysInfoPayload(const SysInfoRecord& record, const QString& ethIp, const QString& wlanIp);
// Reads a system-information payload over a copy of base.
SysInfoRecord ParseSysInfo(const QStringList& lines, const SysInfoRecord& base);

// The password block: up to 64 Latin-1 bytes (longer passwords are refused,
// false), zero-filled, enciphered, as 128 hex digits; and back. Deciphering
// needs at most 128 digits, an even count.
bool EncipherPassword(const QString& password, QString* hex);
bool DecipherPassword(const QString& hex, QString* password);
// A received Wi-Fi payload's lines with the password line deciphered (moved
// to the end); an empty password value stays empty ("unchanged"), a value
// that cannot be deciphered stays as it came.
QStringList DecipherWiFiLines(const QStringList& lines);

// Show-list answer fields from folder listings.
QString JoinList(const QStringList& names);
}  // namespace RemoteCodec
