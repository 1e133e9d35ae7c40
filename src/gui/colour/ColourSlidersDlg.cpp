/*
 * Fills the colour sliders page and sends slider moves back. ReadList makes the rows from the
 * first selected channel's fixture and gives them their values; ApplySlider goes the other way.
 * Both split names by MixingIndex: the mixing components are read from one whole colour and sent
 * as one through ColourChanged, while other names are single attributes, set on the live scene.
 * ConnectMore connects the colour link and the live scene's AttribChanged, which brings later
 * values to the sliders.
 */
#include "ColourSlidersDlg.h"

#include "AttribRows.h"
#include "FixtureLibrary.h"
#include "Merger.h"
#include "PatchStore.h"
#include "Scene.h"
#include "Selection.h"

#include <QSignalBlocker>
#include <QSlider>

namespace
{
// The order has to match FixtureLibrary::ColourNames(), because MixingIndex returns a position in
// that list and Component and Mixed read it as one of these values.
enum E_Mixing
{
    eRed,
    eGreen,
    eBlue,
    eCyan,
    eMagenta,
    eYellow
};

// The mixing component a name stands for (spelt as the library's colour
// names are); -1 for a colour level such as "White" or "RED".
int MixingIndex(const QString& name)
{
    return FixtureLibrary::ColourNames().indexOf(name);
}

double Component(const QColor& colour, int mixing)
{
    switch (mixing) {
    case eRed:
        return colour.redF();
    case eGreen:
        return colour.greenF();
    case eBlue:
        return colour.blueF();
    case eCyan:
        return colour.cyanF();
    case eMagenta:
        return colour.magentaF();
    case eYellow:
        return colour.yellowF();
    default:
        return 0.0;
    }
}

bool IsColourAttribute(const QString& name)
{
    return FixtureLibrary::IsColourName(name) || FixtureLibrary::IsColourGroupFeature(name);
}
} // namespace

ColourSlidersDlg::ColourSlidersDlg(QWidget* parent)
    : AttribPageBase(eColourSlidersPage, parent)
    , mLink(this, ColourLink::eSceneOnly)
{
}

// When a page is destroyed while on screen, Qt hides it after this class's part is gone and no
// longer reaches its hideEvent, so the link is disconnected here too.
ColourSlidersDlg::~ColourSlidersDlg()
{
    mLink.Disconnect();
}

// Looks at the patch and not at the selection: one channel with a colour attribute is enough, and
// the search stops there.
bool ColourSlidersDlg::CanShow()
{
    for (int ch = 0; ch < Scene::cNumChannels; ++ch) {
        for (const T_Attribute& attribute : gPatchStore.GetAttributes(ch)) {
            if (IsColourAttribute(attribute.name))
                return true;
        }
    }
    return false;
}

bool ColourSlidersDlg::Admits(BYTE ch) const
{
    // The live scene holds the mixing colours as the fixture's colour, not
    // in its attribute list.
    const Scene* live = GetLiveScene();
    if (live->HasColour(ch))
        return true;
    for (const T_Attribute& attribute : live->GetAttributeList(ch)) {
        if (IsColourAttribute(attribute.name))
            return true;
    }
    return false;
}

int ColourSlidersDlg::SelectionMode() const
{
    return Selection::eModeColour;
}

// The returned list covers AttribChanged alone; the link is undone by hideEvent.
QList<QMetaObject::Connection> ColourSlidersDlg::ConnectMore()
{
    mLink.Connect();
    return {connect(GetLiveScene(), &Scene::AttribChanged, this, &ColourSlidersDlg::OnAttribChange)};
}

void ColourSlidersDlg::hideEvent(QHideEvent* event)
{
    AttribPageBase::hideEvent(event);
    mLink.Disconnect();
}

