#pragma once

#include <QColor>
#include <QStringList>

class QPixmap;
class VexaDlgBase;

// What a finger cannot use on a page as the operator sees it.
namespace TouchTargetCheck
{
// Every visible, enabled button, tab, radio, check box, list row or
// editable field whose shorter side is under VexaDlgBase::cFingerSize, and
// every list or scroll area with content out of sight that a finger's drag
// does not scroll (its bar would be the only road there): one line each,
// "<name> <what>". A control the page names in NarrowTouchTargets, or one
// inside a widget it names, is left out.
QStringList SizeFaults(const VexaDlgBase* page);

// Every visible icon button whose icon, disabled, is not clearly dimmer
// than when it is enabled (less than half of its contrast to the pages'
// base colour), one line each.
QStringList DimFaults(const VexaDlgBase* page);

// The icon's contrast to the base colour: the mean luminance difference
// of its pixels, weighted by their opacity, 0..255.
double Contrast(const QPixmap& icon, const QColor& base);

// The pages' base colour (the style sheet's background).
const QColor cPageBase(35, 31, 32);
// A disabled icon keeps at most this share of its contrast.
constexpr double cMaxDisabledShare = 0.5;
} // namespace TouchTargetCheck
