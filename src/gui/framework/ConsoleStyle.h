#pragma once

#include <QProxyStyle>

class QApplication;

// The console's look: the style sheet's colours and sizes over the platform
// style, and one disabled look for every icon. An icon without a picture of
// its own for the disabled state is drawn grey and faint, so that a white
// icon on the dark pages reads as "not now" from an arm's length, as the
// disabled text does. GUI thread.
class ConsoleStyle : public QProxyStyle
{
    Q_OBJECT

public:
    ConsoleStyle();

    // Installs the style and the style sheet ":/stylesheet" on the
    // application; every program with console pages calls it once, right
    // after building the application.
    static void Apply(QApplication* app);

    // What is left of an icon's opacity when it is disabled.
    static constexpr qreal cDisabledOpacity = 0.4;

    QPixmap generatedIconPixmap(QIcon::Mode mode, const QPixmap& pixmap, const QStyleOption* option) const override;
};