QList<T_Attribute> ColourSlidersDlg::ReadList(const QByteArray& selected)
{
    // The selection must hold at least one channel here, as the rows are built from the first.
    const BYTE first = BYTE(selected.at(0));
    QList<T_Attribute> definitions;
    FixtureLibrary::GetAttributes(gPatchStore.GetFixtureId(first), definitions);
    // What the operator sees of the first channel: the live scene's values
    // while it gives the channel no light, else the output's.
    Scene* source = GetLiveScene();
    if (source->GetOutputLevel(first, true) != 0)
        source = gMerger.OutputScene();
    const QColor colour = source->GetColour(first);

    QList<T_Attribute> list;
    int colours = 0;
    for (T_Attribute attribute : qAsConst(definitions)) {
        const int highest = AttribRows::Highest(attribute);
        if (FixtureLibrary::IsColourName(attribute.name)) {
            // A component is a fraction of the slider's range, cut to a whole number: half of 255
            // shows as 127.
            const int mixing = MixingIndex(attribute.name);
            attribute.value = quint16(mixing >= 0 ? int(highest * Component(colour, mixing))
                                                  : AttribRows::ShownValue(
                                                        source->GetAttribute(first, attribute.name), highest));
            // Colours go in front, in the order of the definitions, and features after them: a
            // feature, Red, Green becomes Red, Green, feature.
            list.insert(colours++, attribute);
        } else if (FixtureLibrary::IsColourGroupFeature(attribute.name)) {
            attribute.value = quint16(AttribRows::ShownValue(source->GetAttribute(first, attribute.name), highest));
            attribute.isSnap = source->IsAttributeSnap(first, attribute.name);
            list.append(attribute);
        }
    }
    KeepShared(list, selected);
    return list;
}

QString ColourSlidersDlg::EmptyText(bool nothingSelected) const
{
    return nothingSelected ? tr("Please select one or more colour fixtures.")
                           : tr("You have selected fixtures with no common colour attributes.\nPlease remove some "
                                "fixtures from selection.");
}

int ColourSlidersDlg::RowValue(const T_Attribute& attribute) const
{
    // The list holds the values on the sliders' scale already.
    return attribute.value;
}

void ColourSlidersDlg::ApplySlider(QSlider* slider, E_ModifyOp op)
{
    ShowValue(slider);
    const QString name = slider->property("name").toString();
    const int mixing = MixingIndex(name);
    if (mixing < 0) {
        GetLiveScene()->SetAttribute(name, AttribRows::SentValue(slider->value(), slider->maximum()), op);
        ReportChange(name);
        return;
    }
    const QByteArray selected = gSelection.GetSelected();
    if (selected.isEmpty())
        return;
    // Each step starts from the output's colour of the first selected channel, which supplies the
    // components this slider does not stand for. The press sends that colour unchanged, whatever
    // the slider shows.
    QColor colour = gMerger.OutputScene()->GetColour(BYTE(selected.at(0)));
    if (op != eModifyPress) {
        // A slider at 51 of 255 gives 0.2; a maximum of 0 gives 0 instead of a division by zero.
        const float f = slider->maximum() > 0 ? float(slider->value()) / float(slider->maximum()) : 0.0f;
        colour = Mixed(colour, name, f);
    }
    emit ColourChanged(colour, op, eFanOff);
}

// Red, green and blue are set directly and leave the other two alone. Cyan, magenta and yellow go
// through CMYK with black kept: pure red is (0, 1, 1, 0), and yellow at 0 makes it magenta. A name
// that is no mixing component would land on yellow, so ApplySlider handles those names before it
// gets here.
QColor ColourSlidersDlg::Mixed(QColor colour, const QString& component, float f)
{
    const double v = double(qBound(0.0f, f, 1.0f));
    switch (MixingIndex(component)) {
    case eRed:
        colour.setRedF(v);
        break;
    case eGreen:
        colour.setGreenF(v);
        break;
    case eBlue:
        colour.setBlueF(v);
        break;
    default: {
        qreal c = 0;
        qreal m = 0;
        qreal y = 0;
        qreal k = 0;
        colour.getCmykF(&c, &m, &y, &k);
        const int mixing = MixingIndex(component);
        if (mixing == eCyan)
            c = v;
        else if (mixing == eMagenta)
            m = v;
        else
            y = v;
        colour.setCmykF(c, m, y, k, 1.0);
        break;
    }
    }
    return colour;
}

void ColourSlidersDlg::OnAttribChange(QString name, WORD value)
{
    ShowSceneValue(name, value);
}
