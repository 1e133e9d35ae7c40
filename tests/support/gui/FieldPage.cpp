/*
 * Builds a page of three captioned text fields, one of them inside a frame, attaches all three to
 * VirtKbdField, then enables touch on the page.
 */
#include "FieldPage.h"

#include "VirtKbdField.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>

namespace
{
QLineEdit* Field(const char* name, const QString& caption, const QRect& at, QWidget* parent)
{
    // The caption sits in the strip just above its field: 22 px high and starting 24 px up, which
    // leaves a 2 px gap.
    auto* label = new QLabel(caption, parent);
    label->setGeometry(at.x(), at.y() - 24, at.width(), 22);
    auto* field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    field->setGeometry(at);
    return field;
}
} // namespace

FieldPage::FieldPage(E_PageId id, QWidget* parent)
    : VexaDlgBase(id, parent)
{
    setObjectName(QStringLiteral("FieldPage"));
    mTop = Field("edtTop", QStringLiteral("Memory name"), QRect(20, 40, 360, cFieldHeight), this);
    mMiddle = Field("edtMiddle", QStringLiteral("Cue name"), QRect(20, 200, 360, cFieldHeight), this);

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frmLow"));
    frame->setGeometry(0, 300, 800, 120);
    // Positions here count from the frame, whose top is at 300: 380 - 300 = 80 inside it, so the
    // field lands at 380 on the page.
    mLow = Field("edtLow", QStringLiteral("Show name"), QRect(20, cLowFieldTop - 300, 360, cFieldHeight), frame);

    VirtKbdField::Attach({mTop, mMiddle, mLow});
    EnableTouch();
}
