#include "UndoDlg.h"

#include "UndoStack.h"
#include "ui_UndoDlg.h"

#include <QEvent>

UndoDlg::UndoDlg(QWidget* parent)
    : VexaDlgBase(eUndoPage, parent)
    , ui(new Ui_UndoDlg)
{
    ui->setupUi(this);
    EnableTouch();
    connect(&gUndoStack, SIGNAL(indexChanged(int)), this, SLOT(OnUndoChange(int)));
    connect(ui->btnUndo, SIGNAL(clicked()), this, SLOT(OnUndo()));
    connect(ui->btnRedo, SIGNAL(clicked()), this, SLOT(OnRedo()));
    // Touches reach the list's viewport, whose own filters (the list's tap
    // selection, the kinetic scroller) would act even on a disabled list:
    // installed after them, the page's filter sees the touches first.
    ui->lstUndo->installEventFilter(this);
    ui->lstUndo->viewport()->installEventFilter(this);
}

UndoDlg::~UndoDlg()
{
    delete ui;
}

void UndoDlg::OnUndo()
{
    gUndoStack.undo();
}

void UndoDlg::OnRedo()
{
    gUndoStack.redo();
}

void UndoDlg::OnUndoChange(int index)
{
    ui->lstUndo->Clear();
    const int count = gUndoStack.count();
    for (int i = 0; i < count; ++i) {
        // Plain text: a command's text is never read as markup.
        auto* row = new QListWidgetItem(gUndoStack.text(i));
        if (i < index)
            row->setForeground(QBrush(Qt::white));
        ui->lstUndo->insertItem(0, row);
    }
    // The row the next redo would apply; none while nothing is undone.
    if (index < count)
        ui->lstUndo->scrollToItem(ui->lstUndo->item(count - index - 1), QAbstractItemView::EnsureVisible);
}

bool UndoDlg::HasRows() const
{
    return ui->lstUndo->count() > 0;
}

void UndoDlg::OnSoftBtn1()
{
    if (HasRows())
        OnUndo();
}

void UndoDlg::OnSoftBtn3()
{
    if (HasRows())
        OnRedo();
}

void UndoDlg::showEvent(QShowEvent* event)
{
    VexaDlgBase::showEvent(event);
    ui->btnUndo->setEnabled(HasRows());
    ui->btnRedo->setEnabled(HasRows());
}

bool UndoDlg::eventFilter(QObject* watched, QEvent* event)
{
    const bool onList = watched == ui->lstUndo || watched == ui->lstUndo->viewport();
    if (onList && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)) {
        ui->lstUndo->clearSelection();
        return true;
    }
    return VexaDlgBase::eventFilter(watched, event);
}
