/*
 * Builds and clears the slider rows and converts between slider and scene values. There is no row
 * class: the controls find each other, and the page's slots find the attribute, through dynamic
 * properties set in CreateAttribRow. Values reach CreateAttribRow already converted with
 * ShownValue, and edits go back through SentValue with the slider's own maximum, so both
 * directions follow the same 8-bit rule.
 */
#include "AttribRows.h"

#include "FixtureLibrary.h"
#include "OrvSlider.h"
#include "VexaDlgBase.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVariant>

namespace
{
constexpr int cNoLimit = -1;
constexpr int cEightBitTop = 255;
constexpr int cCoarseStep = 256;
constexpr int cIconSize = 24;
// Wide enough for a 16-bit value in the console's type.
constexpr int cValueWidth = 56;

// Property keys. The pages read "name" by its literal text, so a change here has to be made there
// too.
const char* const cName = "name";
const char* const cBuddy = "buddy";
const char* const cSlider = "slider";

QPushButton* StepButton(const QString& icon, const QString& name, QSlider* slider, QWidget* page, const char* slot)
{
    auto* button = new QPushButton(page);
    button->setIcon(QIcon(icon));
    button->setIconSize(QSize(cIconSize, cIconSize));
    button->setFixedSize(AttribRows::cButtonSize, AttribRows::cButtonSize);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoDefault(false);
    button->setProperty(cName, name);
    // Stored as a plain QObject pointer, the type that SliderOf asks for before it casts back to a
    // slider.
    button->setProperty(cSlider, QVariant::fromValue<QObject*>(slider));
    // Connected by signature, since the page is known here only as a QWidget. A page without the
    // slot still compiles, and the button then does nothing.
    QObject::connect(button, SIGNAL(clicked()), page, slot);
    return button;
}

} // namespace

