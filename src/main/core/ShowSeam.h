#pragma once

#include <QObject>
#include <QString>

#include <functional>

// What the pages ask of the loaded show without linking the top-level window
// (src/main/app): its name as the title shows it, its path, saving it as the
// default show, and word when another show has been loaded. The wiring
// (ConnectShowToPages in src/main/app/ServiceWiring.cpp) installs the window
// behind it at start-up, before the pages are built. Without a window the
// name and path are "" and the save fails. GUI thread only.
//
//     connect(ShowSeam::GetInstance(), &ShowSeam::ShowLoaded, this, &MyDlg::OnShowLoaded);
//     mTitle->setText(ShowSeam::DisplayName());
class ShowSeam : public QObject
{
    Q_OBJECT

public:
    struct T_Show
    {
        std::function<QString()> displayName;
        std::function<QString(bool)> showPath;
        std::function<bool(const QString&, QString*)> saveDefaultShow;
    };

    // Replaces the window behind the seam; an empty T_Show takes it away.
    static void Install(T_Show show);

    // The sender of ShowLoaded; lives as long as the program.
    static ShowSeam* GetInstance();

    // The show's name as the title shows it: the file name, the remote
    // show's name, "<new show>" for a show without one, "*" added while the
    // show is changed.
    static QString DisplayName();
    // The show's file: with its folder when full, "" for a show without a
    // name; a remote show's path starts with ":::".
    static QString ShowPath(bool full);
    // Saves the show as the default show; the show keeps its own name and
    // changed state. pin "" keeps the default-show PIN as it is; four digits
    // become the new PIN once the show is saved. Any other PIN saves nothing.
    // False, with the reason, when nothing or not all was done.
    static bool SaveDefaultShow(const QString& pin, QString* why = nullptr);

signals:
    // Another show is about to be loaded, or a new one started, in place of
    // the last: whatever belongs to the last is still there, not for long.
    void ShowLoading();
    // A show has been loaded, or a new one started, in place of the last;
    // also after a load that failed (the show is then a new one).
    void ShowLoaded();

private:
    ShowSeam() = default;
};
