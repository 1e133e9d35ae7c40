#pragma once

#include "FixtureAttribute.h"
#include "Types.h"
#include "VexaDlgBase.h"

#include <QList>
#include <QMetaObject>

class QSlider;
class Ui_AttribDlg;

// What the attribute page and the colour sliders page share: the attribute
// form, one slider row per attribute that every selected fixture has, five
// rows at a time with Previous and Next (soft keys 1 and 3), and the edits
// of a row: a drag of the slider (press, drag and release, one undo step),
// a minus or plus step (one undo step), and for attributes other than
// colours the switch between snapping and fading.
//
// The rows exist only while the page is shown: they are built on show, on
// every selection change, page step and double UNDO, and deleted on hide.
// While shown, the page follows the selection and a double UNDO, and every
// edit makes the live scene the owner of the attribute on the selected
// channels (AttribChange to the merger).
class AttribPageBase : public VexaDlgBase
{
    Q_OBJECT

public:
    static constexpr int cRowsPerPage = 5;
    // What each missing row leaves free under the last one, and the gap
    // below the rows.
    static constexpr int cRowSpace = 60;
    static constexpr int cBottomSpace = 20;

    AttribPageBase(E_PageId id, QWidget* parent);
    ~AttribPageBase() override;

    // The attributes the page shows, in order.
    const QList<T_Attribute>& List() const { return mList; }
    int FirstRow() const { return mFirstRow; }

    void OnSoftBtn1() override;
    void OnSoftBtn2() override;
    void OnSoftBtn3() override;

signals:
    void AttribChange(const QString& name, const QByteArray& channels);

public slots:
    void OnBtnPrev();
    void OnBtnNext();
    // Rebuilds the rows from the list as it is.
    void UpdateUI();
    // Reads the list anew for the selection and rebuilds the rows.
    void OnSelChanged();
    void OnUndo();
    void OnDec();
    void OnInc();
    void OnSliderPress();
    void OnSliderMove(int value);
    void OnSliderRelease();
    void OnSnapBtn();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

    // The list for a selection that is not empty.
    virtual QList<T_Attribute> ReadList(const QByteArray& selected) = 0;
    // The page's message when it has no rows.
    virtual QString EmptyText(bool nothingSelected) const = 0;
    // A list entry's value on its slider's scale.
    virtual int RowValue(const T_Attribute& attribute) const = 0;
    // Sends a slider's value to the live scene with op.
    virtual void ApplySlider(QSlider* slider, E_ModifyOp op) = 0;
    // Whether the page keeps a channel selected when it comes on screen.
    virtual bool Admits(BYTE ch) const = 0;
    virtual int SelectionMode() const = 0;
    // The page's own connections while shown, beside the shared ones.
    virtual QList<QMetaObject::Connection> ConnectMore() = 0;

    // The list entries of that name take a value or a snap flag.
    void StoreValue(const QString& name, WORD value);
    void StoreSnap(const QString& name, bool snap);
    void ReportChange(const QString& name);
    // Shows a slider's value in its value label.
    static void ShowValue(QSlider* slider);
    // The row of that name shows value (a scene value), sending nothing.
    void ShowSceneValue(const QString& name, WORD value);
    // Removes every entry whose name a further selected channel's fixture
    // type does not have (names compared exactly).
    static void KeepShared(QList<T_Attribute>& list, const QByteArray& selected);

    Ui_AttribDlg* ui;

private:
    void Step(int delta);
    void ClearRows();
    void Disconnect();

    quint8 mFirstRow = 0;
    QList<T_Attribute> mList;
    QList<QMetaObject::Connection> mConnections;
};
