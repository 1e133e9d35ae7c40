#pragma once

#include "VexaDlgBase.h"

#include <QString>
#include <QStringList>

class QEventLoop;
class QLineEdit;
class QListWidget;

// The file page: lets the user choose a file to open or enter a name to
// save under, in a folder of this console. One instance, reachable through
// GetInstance once built; Open and Save wait in their own event loop until
// the user has chosen or cancelled, then the page goes back.
class FileDlg : public VexaDlgBase
{
    Q_OBJECT

public:
    explicit FileDlg(QWidget* parent = nullptr);
    ~FileDlg() override;

    static FileDlg* GetInstance();

    // Lets the user choose a file with extension ext ("kvt", "img") in dir:
    // 1 when a file was chosen, 0 when cancelled. A dir that does not exist
    // goes back at once and gives 1 with the path "error".
    int Open(const QString& dir, const QString& ext);
    // Lets the user enter or choose a show name in dir, pre-filled with the
    // base name of currentShowPath; results as for Open.
    int Save(const QString& dir, const QString& currentShowPath);
    // The chosen path, or "error" when nothing valid was chosen.
    QString GetSelectedPath() const { return mSelectedPath; }

    // What the page offers and what the user does on it.
    QStringList Files() const;
    QString EnteredName() const;
    bool IsWaiting() const { return mLoop != nullptr; }
    // Open mode: takes a listed file; a name that is not listed is ignored.
    void ChooseFile(const QString& name);
    // Save mode: the name typed so far, then OK. A name whose show file or
    // companions would not fit the file system is refused with a message,
    // and the page waits for another.
    void EnterName(const QString& name);
    void Accept();
    void Cancel();

    // Navigation took the page away while it waited: cancelled, and the
    // page does not go back a second time.
    void CancelWait() override;

signals:
    // The page is on screen and waits for the user.
    void WaitingForUser();

private:
    int Run();
    void Finish(int result, const QString& path);
    static bool IsValidShowName(const QString& name);

    QString mDir;
    QString mExt;
    bool mSaveMode = false;
    QString mSelectedPath = QStringLiteral("error");
    int mResult = 0;
    bool mTakenAway = false;
    QEventLoop* mLoop = nullptr;
    QListWidget* mList = nullptr;
    QLineEdit* mName = nullptr;
};
