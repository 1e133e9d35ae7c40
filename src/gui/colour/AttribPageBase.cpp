/*
 * Keeps a list of attributes and shows up to five of them at a time as slider rows. A selection
 * change refills the list through the derived page's ReadList, and UpdateUI builds the rows; page
 * steps move the first row and rebuild without reading again. Edits run the other way: a row's
 * signal reaches a slot here, which finds its control with sender() and passes the slider to
 * ApplySlider or, for the snap button, writes to the scene and the list itself. The list has to
 * follow the edits, since rebuilt rows take their values from it.
 */
#include "AttribPageBase.h"

#include "AttribRows.h"
#include "FixtureLibrary.h"
#include "GuiNavigator.h"
#include "Merger.h"
#include "PatchStore.h"
#include "Scene.h"
#include "Selection.h"
#include "ui_AttribDlg.h"

#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

namespace
{
constexpr int cRowSpacing = 15;
constexpr int cSpacerStretch = 100;

// The attribute names that the library defines for the fixture type patched on this channel; a
// set, because KeepShared looks up one name after another.
QSet<QString> LibraryNames(BYTE ch)
{
    QList<T_Attribute> definitions;
    FixtureLibrary::GetAttributes(gPatchStore.GetFixtureId(ch), definitions);
    QSet<QString> names;
    for (const T_Attribute& definition : definitions)
        names.insert(definition.name);
    return names;
}
} // namespace

AttribPageBase::AttribPageBase(E_PageId id, QWidget* parent)
    : VexaDlgBase(id, parent)
    , ui(new Ui_AttribDlg)
{
    ui->setupUi(this);
    ui->mainLayout->setSpacing(cRowSpacing);
    ui->btnPrev->setEnabled(false);
    ui->btnNext->setEnabled(false);
    EnableTouch();
    connect(ui->btnPrev, &QPushButton::clicked, this, &AttribPageBase::OnBtnPrev);
    connect(ui->btnNext, &QPushButton::clicked, this, &AttribPageBase::OnBtnNext);
}

AttribPageBase::~AttribPageBase()
{
    Disconnect();
    delete ui;
}

void AttribPageBase::OnSoftBtn1()
{
    OnBtnPrev();
}

void AttribPageBase::OnSoftBtn2()
{
}

void AttribPageBase::OnSoftBtn3()
{
    OnBtnNext();
}

void AttribPageBase::showEvent(QShowEvent* event)
{
    VexaDlgBase::showEvent(event);
    // A message box hides and shows the page again: the links stay single.
    Disconnect();
    // Has to be in place before SetSelection below, whose report is what fills the list and builds
    // the rows.
    mConnections << connect(&gSelection, &Selection::SelectionChanged, this, &AttribPageBase::OnSelChanged);
    mConnections << connect(this, &AttribPageBase::AttribChange, &gMerger, &Merger::OnAttribChange);
    mConnections << connect(&gGuiNavigator, &GuiNavigator::UndoDblClick, this, &AttribPageBase::OnUndo);
    mConnections << ConnectMore();

    // Only channels the page can edit stay selected; setting the selection
    // reports the change, which builds the rows.
    QByteArray kept;
    for (const char ch : gSelection.GetSelected()) {
        if (Admits(BYTE(ch)))
            kept.append(ch);
    }
    gSelection.SetSelection(kept);
    gSelection.SetMode(SelectionMode());
}

void AttribPageBase::hideEvent(QHideEvent* event)
{
    VexaDlgBase::hideEvent(event);
    // The rows go before the links: a slider let go here still emits AttribChange, which has to
    // reach the merger. The list is emptied last, as that final edit is stored in it.
    ClearRows();
    Disconnect();
    mList.clear();
}

void AttribPageBase::ClearRows()
{
    // A drag that is still under way ends as a release would end it, so
    // that its edit is committed before its row goes.
    for (QSlider* slider : findChildren<QSlider*>()) {
        // setSliderDown(false) makes the slider emit sliderReleased, which runs OnSliderRelease
        // and so ApplySlider with eModifyRelease.
        if (slider->isSliderDown())
            slider->setSliderDown(false);
    }
    AttribRows::ClearLayout(ui->mainLayout);
}

void AttribPageBase::Disconnect()
{
    for (const QMetaObject::Connection& connection : qAsConst(mConnections))
        disconnect(connection);
    mConnections.clear();
}

void AttribPageBase::OnSelChanged()
{
    // A slider under the finger reports its release before its row goes.
    gGuiNavigator.SendTouchRelease();
    const QByteArray selected = gSelection.GetSelected();
    mList.clear();
    if (!selected.isEmpty())
        mList = ReadList(selected);
    if (mList.isEmpty())
        ui->lblInfo->setText(EmptyText(selected.isEmpty()));
    // The old offset could lie past the end of the new list, so a new selection starts at the
    // first row.
    mFirstRow = 0;
    UpdateUI();
}

// Rebuilds from the list without reading the scene, so the rows are right only if the list has
// followed the scene's changes.
void AttribPageBase::OnUndo()
{
    UpdateUI();
}

