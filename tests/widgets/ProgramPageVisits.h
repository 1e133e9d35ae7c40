#pragma once

#include "PageVisitor.h"

#include <QList>

// What the smoke run (page_screenshot --all) expects of every page id of the
// program over the sample show, one row per id, and the pages it builds
// itself for ids the program has no page object for. A page that refuses on
// the sample show, or that gets an extra page, changes its row here.
namespace ProgramPageVisits
{
QList<T_PageVisit> Table();
ExtraPageTable ExtraPages();
} // namespace ProgramPageVisits
