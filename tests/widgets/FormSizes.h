#pragma once

#include <QMap>
#include <QSize>
#include <QString>
#include <QStringList>

class QWidget;

// The sizes the pages' designer forms (the .ui files) give their widgets:
// a placed widget's geometry, a laid-out widget's least size. A page as the
// operator sees it must not show a control smaller than its form gives it:
// a style or a finger's minimum may make a control larger, never smaller.
class FormSizes
{
public:
    // Reads every form below folder (recursively), each by the name of its
    // top widget, which is the object name of the page built from it.
    explicit FormSizes(const QString& folder);

    // The forms read, and what could not be read ("<file>: <why>").
    int Forms() const { return mForms.size(); }
    QStringList Errors() const { return mErrors; }

    // The least size the form named form gives the widget of that name: its
    // geometry's size or its minimum size, the larger of each; an empty size
    // when the form gives it neither, or there is no such form or widget.
    QSize Given(const QString& form, const QString& widget) const;

    // Every visible control of the page (a button, field, list, slider, tab
    // widget or calendar with an object name in the page's form) that is
    // narrower or lower than the form gives it, one line
    // each: "<name> <width>x<height>, form <width>x<height>". A page built
    // without a form has none.
    QStringList Shrunk(const QWidget* page) const;

private:
    void Read(const QString& file);

    // form name -> widget name -> least size
    QMap<QString, QMap<QString, QSize>> mForms;
    QStringList mErrors;
};