void AttribPageBase::UpdateUI()
{
    // The old rows are deleted before anything is added, also when the list is empty and only the
    // message remains.
    ClearRows();
    ui->lblInfo->setVisible(mList.isEmpty());
    if (mList.isEmpty()) {
        mFirstRow = 0;
        return;
    }
    int k = 0;
    for (; k < cRowsPerPage && mFirstRow + k < mList.size(); ++k) {
        T_Attribute shown = mList.at(mFirstRow + k);
        // Changes a copy: CreateAttribRow expects the value on the slider's scale, while the entry
        // in the list keeps its own.
        shown.value = quint16(qBound(0, RowValue(shown), 65535));
        QGridLayout* row = AttribRows::CreateAttribRow(shown, this);
        ui->mainLayout->addLayout(row);
        AttribRows::ShowRow(row);
    }
    auto* below = new QVBoxLayout;
    // With 7 attributes the second page has k = 2 rows, and the space below them is (5 - 2) * 60 +
    // 20 = 200.
    below->addSpacing((cRowsPerPage - k) * cRowSpace + cBottomSpace);
    below->addStretch(cSpacerStretch);
    ui->mainLayout->addLayout(below);
    EnableTouch();
    ui->btnPrev->setEnabled(mFirstRow != 0);
    // With 7 attributes Next is on at first row 0, as 0 + 5 < 7, and off at first row 5, as 5 + 2
    // is not below 7.
    ui->btnNext->setEnabled(mFirstRow + k < mList.size());
}

void AttribPageBase::OnBtnPrev()
{
    gGuiNavigator.SendTouchRelease();
    mFirstRow = quint8(qMax(0, mFirstRow - cRowsPerPage));
    UpdateUI();
}

void AttribPageBase::OnBtnNext()
{
    // Soft key 3 comes here whatever the button's state, so the end is checked again: with 10
    // attributes and first row 5, 5 + 5 >= 10 leaves the page as it is.
    if (mFirstRow + cRowsPerPage >= mList.size())
        return;
    gGuiNavigator.SendTouchRelease();
    mFirstRow = quint8(mFirstRow + cRowsPerPage);
    UpdateUI();
}

void AttribPageBase::OnSliderPress()
{
    if (auto* slider = qobject_cast<QSlider*>(sender()))
        ApplySlider(slider, eModifyPress);
}

void AttribPageBase::OnSliderMove(int)
{
    if (auto* slider = qobject_cast<QSlider*>(sender()))
        ApplySlider(slider, eModifyDrag);
}

void AttribPageBase::OnSliderRelease()
{
    if (auto* slider = qobject_cast<QSlider*>(sender()))
        ApplySlider(slider, eModifyRelease);
}

void AttribPageBase::OnDec()
{
    Step(-1);
}

void AttribPageBase::OnInc()
{
    Step(1);
}

// A press with the present value, the move, then a release with the new one, so that the scene
// gets a complete edit as from a drag.
void AttribPageBase::Step(int delta)
{
    QSlider* slider = AttribRows::SliderOf(sender());
    if (!slider)
        return;
    // One committed step, also at the slider's end.
    ApplySlider(slider, eModifyPress);
    // setValue stays within the slider's range, and on a slider that is not held down it emits no
    // sliderMoved, so no drag edit comes in between.
    slider->setValue(slider->value() + delta);
    ApplySlider(slider, eModifyRelease);
}

void AttribPageBase::OnSnapBtn()
{
    auto* button = qobject_cast<QPushButton*>(sender());
    if (!button)
        return;
    // The property holds the state before the tap. Its opposite then goes to the button, the
    // label, the scene and the list, which have to agree.
    const bool snap = !button->property("isSnap").toBool();
    const QString name = button->property("name").toString();
    button->setText(AttribRows::SnapButtonText(snap));
    button->setProperty("isSnap", snap);
    if (auto* label = qobject_cast<QLabel*>(AttribRows::BuddyOf(button)))
        label->setText(AttribRows::SnapLabelText(snap));
    GetLiveScene()->SetAttributeSnap(name, snap);
    ReportChange(name);
    StoreSnap(name, snap);
}

void AttribPageBase::StoreValue(const QString& name, WORD value)
{
    for (T_Attribute& attribute : mList) {
        if (attribute.name == name)
            attribute.value = value;
    }
}

void AttribPageBase::StoreSnap(const QString& name, bool snap)
{
    for (T_Attribute& attribute : mList) {
        if (attribute.name == name)
            attribute.isSnap = snap;
    }
}

void AttribPageBase::ReportChange(const QString& name)
{
    emit AttribChange(name, gSelection.GetSelected());
}

// An attribute whose row is not on the present page finds no slider here; its value shows once the
// page is turned, if the list holds it.
void AttribPageBase::ShowSceneValue(const QString& name, WORD value)
{
    for (QSlider* slider : findChildren<QSlider*>()) {
        if (slider->property("name").toString() != name)
            continue;
        // A slider that is held down would emit sliderMoved from setValue and so send the scene's
        // own value back as an edit.
        const QSignalBlocker blocker(slider);
        slider->setValue(AttribRows::ShownValue(value, slider->maximum()));
        ShowValue(slider);
        return;
    }
}

void AttribPageBase::ShowValue(QSlider* slider)
{
    if (auto* label = qobject_cast<QLabel*>(AttribRows::BuddyOf(slider)))
        label->setText(QStringLiteral("%1").arg(slider->value()));
}

// With a list of A and B and a second channel whose fixture has B and C, only B stays.
void AttribPageBase::KeepShared(QList<T_Attribute>& list, const QByteArray& selected)
{
    // Starts at the second channel, because the list stands for the first; with one channel
    // selected nothing is removed.
    for (int i = 1; i < selected.size() && !list.isEmpty(); ++i) {
        const QSet<QString> names = LibraryNames(BYTE(selected.at(i)));
        for (int a = list.size() - 1; a >= 0; --a) {
            if (!names.contains(list.at(a).name))
                list.removeAt(a);
        }
    }
}
