#pragma once

#include "Types.h"
#include "VexaDlgBase.h"

#include <QList>
#include <QMetaObject>
#include <QString>

class Memory;
class QAbstractButton;
class QLineEdit;
class Scene;
class Ui_MemEditDlg;

// Edits one playback memory: its name, the output categories it plays
// (filters), cue list or chase, the chase's speed, cross-fade and direction,
// and its cues (names, times, order, copies, deletion, a jump to one). It
// also deletes the memory, or arms record mode to copy it onto another
// playback.
//
// Every edit reaches the memory at once, so the running playback shows it.
// Discrete edits push their own undo step at once. Step-wise edits (chase
// speed and cross-fade, cue times) and typed names are applied without undo
// and entered later as one step that carries the value the page opened with:
// the cue edits at the next selection change after them and when the page
// is left, the chase settings and the memory's name when it is left.
//
// Row i of the cue list always shows cue i of the memory. The page looks the
// memory up anew for every action, since an undo may take it away (or put
// another in its place) while the page is up.
class MemEditDlg : public VexaDlgBase
{
    Q_OBJECT

public:
    explicit MemEditDlg(QWidget* parent);
    ~MemEditDlg() override;

    // The memory the page edits from its next opening; the Home page's
    // playback slots set it right before they open the page.
    static void SetMemory(WORD memNum);

    bool CanShow() override;
    void ForgetShow() override;
    void OnSoftBtn1() override;
    void OnSoftBtn2() override;
    void OnSoftBtn3() override;

public slots:
    void OnSceneChange();
    void OnUndo();
    void OnBtnDelMemory();
    void OnSelChange();
    void OnTextChange();
    void OnSceneRename();
    void OnBtnJumpTo();
    void OnBtnFilterI();
    void OnBtnFilterC();
    void OnBtnFilterB();
    void OnBtnFilterP();
    void OnBtnIncFadeIn();
    void OnBtnDecFadeIn();
    void OnBtnIncFadeOut();
    void OnBtnDecFadeOut();
    void OnBtnIncLinkTime();
    void OnBtnDecLinkTime();
    void OnBtnDelScene();
    void OnBtnMoveUp();
    void OnBtnMoveDown();
    void OnBtnDuplicate();
    void OnBtnChase();
    void OnBpmChange(int bpm);
    void OnBpmPress();
    void OnBpmMove(int bpm);
    void OnBpmRelease();
    void OnBpmInc();
    void OnBpmDec();
    void OnXfadeChange(int percent);
    void OnXfadePress();
    void OnXfadeMove(int percent);
    void OnXfadeRelease();
    void OnXfadeInc();
    void OnXfadeDec();
    void OnBtnCopy();
    void OnBtnForward();
    void OnBtnBackward();
    void OnBtnRandom();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The three times of a cue that the + and - buttons step.
    enum E_CueTime
    {
        eFadeIn,
        eFadeOut,
        eLinkTime
    };

    // The memory being edited; null when there is none (any more).
    static Memory* EditedMemory();
    static DWORD CueTime(const Scene* cue, E_CueTime time);
    static void SetCueTime(Scene* cue, E_CueTime time, DWORD ms, bool undo);

    // Where the operator is on the page and what they typed without
    // applying it: the chosen cues (each with the cue its row showed), the
    // names typed, the field typed in, the row at the top of the list.
    struct T_Place
    {
        QString memoryName;
        bool memoryNameTyped = false;
        QList<int> rows;
        QList<const Scene*> cues;
        QString cueName;
        bool cueNameTyped = false;
        QLineEdit* typing = nullptr;
        int topRow = -1;
    };

    // Builds the page anew from the memory, with new start values.
    void Show();
    // The same, the operator's place kept where the memory still allows:
    // after a double UNDO (the field typed in keeps the focus), and when
    // the page shows again after Help, the undo history or a box.
    void ShowKeepingPlace(bool keepTyping);
    T_Place TakePlace() const;
    void RestorePlace(const T_Place& place, bool keepTyping);
    void UpdateChaseView();
    // The enabled states and fields that follow the selection.
    void UpdateCueControls();
    // The cue edits since the last commit as one undo step.
    void CommitCueChanges();
    bool CueEditsDiffer(const Memory* memory) const;
    void CommitChaseSettings(Memory* memory);

    QList<int> SelectedRows() const;
    void AppendRow(const Scene* cue);
    void ShowTime(E_CueTime time);
    void StepTime(E_CueTime time, bool up);
    void MoveRows(int delta);
    void ToggleFilter(int category, const QAbstractButton* button);
    void ChooseDirection(int direction, QAbstractButton* button);
    QLineEdit* TimeField(E_CueTime time) const;

    Ui_MemEditDlg* ui;
    bool mChanged = false;
    WORD mStartBpm = 0;
    BYTE mStartXfade = 0;
    QList<DWORD> mStartFadeIn;
    QList<DWORD> mStartFadeOut;
    QList<DWORD> mStartLinkTime;
    QList<QString> mStartName;
    // The memory's name as the last build put it in its field, or as
    // leaving the page stored it.
    QString mShownName;
    QMetaObject::Connection mSceneChange;
};
