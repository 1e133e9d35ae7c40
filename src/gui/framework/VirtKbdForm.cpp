/*
 * Builds the virtual keyboard's window from one constant table: a button for each entry, then
 * pointers to the special keys, then the translated labels. The table and the keys list share
 * their order, since setupUi appends in table order and retranslateUi takes each label by the same
 * index. setupUi therefore has to run first, and once per form, as a second run would append the
 * buttons again behind the old ones.
 */
#include "VirtKbdForm.h"

#include <QCoreApplication>
#include <QFont>
#include <QIcon>
#include <QPushButton>
#include <QWidget>

namespace
{
// Height of a key; only the width comes from the table.
constexpr int cKeySize = 40;

// An entry has either a label or an icon: retranslateUi leaves a null label alone and setupUi a
// null icon.
struct T_KeyPlace
{
    // Becomes the button's object name, by which setupUi finds the special keys again.
    const char* name;
    const char* label; // null for a key that shows an icon
    // Pixels from the window's top left corner.
    int x;
    int y;
    int width;
    const char* icon;
};

// The keys row by row; letters and digits on a 50 px pitch.
const T_KeyPlace cKeys[] = {
    {"btnMinus", "-", 5, 10, 40, nullptr},
    {"btn1", "1", 100, 10, 40, nullptr},
    {"btn2", "2", 150, 10, 40, nullptr},
    {"btn3", "3", 200, 10, 40, nullptr},
    {"btn4", "4", 250, 10, 40, nullptr},
    {"btn5", "5", 300, 10, 40, nullptr},
    {"btn6", "6", 350, 10, 40, nullptr},
    {"btn7", "7", 400, 10, 40, nullptr},
    {"btn8", "8", 450, 10, 40, nullptr},
    {"btn9", "9", 500, 10, 40, nullptr},
    {"btn0", "0", 550, 10, 40, nullptr},
    {"btnBackspace", "Backspace", 600, 10, 101, nullptr},

    {"btnStar", "*", 5, 60, 40, nullptr},
    {"btnQ", "q", 120, 60, 40, nullptr},
    {"btnW", "w", 170, 60, 40, nullptr},
    {"btnE", "e", 220, 60, 40, nullptr},
    {"btnR", "r", 270, 60, 40, nullptr},
    {"btnT", "t", 320, 60, 40, nullptr},
    {"btnY", "y", 370, 60, 40, nullptr},
    {"btnU", "u", 420, 60, 40, nullptr},
    {"btnI", "i", 470, 60, 40, nullptr},
    {"btnO", "o", 520, 60, 40, nullptr},
    {"btnP", "p", 570, 60, 40, nullptr},
    {"btnLeft", nullptr, 700, 60, 40, ":/images/arrow-left-black"},
    {"btnRight", nullptr, 750, 60, 40, ":/images/arrow-right-black"},

    {"btnQuestion", "?", 5, 110, 40, nullptr},
    {"btnCaps", "Caps", 53, 110, 71, nullptr},
    {"btnA", "a", 130, 110, 40, nullptr},
    {"btnS", "s", 180, 110, 40, nullptr},
    {"btnD", "d", 230, 110, 40, nullptr},
    {"btnF", "f", 280, 110, 40, nullptr},
    {"btnG", "g", 330, 110, 40, nullptr},
    {"btnH", "h", 380, 110, 40, nullptr},
    {"btnJ", "j", 430, 110, 40, nullptr},
    {"btnK", "k", 480, 110, 40, nullptr},
    {"btnL", "l", 530, 110, 40, nullptr},
    {"btnEnter", "Enter", 583, 110, 121, nullptr},

    {"btnShift", "Shift", 53, 160, 91, nullptr},
    {"btnZ", "z", 150, 160, 40, nullptr},
    {"btnX", "x", 200, 160, 40, nullptr},
    {"btnC", "c", 250, 160, 40, nullptr},
    {"btnV", "v", 300, 160, 40, nullptr},
    {"btnB", "b", 350, 160, 40, nullptr},
    {"btnN", "n", 400, 160, 40, nullptr},
    {"btnM", "m", 450, 160, 40, nullptr},
    {"btnDot", ".", 500, 160, 40, nullptr},
    {"btnSpace", "Space", 553, 160, 151, nullptr},
    {"btnHide", nullptr, 740, 160, 50, ":/images/keyboard-hide"},
};
} // namespace

void Ui_VirtKbd::setupUi(QWidget* keyboard)
{
    keyboard->setObjectName(QStringLiteral("VirtKbd"));
    // Holds the outermost keys: the bottom row ends at 160 + 40 = 200 and the hide key at 740 + 50
    // = 790.
    keyboard->resize(800, 209);
    QFont font;
    font.setPointSize(12);
    keyboard->setFont(font);
    // A white window of its own with dark labels, whatever the console's
    // look: the keyboard's sheet comes before the console's for its keys.
    // Shift and Caps light up while on.
    keyboard->setStyleSheet(QStringLiteral("* { background-color: rgb(255, 255, 255); color: black; }"
                                           "QPushButton { border: 1px solid rgb(150, 150, 150); border-radius: 4px; }"
                                           "QPushButton:pressed { background-color: rgb(205, 205, 205); }"
                                           "QPushButton:checked { background-color: rgb(230, 160, 40);"
                                           " border-color: rgb(180, 115, 15); }"));

    for (const T_KeyPlace& place : cKeys) {
        // The keyboard widget is the parent and deletes the keys; the list and the pointers only
        // refer to them.
        auto* key = new QPushButton(keyboard);
        key->setObjectName(QString::fromLatin1(place.name));
        key->setGeometry(place.x, place.y, place.width, cKeySize);
        // A tap must not take the focus from the field that is being typed into.
        key->setFocusPolicy(Qt::NoFocus);
        if (place.icon) {
            QFont iconFont;
            iconFont.setPointSize(10);
            key->setFont(iconFont);
            key->setIcon(QIcon(QString::fromLatin1(place.icon)));
            key->setIconSize(QSize(32, 32));
        }
        keys.append(key);
    }

    // findChild gives null for an unknown name, and some of the results are used right below, so a
    // name changed in the table must be changed here too.
    const auto find = [keyboard](const char* name) { return keyboard->findChild<QPushButton*>(QLatin1String(name)); };
    btnBackspace = find("btnBackspace");
    btnLeft = find("btnLeft");
    btnRight = find("btnRight");
    btnCaps = find("btnCaps");
    btnEnter = find("btnEnter");
    btnShift = find("btnShift");
    btnSpace = find("btnSpace");
    btnHide = find("btnHide");

    // Held down, the key goes on deleting.
    btnBackspace->setAutoRepeat(true);
    btnHide->setAutoRepeat(true);
    // Shift and Caps stay down after a tap, which is the state the sheet's checked rule colours.
    btnShift->setCheckable(true);
    btnCaps->setCheckable(true);

    // Comes last, because it labels the buttons that the loop has put in the list.
    retranslateUi(keyboard);
}

void Ui_VirtKbd::retranslateUi(QWidget* keyboard)
{
    keyboard->setWindowTitle(QCoreApplication::translate("VirtKbd", "Virtual Keyboard"));
    // Index i means the same key in both lists, so nothing may be inserted into or removed from
    // keys.
    for (int i = 0; i < keys.size(); ++i) {
        if (cKeys[i].label)
            keys.at(i)->setText(QCoreApplication::translate("VirtKbd", cKeys[i].label));
    }
}
