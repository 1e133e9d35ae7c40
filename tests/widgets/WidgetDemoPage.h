#pragma once

#include "VexaDlgBase.h"

class HtmlItemDelegate;
class OrvEncoder;
class OrvListWidget;
class OrvScrollText;
class OrvSlider;
class QListWidget;
class QPushButton;

// Not a page of the console: every touch widget on one page, for the widget
// tests and for a picture of the widgets under the console's style sheet.
// A horizontal and a vertical encoder strip and a disabled one, a touch
// slider, a 200-row touch list, a marquee label with a long show name and a
// list of HTML rows, above the usual bottom bar.
class WidgetDemoPage : public VexaDlgBase
{
    Q_OBJECT

public:
    explicit WidgetDemoPage(QWidget* parent);
    ~WidgetDemoPage() override;

    OrvEncoder* HorizontalStrip() const { return mHorizontal; }
    OrvEncoder* VerticalStrip() const { return mVertical; }
    OrvEncoder* DisabledStrip() const { return mDisabled; }
    OrvSlider* Slider() const { return mSlider; }
    OrvListWidget* List() const { return mList; }
    OrvScrollText* Marquee() const { return mMarquee; }
    OrvListWidget* HtmlList() const { return mHtmlList; }

public slots:
    void reject() override {}

private:
    OrvEncoder* mHorizontal;
    OrvEncoder* mVertical;
    OrvEncoder* mDisabled;
    OrvSlider* mSlider;
    OrvListWidget* mList;
    OrvScrollText* mMarquee;
    OrvListWidget* mHtmlList;
    HtmlItemDelegate* mDelegate;
};
