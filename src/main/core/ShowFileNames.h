#pragma once

#include <QString>

// A show file lives beside its companions: the previous version (".bak"),
// the power-fail copy (".sav"), the import's copy in transit (".tmp") and
// the page file (".pg", written through "<show>.pg.XXXXXX"). A
// name that fits the file system while its companions do not would fail on
// the first save that moves the show aside, or lose the power-fail copy, so
// names are held to what every companion fits.

// The longest file name, in the file system's bytes, that folder takes
// (255 where the file system does not say).
int FileNameLimit(const QString& folder);
// Whether the show file at path (a ".kvt" file, or a ".sav" copy) and all
// its companions fit the name limit of its folder.
bool ShowFileNameFits(const QString& path);
// The longest show name (without ".kvt") in characters of this kind that
// folder takes: for the operator's message.
int MaxShowNameLength(const QString& folder, const QString& typed);
