#pragma once

#include "AttribPageBase.h"

// The attribute page: for the selected fixtures one slider row per
// attribute that all of them share, other than intensity, colour and
// position (gobo, prism, zoom, focus and the like), with the values of the
// first selected channel in the live scene. Only channels whose fixtures
// have such attributes stay selected while the page is shown.
class AttribDlg : public AttribPageBase
{
    Q_OBJECT

public:
    explicit AttribDlg(QWidget* parent);

    // Refused, with a word to the operator, while no patched fixture has
    // attributes the page shows.
    bool CanShow() override;

public slots:
    // An attribute of the live scene changed (an edit, its undo or redo):
    // the row and the list follow it.
    void OnAttribChange(QString name, WORD value);

protected:
    QList<T_Attribute> ReadList(const QByteArray& selected) override;
    QString EmptyText(bool nothingSelected) const override;
    int RowValue(const T_Attribute& attribute) const override;
    void ApplySlider(QSlider* slider, E_ModifyOp op) override;
    bool Admits(BYTE ch) const override;
    int SelectionMode() const override;
    QList<QMetaObject::Connection> ConnectMore() override;
};
