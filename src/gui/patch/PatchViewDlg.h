#pragma once

#include "VexaDlgBase.h"

#include <QMetaObject>

class AttributeTable;
class Ui_PatchViewDlg;

// The whole patch as a read-only list: a row for every console channel up
// to the highest patched one, with the DMX range and type of each of its
// fixtures (a multi-patched channel takes a row per fixture), and for the
// row tapped that fixture's attributes with the DMX slot each one uses.
// While shown it follows every change of the patch, one rebuild per change.
class PatchViewDlg : public VexaDlgBase
{
    Q_OBJECT

public:
    explicit PatchViewDlg(QWidget* parent);
    ~PatchViewDlg() override;

    QMap<QString, QString> NarrowTouchTargets() const override;

public slots:
    void OnTableRowChange(int currentRow, int, int, int);
    void OnPatchChange();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void Rebuild();
    void Disconnect();

    Ui_PatchViewDlg* ui;
    AttributeTable* mFixture; // owned by its table
    QMetaObject::Connection mPatchChange;
    QMetaObject::Connection mPartialChange;
};
