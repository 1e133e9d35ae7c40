#pragma once

class QWidget;

// The on-screen keyboard. Until the keyboard itself is built these are the
// operations the pages and the page manager call; with no keyboard there is
// nothing to show or hide.
class VirtKbd
{
public:
    static void Show(QWidget* field);
    static void Hide();
    static bool IsVisible();
};
