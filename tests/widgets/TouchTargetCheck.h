#pragma once

#include <QColor>
#include <QMap>
#include <QStringList>

class QPixmap;
class QWidget;
class VexaDlgBase;

// What a finger cannot use on a page as the operator sees it.
namespace TouchTargetCheck
{
// Every visible, enabled button, tab, radio, check box, list row, header
// section a tap acts on, slider (the strip a finger touches and the handle
// it sees, across the groove) or editable field whose shorter side is under
// VexaDlgBase::cFingerSize (rows that a drag scrolls down to
// TouchRows::cDenseRowSize in a list its page makes dense), every list that
// shows fewer than cLeastRows whole rows, and every list or scroll area with
// content out of sight that a finger's drag does not scroll (its bar would
// be the only road there): one line each, "<name> <what>". A control the
// page names in NarrowTouchTargets, or one inside a widget it names, is left
// out.
QStringList SizeFaults(const VexaDlgBase* page);
// The same for the controls below any widget (the on-screen keyboard's
// keys, for instance), with the narrow controls its owner names.
QStringList SizeFaults(const QWidget* root, const QMap<QString, QString>& narrow);

// Every visible, enabled field the operator types into that has no
// keyboard follower (VirtKbdField): no keyboard would come for it, and its
// first touch would not select its text. One line each, "<name> field
// without the keyboard".
QStringList KeyboardFaults(const VexaDlgBase* page);

// How many rows each visible list or table of the page shows, one line each:
// "<name> shows <rows> rows of <height> px" (to a tenth of a row), or
// "<name> has no rows".
QStringList ListRows(const VexaDlgBase* page);

// Every visible icon button whose icon, disabled, is not clearly dimmer
// than when it is enabled (less than half of its contrast to the pages'
// base colour), one line each.
QStringList DimFaults(const VexaDlgBase* page);

// The icon's contrast to the base colour: the mean luminance difference
// of its pixels, weighted by their opacity, 0..255.
double Contrast(const QPixmap& icon, const QColor& base);

// The pages' base colour (the style sheet's background).
const QColor cPageBase(35, 31, 32);
// A list shows at least this many whole rows.
constexpr int cLeastRows = 4;
// A disabled icon keeps at most this share of its contrast.
constexpr double cMaxDisabledShare = 0.5;
} // namespace TouchTargetCheck
