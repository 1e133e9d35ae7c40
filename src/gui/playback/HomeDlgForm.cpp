/*
 * Builds the widget tree of an 800 by 480 page by hand. setupUi creates each widget at fixed
 * coordinates, parents it to the page or to one of three frames, and stores the pointers in the
 * form's fields; the parents own the widgets, so nothing here deletes one. Small templates and
 * functions hold what panels, hint lines, tool buttons and bottom buttons have in common. setupUi
 * has to run first, and once per form, because it appends to the lists; retranslateUi only sets
 * texts and shortcuts and can run again later.
 */
#include "HomeDlgForm.h"

#include "LiveWidget.h"
#include "MemoryWidget.h"
#include "OrvScrollText.h"
#include "RigFrame.h"

#include <QCoreApplication>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

namespace
{
// Same value as HomeDlg::cNumTiles but a separate constant, so a change to one does not reach the
// other.
const int cNumTiles = 48;
const int cToolY = 360;
const int cToolSize = 40;

// T needs a constructor taking the parent and QFrame's interface; returning T lets the rig frame
// keep its own type without a cast.
template <typename T = QFrame>
T* Panel(QWidget* parent, const char* name, const QRect& place)
{
    auto* frame = new T(parent);
    frame->setObjectName(QLatin1String(name));
    frame->setGeometry(place);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    return frame;
}

QLabel* HintLabel(QWidget* parent, const char* name, const QRect& place, int pointSize)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(place);
    QFont font;
    font.setPointSize(pointSize);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setEnabled(false);
    label->setFrameShape(QFrame::NoFrame);
    return label;
}

// NoFocus leaves the keyboard focus where it was when the button is pressed, and without
// autoDefault a dialog does not let Enter press it.
QPushButton* ToolButton(QWidget* parent, const char* name, int x, const char* icon, int iconSize)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(x, cToolY, cToolSize, cToolSize);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoDefault(false);
    button->setStyleSheet(QStringLiteral("background:rgb(87, 87, 87);"));
    button->setIcon(QIcon(QLatin1String(icon)));
    button->setIconSize(QSize(iconSize, iconSize));
    return button;
}

QPushButton* PageButton(QWidget* bar, const char* name, int x)
{
    auto* button = new QPushButton(bar);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(x, 15, 120, 40);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}
} // namespace

void Ui_HomeDlg::setupUi(QWidget* page)
{
    page->setObjectName(QStringLiteral("HomeDlg"));
    page->resize(800, 480);

    // The frame starts above and left of the page, which puts its top and left borders out of
    // sight; a child at y 10 therefore sits at page y 0.
    frmTop = Panel(page, "frmTop", QRect(-1, -10, 801, 52));
    lblPage = new QLabel(frmTop);
    lblPage->setObjectName(QStringLiteral("lblPage"));
    lblPage->setGeometry(10, 10, 330, 42); // the height of a bold 25 pt line
    lblPage->setTextFormat(Qt::RichText);
    lblPage->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblShowFName = new OrvScrollText(frmTop);
    lblShowFName->setObjectName(QStringLiteral("lblShowFName"));
    lblShowFName->setGeometry(350, 10, 441, 31);
    lblShowFName->setMinimumHeight(31);
    lblShowFName->setStyleSheet(QStringLiteral("background:none"));
    lblShowFName->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    frmRig = Panel<RigFrame>(page, "frmRig", QRect(0, 40, 800, 258));
    // The tiles get a parent and a name, live01 to live48, but no geometry here.
    for (int n = 0; n < cNumTiles; ++n) {
        auto* tile = new LiveWidget(frmRig);
        tile->setObjectName(QStringLiteral("live%1").arg(n + 1, 2, 10, QLatin1Char('0')));
        tiles.append(tile);
    }
    lblNoFixtures = new QLabel(frmRig);
    lblNoFixtures->setObjectName(QStringLiteral("lblNoFixtures"));
    lblNoFixtures->setGeometry(170, 100, 431, 51);
    lblNoFixtures->setStyleSheet(QStringLiteral("color:white; background:none; font-size:14px;"));
    lblNoFixtures->setAlignment(Qt::AlignCenter);

    // Slots are 80 px wide and adjoin: the tenth starts at 80 * 9 = 720 and ends at the page's
    // right edge, 800.
    for (int i = 0; i < MemoryWidget::cNumSlots; ++i) {
        auto* slot = new MemoryWidget(page);
        slot->setObjectName(QStringLiteral("play%1").arg(i + 1, 2, 10, QLatin1Char('0')));
        slot->setGeometry(80 * i, MemoryWidget::cTop, 80, MemoryWidget::cHeight);
        playbacks.append(slot);
    }

    lblInfo = HintLabel(page, "lblInfo", QRect(0, 305, 781, 31), 10);
    lblInfo->setTextFormat(Qt::RichText);
    // Above the playback slots, over which it is drawn.
    lblMemoryHint = HintLabel(page, "lblMemoryHint", QRect(0, 350, 800, 31), 12);
    lblMemoryHint->raise();

    // Qt stacks a new child above its older siblings, so these buttons (y 360 to 400) lie over the
    // raised hint (y 350 to 381) where the two overlap.
    btnRestore = ToolButton(page, "btnRestore", 290, ":/images/grid", 22);
    btnZoomIn = ToolButton(page, "btnZoomIn", 350, ":/images/zoom_in", 22);
    QFont bold = btnZoomIn->font();
    bold.setBold(true);
    btnZoomIn->setFont(bold);
    btnZoomOut = ToolButton(page, "btnZoomOut", 410, ":/images/zoom_out", 22);
    btnSave = ToolButton(page, "btnSave", 470, ":/images/tick", 20);
    btnDiscard = ToolButton(page, "btnDiscard", 530, ":/images/close", 20);
    for (QPushButton* button : {btnSave, btnDiscard}) {
        button->setCheckable(false);
        button->setFlat(false);
    }

    frmBottom = Panel(page, "frmBottom", QRect(0, 425, 800, 55));
    btnLiveSpeed = PageButton(frmBottom, "btnLiveSpeed", 108);
    btnApps = PageButton(frmBottom, "btnApps", 341);
    btnTools = PageButton(frmBottom, "btnTools", 573);

    retranslateUi(page);
}

void Ui_HomeDlg::retranslateUi(QWidget* page)
{
    page->setWindowTitle(QCoreApplication::translate("HomeDlg", "Home"));
    lblInfo->setText(QCoreApplication::translate(
        "HomeDlg", "Tap <img src=':/images/grid' height='18'> button to restore grid. Tap <img "
                   "src=':/images/tick' height='14' style='margin-bottom:-26px'> button to apply changes; Tap <img "
                   "src=':/images/close' height='18'> button to discard changes."));
    // The ampersand makes setText install an Alt shortcut, replacing the one before it. The plain
    // letter therefore has to be set after the text.
    btnLiveSpeed->setText(QCoreApplication::translate("HomeDlg", "&Live Speed"));
    btnLiveSpeed->setShortcut(QKeySequence(QCoreApplication::translate("HomeDlg", "L")));
    btnApps->setText(QCoreApplication::translate("HomeDlg", "&Apps"));
    btnApps->setShortcut(QKeySequence(QCoreApplication::translate("HomeDlg", "A")));
    btnTools->setText(QCoreApplication::translate("HomeDlg", "&Tools"));
    btnTools->setShortcut(QKeySequence(QCoreApplication::translate("HomeDlg", "T")));
}
