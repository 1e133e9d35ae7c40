#pragma once

#include "VexaDlgBase.h"

class Ui_UndoDlg;

// The undo history: the texts of every command on the console's undo stack,
// newest at the top, applied ones in white and undone ones in the list's
// disabled colour, with Undo and Redo one step at a time. The rows follow
// the stack at every change, shown or not. The list is for reading only:
// touches on it select nothing.
class UndoDlg : public VexaDlgBase
{
    Q_OBJECT

public:
    explicit UndoDlg(QWidget* parent);
    ~UndoDlg() override;

    void OnSoftBtn1() override;
    void OnSoftBtn3() override;

public slots:
    void OnUndo();
    void OnRedo();
    void OnUndoChange(int index);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool HasRows() const;

    Ui_UndoDlg* ui;
};
