#pragma once

#include "VexaDlgBase.h"

class QPushButton;
class QString;
class Ui_ClearDlg;

// Clears parts of the live scene, each as one undo step: colour, pan/tilt or
// the other attributes of the selected channels back home, every intensity,
// colour or position animation, every shape, or everything at once. A button
// is enabled only while it has something to act on. The soft keys do nothing
// here.
class ClearDlg : public VexaDlgBase
{
    Q_OBJECT

public:
    explicit ClearDlg(QWidget* parent);
    ~ClearDlg() override;

public slots:
    void OnSelChanged();
    void OnClearLiveMem();
    void OnBtnHomeColour();
    void OnBtnHomePos();
    void OnBtnHomeAttrib();
    void OnBtnAnimI();
    void OnBtnAnimC();
    void OnBtnAnimP();
    void OnBtnShapes();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Deletes every animation of type (T_AnimateParams::E_Type) from the live
    // scene in one macro, then disables button.
    void DeleteAnimations(int type, const QString& text, QPushButton* button);

    Ui_ClearDlg* ui;
};
