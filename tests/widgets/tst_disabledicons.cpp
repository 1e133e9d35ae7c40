#include "ConsoleStyle.h"
#include "GuiTestFrame.h"
#include "TestMain.h"
#include "TouchTargetCheck.h"

#include <QPushButton>

namespace
{
// The brightest luminance in the middle of a picture of the button, where
// its icon is.
int BrightestIconPixel(QPushButton* button)
{
    const QImage image = button->grab().toImage();
    const QRect icon(QPoint(0, 0), button->iconSize());
    int brightest = 0;
    const QRect area = icon.translated(button->rect().center() - icon.center());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            brightest = qMax(brightest, qGray(image.pixel(x, y)));
    }
    return brightest;
}
} // namespace

// Every icon button, disabled, shows its icon grey and faint on the console's
// dark pages, whatever colour the icon has, unless the icon brings its own
// disabled picture.
class DisabledIconsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        InitGuiResources();
        ConsoleStyle::Apply(qApp);
    }

    void disabledIconIsFaint_data()
    {
        QTest::addColumn<QString>("icon");
        // White line icons of the memory editor and the clear page, a
        // coloured one, and one with a disabled picture of its own.
        for (const char* name : {":/images/jump", ":/images/move-up", ":/images/move-down", ":/images/position",
                                 ":/images/colour_pick", ":/images/trash", ":/images/plus"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void disabledIconIsFaint()
    {
        QFETCH(QString, icon);
        QIcon shown(icon);
        if (icon == QLatin1String(":/images/plus"))
            shown.addFile(QStringLiteral(":/images/plus-disabled"), QSize(), QIcon::Disabled);
        const QSize size(32, 32);
        const double normal =
            TouchTargetCheck::Contrast(shown.pixmap(size, QIcon::Normal), TouchTargetCheck::cPageBase);
        const double disabled =
            TouchTargetCheck::Contrast(shown.pixmap(size, QIcon::Disabled), TouchTargetCheck::cPageBase);
        QVERIFY2(normal > 10, qPrintable(QStringLiteral("contrast %1").arg(normal)));
        QVERIFY2(disabled <= normal * TouchTargetCheck::cMaxDisabledShare,
                 qPrintable(QStringLiteral("disabled %1, enabled %2").arg(disabled).arg(normal)));
    }

    // On screen: the memory editor's white Jump icon at full white while
    // enabled, no lighter than the disabled text once disabled.
    void disabledButtonShowsItDimmed()
    {
        QPushButton button;
        button.setIcon(QIcon(QStringLiteral(":/images/jump")));
        button.setIconSize(QSize(32, 32));
        button.setFixedSize(80, 40);
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        QVERIFY(BrightestIconPixel(&button) > 230);
        button.setEnabled(false);
        QVERIFY(BrightestIconPixel(&button) <= 130);
    }
};

TESSRA_TEST_MAIN(DisabledIconsTest)
#include "tst_disabledicons.moc"
