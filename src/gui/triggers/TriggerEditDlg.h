#pragma once

#include "TriggerRecord.h"
#include "Types.h"
#include "VexaDlgBase.h"

#include <QPixmap>

class FadeTimeValidator;
class QButtonGroup;
class QListWidgetItem;
class Ui_TriggerEditDlg;

// The editor of one remote trigger: its name and active flag, the message
// type, port and format, the action and its parameters. It works on a
// working copy of the record that survives between showings, so that what
// the operator entered outlives the box that refused it. The controls show,
// enable and check each other as a type, format, action, contact or contact
// mode is chosen. One page in the program; the triggers page opens it
// through NewTrigger and EditTrigger.
class TriggerEditDlg : public VexaDlgBase
{
    Q_OBJECT

public:
    explicit TriggerEditDlg(QWidget* parent = nullptr);
    ~TriggerEditDlg() override;

    // Open the page on a new trigger, or on trigger index of the list;
    // nothing while the page does not exist.
    static void NewTrigger();
    static void EditTrigger(int index);

    bool CanGoBack() override;
    QMap<QString, QString> NarrowTouchTargets() const override;
    void ForgetShow() override;

    // The working record, as the form last left it.
    const T_Trigger& WorkingRecord() const { return mRecord; }
    // The Evac snapshot graph as last drawn: one column per DMX slot of
    // universe 1, at the graph's full size (the label shows it scaled).
    const QPixmap& SnapshotGraph() const;

    static constexpr int cGraphWidth = 512;
    static constexpr int cGraphHeight = 90;
    static const QString cCueInfoTemplate;

public slots:
    void OnBtnSave();
    void OnBtnClear();
    void OnSoftBtn1() override;
    void OnSoftBtn2() override;
    void OnSoftBtn3() override;
    void OnBtnActivate();
    void OnBtnCancel();
    void OnTypeChange();
    void OnFormatChange(int id);
    void OnActionChange(int id);
    void OnContactChange();
    void OnBtnCR();
    void OnBtnLF();
    void OnBtnSetCueInfo();
    void OnSnapDmx();
    void DrawDmxSnapshot();
    void OnMemoryChange(QListWidgetItem* item);
    void UpdateOscMessage();
    void OnMessageChanged(QString newText);
    void OnMessageCaretMove(int oldPos, int newPos);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void LoadRecord();
    void CollectRecord();
    void FillMemories(bool multiCueListsOnly);

    void BuildGroups();
    void Connect();
    int CheckedType() const;
    // Contact modes Toggle and Latch selectable, On not.
    void ToggleOrLatch();
    void InsertToken(const QString& token);
    // Text and previous text of the message field at once.
    void SetMessage(const QString& text);
    void SetActivateText();
    static void CheckId(QButtonGroup* group, int id, int count);
    static void UncheckAll(QButtonGroup* group);

    Ui_TriggerEditDlg* ui;
    T_Trigger mRecord;
    int mEditIndex = -1;
    BYTE mUsedContacts = 0;
    // The record as the form first showed the trigger being edited: leaving
    // asks only when the operator's input differs from it.
    T_Trigger mOpened;
    // The page was opened on a trigger (or a show was loaded) and has not
    // been shown since: the working record is the one given, not the form.
    bool mOpening = false;

    QButtonGroup* mTypes;
    QButtonGroup* mFormats;
    QButtonGroup* mContacts;
    QButtonGroup* mGpiModes;
    QButtonGroup* mActions;
    QButtonGroup* mPanicEnable;
    QButtonGroup* mAltContacts;
    QButtonGroup* mEnable;
    FadeTimeValidator* mFadeValidator;
    QPixmap mGraph;

    static TriggerEditDlg* sInstance;
};