namespace AttribRows
{
int Lowest(const T_Attribute& attribute)
{
    return attribute.minval == cNoLimit ? 0 : attribute.minval;
}

int Highest(const T_Attribute& attribute)
{
    return attribute.maxval == cNoLimit ? cEightBitTop : attribute.maxval;
}

bool IsEightBit(int highest)
{
    return highest < cCoarseStep;
}

// With an upper limit of 255, 32768 shows as 128, and so does 32895, because the division drops
// the low byte. With a limit of 65535 the value stays 32768.
int ShownValue(WORD sceneValue, int highest)
{
    return IsEightBit(highest) ? sceneValue / cCoarseStep : sceneValue;
}

WORD SentValue(int sliderValue, int highest)
{
    const int value = IsEightBit(highest) ? sliderValue * cCoarseStep : sliderValue;
    // Keeps the cast from wrapping: without the bound, -1 on a slider with a negative lower limit
    // would be sent as 65535. The top of an 8-bit slider, 255, gives 65280.
    return WORD(qBound(0, value, 65535));
}

QGridLayout* CreateAttribRow(const T_Attribute& attribute, QWidget* page)
{
    const bool colour = FixtureLibrary::IsColourName(attribute.name);
    auto* row = new QGridLayout;
    row->setVerticalSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    // Column 1, with the name and the slider, takes the spare width; the buttons and the value
    // keep their fixed sizes.
    row->setColumnStretch(1, 10);
    row->setProperty(cName, attribute.name);

    auto* name = new QLabel(attribute.name, page);
    name->setWordWrap(false);
    name->setProperty(cName, attribute.name);
    name->setProperty("snap", attribute.isSnap);
    row->addWidget(name, 0, 1);

    auto* value = new QLabel(QStringLiteral("%1").arg(attribute.value), page);
    value->setFixedWidth(cValueWidth);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto* slider = new OrvSlider(page);
    slider->setOrientation(Qt::Horizontal);
    // The range has to come before the value: a new Qt slider ends at 99 and would cut a value of
    // 200 down to that.
    slider->setRange(Lowest(attribute), Highest(attribute));
    slider->setValue(attribute.value);
    slider->setFocusPolicy(Qt::NoFocus);
    // Built after its page was polished: a finger's strip by itself.
    VexaDlgBase::FitToFinger(slider);
    slider->setProperty(cName, attribute.name);
    // Lets the page reach the value label from the slider alone, which is what ShowValue does
    // through BuddyOf.
    slider->setProperty(cBuddy, QVariant::fromValue<QObject*>(value));
    value->setBuddy(slider);
    QObject::connect(slider, SIGNAL(sliderPressed()), page, SLOT(OnSliderPress()));
    QObject::connect(slider, SIGNAL(sliderMoved(int)), page, SLOT(OnSliderMove(int)));
    QObject::connect(slider, SIGNAL(sliderReleased()), page, SLOT(OnSliderRelease()));
    // Lies in the second grid line, under both the name and the snap label.
    row->addWidget(slider, 1, 1, 1, 2);

    // The buttons reach over the name line, so that a row is as high as
    // its buttons and five rows fit the page.
    row->addWidget(StepButton(QStringLiteral(":/images/minus"), attribute.name, slider, page, SLOT(OnDec())), 0, 0, 2,
                   1);
    row->addWidget(StepButton(QStringLiteral(":/images/plus"), attribute.name, slider, page, SLOT(OnInc())), 0, 3, 2,
                   1);
    row->addWidget(value, 0, 4, 2, 1);

    if (colour) {
        // Colours always fade: no snap control.
        auto* none = new QLabel(page);
        // An empty label of the snap button's size keeps the sliders of colour rows as wide as
        // those of other rows.
        none->setFixedSize(cSnapWidth, cButtonSize);
        row->addWidget(none, 0, 5, 2, 1);
        return row;
    }
    auto* snapLabel = new QLabel(SnapLabelText(attribute.isSnap), page);
    snapLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(snapLabel, 0, 2);

    auto* snap = new QPushButton(SnapButtonText(attribute.isSnap), page);
    snap->setFixedSize(cSnapWidth, cButtonSize);
    snap->setStyleSheet(QStringLiteral("border-radius:7px"));
    snap->setFocusPolicy(Qt::NoFocus);
    snap->setAutoDefault(false);
    snap->setProperty(cName, attribute.name);
    // OnSnapBtn reads this flag to learn the present state and turns it over at each tap.
    snap->setProperty("isSnap", attribute.isSnap);
    snap->setProperty(cBuddy, QVariant::fromValue<QObject*>(snapLabel));
    QObject::connect(snap, SIGNAL(clicked()), page, SLOT(OnSnapBtn()));
    row->addWidget(snap, 0, 5, 2, 1);
    return row;
}

// A widget created under a parent that is already on screen stays hidden until it is shown.
// Spacers have neither widget nor layout and are passed over.
void ShowRow(QLayout* row)
{
    for (int i = 0; i < row->count(); ++i) {
        QLayoutItem* item = row->itemAt(i);
        if (item->widget())
            item->widget()->show();
        else if (item->layout())
            ShowRow(item->layout());
    }
}

// Deletes the widgets at once and not through deleteLater, so it must not run inside a signal
// handler of one of the row's own widgets.
void ClearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        // A nested layout is itself the item taken out, so it is deleted once, as a layout, and
        // the loop goes on.
        if (QLayout* nested = item->layout()) {
            ClearLayout(nested);
            delete nested;
            continue;
        }
        // Deleting a layout item leaves its widget alive, so the widget is deleted first. For a
        // spacer the pointer is null and the delete does nothing.
        delete item->widget();
        delete item;
    }
}

// Gives null for a null button, a missing property or an object that is not a slider; Step relies
// on this and then does nothing.
QSlider* SliderOf(const QObject* button)
{
    return button ? qobject_cast<QSlider*>(button->property(cSlider).value<QObject*>()) : nullptr;
}

QWidget* BuddyOf(const QObject* widget)
{
    return widget ? qobject_cast<QWidget*>(widget->property(cBuddy).value<QObject*>()) : nullptr;
}

// Free functions have no tr(), so the texts name the translation context "AttribDlg" themselves.
QString SnapLabelText(bool snap)
{
    return snap ? QCoreApplication::translate("AttribDlg", "(snap)") : QCoreApplication::translate("AttribDlg", "(fade)");
}

QString SnapButtonText(bool snap)
{
    // The button offers the other way.
    return snap ? QCoreApplication::translate("AttribDlg", "Set to\nFade")
                : QCoreApplication::translate("AttribDlg", "Set to\nSnap");
}
} // namespace AttribRows
