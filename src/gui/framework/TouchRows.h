#pragma once

class QAbstractItemView;

// How low the rows of a list may be for a finger. A row is a finger high
// (VexaDlgBase::cFingerSize) unless the page makes its list dense: a list
// that holds many short names, scrolled by a drag, whose rows may then be
// cDenseRowSize high so that enough of them show at once.
namespace TouchRows
{
constexpr int cDenseRowSize = 32;

// Makes the view's rows dense; its page does it once, as it builds the view.
void SetDense(QAbstractItemView* view);
bool IsDense(const QAbstractItemView* view);
// The least height of the view's rows: a finger's, or a dense list's.
int LeastHeight(const QAbstractItemView* view);
} // namespace TouchRows
