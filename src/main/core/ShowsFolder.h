#pragma once

#include <QString>

// Paths that another console or the companion app names are taken relative
// to the shows folder and must stay inside it: one leading "/" is allowed
// (the protocol's own form), ".." segments, a second leading "/",
// backslashes and zero bytes are refused, and no part of the path below the
// shows folder may be a symbolic link (SafePath), wherever it points.
namespace ShowsFolder
{
// The absolute path inside the shows folder, or false, and why, when the
// path is refused or the shows folder does not exist.
bool Resolve(const QString& peerPath, QString* absolute, QString* why = nullptr);
// A plain file name (no folder part) that may be stored in the shows folder:
// not empty, no "/", no "\", no control character, not "." or "..", and
// neither ", " nor ":::", which would break the transfer request or a remote
// show path.
bool IsPlainName(const QString& name);
// A file's path relative to the shows folder as a remote show path carries
// it ("sub/a.kvt", "/a.kvt"): one leading "/" allowed, then plain names
// joined by single "/".
bool IsTransferName(const QString& name);
// Whether a path relative to the shows folder fits the longest path the
// file system takes there.
bool FitsPathLimit(const QString& peerPath);
// True when the name is a show file's (ends in ".kvt").
bool IsShowFile(const QString& name);
// The path a show received from another console is stored at: a transfer
// name of a show file (".kvt", so never a power-fail copy), without the ";"
// that joins the protocol's show lists and without a part starting with "."
// (hidden from every list), whose file and companions the
// console can save beside it. False, and why, for any other name.
bool ResolveReceivedShow(const QString& name, QString* absolute, QString* why = nullptr);
} // namespace ShowsFolder
