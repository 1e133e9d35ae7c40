#pragma once

#include "EntryRig.h"
#include "FileDlg.h"
#include "FormGeometry.h"
#include "GuiPages.h"
#include "GuiTestFrame.h"
#include "Paths.h"
#include "ShowSeam.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>

#include <functional>

// The program's pages in an 800x480 window under the console's style sheet,
// on the test's animation clock, with every message box answered by the
// test (by title; Cancel when none is queued) and written down. The file
// page runs as the window runs it: the page comes on screen, then one of its
// entry points waits for the operator, whose steps the test gives.
class FileBrowserScreen
{
public:
    EntryScreen Screen;
    QStringList Boxes;                  // "title|text" of every box
    QMap<QString, QList<int>> Answers;  // answers by title

    bool Start(QString* why)
    {
        InitGuiResources();
        if (!FormGeometry::UseConsoleStyleSheet(why))
            return false;
        RegisterGuiPages();
        gGuiNavigator.SetMessageResponder([this](int, const QString& title, const QString& text) {
            Boxes << title + QLatin1Char('|') + text;
            QList<int>& answers = Answers[title];
            return answers.isEmpty() ? int(eMsgCancel) : answers.takeFirst();
        });
        return Screen.Start();
    }

    void Stop()
    {
        gGuiNavigator.SetMessageResponder(nullptr);
        Screen.Stop();
        ShowSeam::Install({});
    }

    void Reset()
    {
        Boxes.clear();
        Answers.clear();
        WaitIdle();
        emit gGuiNavigator.GoHome();
        WaitIdle();
    }

    static FileDlg* Page() { return FileDlg::GetInstance(); }

    template <typename T>
    static T* Named(const char* name)
    {
        return Page()->findChild<T*>(QLatin1String(name));
    }
    static QPushButton* Button(const char* name) { return Named<QPushButton>(name); }
    static QListWidget* List() { return Named<QListWidget>("lstFiles"); }

    // The page on screen and its entry point run; steps runs once the page
    // waits for the operator (on screen, slide ended). Answers what the
    // entry point returned, the chosen path in *path.
    static int Run(std::function<int(FileDlg*)> entry, std::function<void(FileDlg*)> steps, QString* path = nullptr)
    {
        FileDlg* page = Page();
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(page, &FileDlg::WaitingForUser, page, [page, steps, connection] {
            QObject::disconnect(*connection);
            WaitIdle();
            steps(page);
            // A test that forgot to end the run must not hang.
            if (page->IsWaiting())
                page->Cancel();
        });
        gGuiNavigator.GotoPage(eFilePage);
        WaitIdle();
        const int result = entry(page);
        QObject::disconnect(*connection);
        WaitIdle();
        if (path)
            *path = page->GetSelectedPath();
        return result;
    }

    // The row of that text made current and tapped again: a folder is
    // entered, a file taken as the choice.
    static bool Enter(const QString& text)
    {
        const QList<QListWidgetItem*> found = List()->findItems(text, Qt::MatchExactly);
        if (found.isEmpty())
            return false;
        const int row = List()->row(found.first());
        List()->setCurrentRow(row);
        Page()->OnSelectionChange(row);
        Page()->OnItemPressed(found.first());
        return true;
    }

    // The row of that text tapped once: selected.
    static bool Select(const QString& text)
    {
        const QList<QListWidgetItem*> found = List()->findItems(text, Qt::MatchExactly);
        if (found.isEmpty())
            return false;
        List()->setCurrentItem(found.first());
        Page()->OnSelectionChange(List()->row(found.first()));
        return true;
    }
};

inline bool MakeFile(const QString& path, const QByteArray& data = "show")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// An empty folder, made afresh.
inline QString FreshFolder(const QString& path)
{
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}
