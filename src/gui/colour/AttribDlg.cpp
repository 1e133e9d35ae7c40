/*
 * Supplies the shared slider page with the live scene's attributes outside the colour range.
 * ReadList takes the first selected channel's attributes, drops the colour ones and keeps what the
 * other selected fixtures also have; the base class builds rows from the result. A touched slider
 * goes through ApplySlider to the scene and the list, while a change reported by the scene comes
 * in through OnAttribChange and updates the same list and row.
 */
#include "AttribDlg.h"

#include "AttribRows.h"
#include "FixtureLibrary.h"
#include "GuiNavigator.h"
#include "Scene.h"
#include "Selection.h"

#include <QSlider>

AttribDlg::AttribDlg(QWidget* parent)
    : AttribPageBase(eAttribPage, parent)
{
}

bool AttribDlg::CanShow()
{
    const Scene* live = GetLiveScene();
    for (int ch = 0; ch < Scene::cNumChannels; ++ch) {
        if (live->HasAttributes(BYTE(ch)))
            return true;
    }
    gGuiNavigator.Info(tr("Attributes"), tr("No suitable fixtures found."));
    return false;
}

bool AttribDlg::Admits(BYTE ch) const
{
    return GetLiveScene()->HasAttributes(ch);
}

int AttribDlg::SelectionMode() const
{
    return Selection::eModeAttributes;
}

QList<QMetaObject::Connection> AttribDlg::ConnectMore()
{
    return {connect(GetLiveScene(), &Scene::AttribChanged, this, &AttribDlg::OnAttribChange)};
}

void AttribDlg::OnAttribChange(QString name, WORD value)
{
    // Kept in the list too: a rebuild (a double UNDO, a page step) shows
    // what the scene holds, and the next step starts from there.
    StoreValue(name, value);
    ShowSceneValue(name, value);
}

QList<T_Attribute> AttribDlg::ReadList(const QByteArray& selected)
{
    QList<T_Attribute> list = GetLiveScene()->GetAttributeList(BYTE(selected.at(0)));
    // Runs from the end, so that a removal does not shift the entries still to be checked.
    for (int i = list.size() - 1; i >= 0; --i) {
        const QString& name = list.at(i).name;
        // Colours and colour wheels are the colour pages' business.
        if (FixtureLibrary::IsColourName(name) || FixtureLibrary::IsColourGroupFeature(name))
            list.removeAt(i);
    }
    KeepShared(list, selected);
    return list;
}

QString AttribDlg::EmptyText(bool nothingSelected) const
{
    return nothingSelected
               ? tr("Please select one or more fixtures with attributes other than intensity, colour, or position")
               : tr("You have selected fixtures with no common attributes. Please de-select one or more fixtures");
}

// With an upper limit of 255, a scene value of 32768 becomes 128 on the slider.
int AttribDlg::RowValue(const T_Attribute& attribute) const
{
    // The list holds scene values.
    return AttribRows::ShownValue(attribute.value, AttribRows::Highest(attribute));
}

void AttribDlg::ApplySlider(QSlider* slider, E_ModifyOp op)
{
    const QString name = slider->property("name").toString();
    ShowValue(slider);
    // The way back from RowValue: 128 on a slider with maximum 255 is sent as 32768.
    const WORD value = AttribRows::SentValue(slider->value(), slider->maximum());
    GetLiveScene()->SetAttribute(name, value, op);
    ReportChange(name);
    // Page steps rebuild rows from the list, so it must take the value just sent.
    StoreValue(name, value);
}
