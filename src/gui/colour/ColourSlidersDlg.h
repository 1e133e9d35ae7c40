#pragma once

#include "AttribPageBase.h"
#include "ColourLink.h"

#include <QColor>

// The colour sliders page: for the selected fixtures one slider row per
// colour attribute that all of them share. The mixing colours (Red, Green,
// Blue, Cyan, Magenta, Yellow, spelt so) come first and are edited as one
// colour: each of their sliders changes one component of the first selected
// channel's output colour, which every selected channel then takes through
// the colour pages' link to the live scene. The other colour attributes
// (White, Amber, UV, colour wheels, ...) are levels, edited as on the
// attribute page. The rows show the live scene's values, or the output's
// while the first selected channel is lit there. Only colour fixtures stay
// selected while the page is shown.
class ColourSlidersDlg : public AttribPageBase
{
    Q_OBJECT

public:
    explicit ColourSlidersDlg(QWidget* parent);
    ~ColourSlidersDlg() override;

    // Refused without a word while no patched fixture has colour attributes.
    bool CanShow() override;

signals:
    void ColourChanged(QColor colour, E_ModifyOp op, E_FanMode fanMode);

public slots:
    // An attribute undo command of the live scene set an attribute: its
    // slider follows without sending anything.
    void OnAttribChange(QString name, WORD value);

protected:
    QList<T_Attribute> ReadList(const QByteArray& selected) override;
    QString EmptyText(bool nothingSelected) const override;
    int RowValue(const T_Attribute& attribute) const override;
    void ApplySlider(QSlider* slider, E_ModifyOp op) override;
    bool Admits(BYTE ch) const override;
    int SelectionMode() const override;
    QList<QMetaObject::Connection> ConnectMore() override;
    void hideEvent(QHideEvent* event) override;

private:
    // The colour with one mixing component set to f (0..1).
    static QColor Mixed(QColor colour, const QString& component, float f);

    ColourLink mLink;
};
