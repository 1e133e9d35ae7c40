/*
 * Installs one style and its style sheet for the whole application and redraws disabled icons
 * pixel by pixel; the other icon modes and null pixmaps go to the base style.
 */
#include "ConsoleStyle.h"

#include "TextUtils.h"

#include <QApplication>
#include <QImage>

ConsoleStyle::ConsoleStyle() = default;

void ConsoleStyle::Apply(QApplication* app)
{
    // The application takes ownership of the style.
    QApplication::setStyle(new ConsoleStyle);
    app->setStyleSheet(ReadTextFile(QStringLiteral(":/stylesheet")));
}

QPixmap ConsoleStyle::generatedIconPixmap(QIcon::Mode mode, const QPixmap& pixmap, const QStyleOption* option) const
{
    if (mode != QIcon::Disabled || pixmap.isNull())
        return QProxyStyle::generatedIconPixmap(mode, pixmap, option);
    // Grey from the icon's own brightness, then faint: the platform's own
    // disabled icon keeps white icons white on a dark background.
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grey = qGray(line[x]);
            // An opaque pixel's alpha of 255 becomes 102, and a fully transparent pixel stays at
            // 0.
            line[x] = qRgba(grey, grey, grey, qRound(qAlpha(line[x]) * cDisabledOpacity));
        }
    }
    QPixmap disabled = QPixmap::fromImage(image);
    disabled.setDevicePixelRatio(pixmap.devicePixelRatio());
    return disabled;
}
