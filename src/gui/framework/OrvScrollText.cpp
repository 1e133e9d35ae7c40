#include "OrvScrollText.h"

#include "OneShotTimer.h"

#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

OrvScrollText::OrvScrollText(QWidget* parent)
    : QLabel(parent, Qt::WindowFlags())
    , mTimer(new OneShotTimer(cStepMs, this))
{
    // Names from files and peers: markup shows as the characters it is.
    setTextFormat(Qt::PlainText);
    mRendered.setTextFormat(Qt::PlainText);
    setFixedHeight(fontMetrics().height());
    mLeftMargin = height() / 3;
    connect(mTimer, &OneShotTimer::Timeout, this, &OrvScrollText::OnTimeout);
    setSeparator(QStringLiteral("   ---   "));
}

void OrvScrollText::SetTimer(OneShotTimer* timer)
{
    OneShotTimer::Replace(mTimer, timer, this, &OrvScrollText::OnTimeout);
}

QString OrvScrollText::text() const
{
    return mText;
}

void OrvScrollText::setText(const QString& text)
{
    QLabel::setText(text);
    mText = text;
    UpdateText();
    update();
}

QString OrvScrollText::separator() const
{
    return mSeparator;
}

void OrvScrollText::setSeparator(const QString& separator)
{
    mSeparator = separator;
    UpdateText();
    update();
}

bool OrvScrollText::TooWide() const
{
    return mSingleWidth > width() - mLeftMargin;
}

void OrvScrollText::UpdateText()
{
    mTimer->Stop();
    const QFontMetrics metrics(font());
    mSingleWidth = metrics.horizontalAdvance(mText);
    mScrolling = TooWide();
    if (mScrolling) {
        mScrollPos = -cPausePx;
        mRendered.setText(mText + mSeparator);
        mTimer->Start();
    } else {
        mRendered.setText(mText);
    }
    mRendered.prepare(QTransform(), font());
    mCycleSize = QSize(metrics.horizontalAdvance(mRendered.text()), metrics.height());
}

void OrvScrollText::OnTimeout()
{
    // The remainder keeps the sign: the pause climbs to 0, the run wraps
    // to 0 without pausing again.
    if (mCycleSize.width() > 0)
        mScrollPos = (mScrollPos + cStepPx) % mCycleSize.width();
    // One step at a time: the timer runs again only while scrolling.
    if (mScrolling)
        mTimer->Start();
    update();
}

void OrvScrollText::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    // A font set later (a page's own, a style sheet's) gets a line of its
    // height, as the one of the constructor.
    if (event->type() == QEvent::FontChange) {
        setFixedHeight(fontMetrics().height());
        mLeftMargin = height() / 3;
        UpdateText();
        update();
    }
}

void OrvScrollText::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    const QSize size = event->size();
    mBuffer = QImage(size, QImage::Format_ARGB32_Premultiplied);
    mFadeMask = QImage(size, QImage::Format_ARGB32_Premultiplied);
    mFadeMask.fill(qRgba(0, 0, 0, 255));
    if (size.width() > cPausePx) {
        for (int y = 0; y < size.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(mFadeMask.scanLine(y));
            for (int i = 0; i < cFadeWidth; ++i) {
                const int alpha = 16 * (i + 1);
                line[i] = qRgba(0, 0, 0, alpha);
                line[size.width() - 1 - i] = qRgba(0, 0, 0, alpha);
            }
        }
    }
    if (mScrolling != TooWide())
        UpdateText();
}

void OrvScrollText::paintEvent(QPaintEvent* event)
{
    if (!mScrolling || mBuffer.isNull()) {
        QLabel::paintEvent(event);
        return;
    }
    mBuffer.fill(Qt::transparent);
    {
        QPainter painter(&mBuffer);
        painter.setPen(palette().color(foregroundRole()));
        painter.setFont(font());
        // The whole line, descenders included, inside the label.
        const int y = (height() - mCycleSize.height()) / 2;
        for (int x = mLeftMargin - std::max(mScrollPos, 0); x <= width() - 1 && mCycleSize.width() > 0;
             x += mCycleSize.width())
            painter.drawStaticText(x + 2, y, mRendered);

        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.setClipRect(width() - cFadeWidth, 0, cFadeWidth, height());
        painter.drawImage(0, 0, mFadeMask);
        painter.setClipRect(0, 0, cFadeWidth, height());
        // No fade on the left while the text waits; it fades in over the
        // pause's last four steps.
        const qreal opacity = mScrollPos < 0 ? (std::max(mScrollPos, -8) + 8) / 8.0 : 1.0;
        painter.setOpacity(opacity);
        painter.drawImage(0, 0, mFadeMask);
    }
    QPainter label(this);
    label.drawImage(0, 0, mBuffer);
}
