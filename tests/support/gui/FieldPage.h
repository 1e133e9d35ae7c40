#pragma once

#include "VexaDlgBase.h"

class QLineEdit;

// Not a page of the console: a page with three text fields that bring up
// the on-screen keyboard as every page's fields do (VirtKbdField). One
// field near the top, one in the middle, one low on the page inside a
// frame, so that its place on the page adds up from two offsets.
class FieldPage : public VexaDlgBase
{
    Q_OBJECT

public:
    FieldPage(E_PageId id, QWidget* parent);

    QLineEdit* TopField() const { return mTop; }
    QLineEdit* MiddleField() const { return mMiddle; }
    QLineEdit* LowField() const { return mLow; }

    // The low field's top edge on the page, and the fields' height: a
    // finger's, as every page raises its fields to it.
    static constexpr int cLowFieldTop = 380;
    static constexpr int cFieldHeight = VexaDlgBase::cFingerSize;

public slots:
    void reject() override {}

private:
    QLineEdit* mTop;
    QLineEdit* mMiddle;
    QLineEdit* mLow;
};
