/*
 * The dense mark is a dynamic property on the view itself; an unmarked or null view gets 40 pixels
 * as least height, not 32.
 */
#include "TouchRows.h"

#include "VexaDlgBase.h"

#include <QAbstractItemView>

namespace
{
const char* const cDenseProperty = "denseRows";
} // namespace

namespace TouchRows
{
void SetDense(QAbstractItemView* view)
{
    view->setProperty(cDenseProperty, true);
}

bool IsDense(const QAbstractItemView* view)
{
    return view && view->property(cDenseProperty).toBool();
}

int LeastHeight(const QAbstractItemView* view)
{
    return IsDense(view) ? cDenseRowSize : VexaDlgBase::cFingerSize;
}
} // namespace TouchRows
