/*
 * Lays out the touch widgets at fixed pixel positions and fills them with sample content. The
 * widgets are children of the page and go with it, but two ties need undoing by hand: the strips
 * attached to gFlickCharm and the delegate lent to the HTML list. The constructor makes these ties
 * and the destructor releases them while the widgets still exist.
 */
#include "WidgetDemoPage.h"

#include "FlickCharm.h"
#include "HtmlItemDelegate.h"
#include "OrvEncoder.h"
#include "OrvListWidget.h"
#include "OrvScrollText.h"
#include "OrvSlider.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace
{
// The parent owns the label, so callers may ignore the returned pointer.
QLabel* Caption(const QString& text, const QRect& at, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(at);
    return label;
}
} // namespace

WidgetDemoPage::WidgetDemoPage(QWidget* parent)
    : VexaDlgBase(eHomePage, parent)
    , mHorizontal(new OrvEncoder(this))
    , mVertical(new OrvEncoder(this))
    , mDisabled(new OrvEncoder(this))
    , mSlider(new OrvSlider(this))
    , mList(new OrvListWidget(this))
    , mMarquee(new OrvScrollText(this))
    , mHtmlList(new OrvListWidget(this))
    , mDelegate(new HtmlItemDelegate)
{
    setObjectName(QStringLiteral("WidgetDemoPage"));

    // The object names let a script step find a widget: "t:lstRows:3" touches row index 3, which
    // reads "Cue 4" because the texts count from 1.
    mList->setObjectName(QStringLiteral("lstRows"));
    mList->setGeometry(10, 10, 220, 405);
    for (int row = 1; row <= 200; ++row)
        mList->addItem(QStringLiteral("Cue %1").arg(row));
    mList->SelectRow(2);

    mHtmlList->setObjectName(QStringLiteral("lstHtml"));
    mHtmlList->setGeometry(245, 10, 460, 136);
    mHtmlList->setItemDelegate(mDelegate);
    mHtmlList->addItems({QStringLiteral("<b>Wave</b> on channels 1-6"),
                         QStringLiteral("<span style='color:rgb(255,160,0)'>Rainbow</span> chase, 4 steps"),
                         QStringLiteral("Circle, plain row"), QStringLiteral("<i>Figure eight</i> at <b>75%</b>")});

    Caption(QStringLiteral("Show"), QRect(245, 156, 60, 24), this);
    mMarquee->setObjectName(QStringLiteral("lblShowFName"));
    // Only the place and width are chosen here; the label keeps the height it already has.
    mMarquee->setGeometry(310, 158, 395, mMarquee->height());
    mMarquee->setText(QStringLiteral("Midsummer Night Gala - second half, with the <b>encore</b> cues.kvt"));

    Caption(QStringLiteral("Fade"), QRect(245, 196, 60, 24), this);
    mSlider->setObjectName(QStringLiteral("sldFade"));
    mSlider->setGeometry(310, 188, 395, 40);
    mSlider->setRange(0, 100);
    mSlider->setValue(40);

    mHorizontal->setObjectName(QStringLiteral("encSpeed"));
    mHorizontal->setGeometry(245, 250, 460, 60);
    mHorizontal->setRange(0, 10000);
    gFlickCharm.Attach(mHorizontal);

    mDisabled->setObjectName(QStringLiteral("encXfade"));
    mDisabled->setGeometry(245, 335, 460, 60);
    // This strip is not attached to gFlickCharm, so the destructor has nothing to detach for it.
    mDisabled->setEnabled(false);

    mVertical->setObjectName(QStringLiteral("encSize"));
    mVertical->setOrientation(Qt::Vertical);
    mVertical->setGeometry(720, 10, 70, 405);
    gFlickCharm.Attach(mVertical);

    auto* bottom = new QFrame(this);
    bottom->setObjectName(QStringLiteral("frmBottom"));
    // The bar spans y 425 to 480, which leaves 10 pixels below the list and the vertical strip,
    // both ending at 10 + 405 = 415.
    bottom->setGeometry(0, 425, 800, 55);
    bottom->setFrameShape(QFrame::StyledPanel);
    bottom->setFrameShadow(QFrame::Raised);
    const QStringList texts = {QStringLiteral("Reset"), QStringLiteral("Help"), QStringLiteral("Close")};
    const int xs[] = {108, 341, 573};
    for (int i = 0; i < 3; ++i) {
        auto* button = new QPushButton(texts[i], bottom);
        // Positions are relative to the bar: the first button covers x 108 to 228 and, on the
        // page, y 433 to 473.
        button->setGeometry(xs[i], 8, 120, 40);
    }
    EnableTouch();
}

WidgetDemoPage::~WidgetDemoPage()
{
    // The child widgets are deleted only after this body, by the base class, so both pointers are
    // still valid here.
    gFlickCharm.Detach(mHorizontal);
    gFlickCharm.Detach(mVertical);
    // The delegate has no parent: it is the list's only while the list lives.
    mHtmlList->setItemDelegate(nullptr);
    delete mDelegate;
}
