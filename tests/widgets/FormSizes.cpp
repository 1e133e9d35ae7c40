/*
 * Reads Qt Designer forms at construction into a map of least widget sizes, and later compares a
 * live page with them. The constructor walks the folder and hands each file to Read, which follows
 * the XML as a stream and stores a finished form under its top widget's name. Shrunk looks the
 * page up by its object name, so page and form must carry the same name.
 */
#include "FormSizes.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
#include <QWidget>
#include <QXmlStreamReader>

namespace
{
// The number in the element the reader stands on.
int Number(QXmlStreamReader& xml)
{
    // Text that is no number counts as 0. The reader ends on this element's end tag, so ReadSize
    // can go on with the next sibling.
    return xml.readElementText().trimmed().toInt();
}

// The width and height of a <rect> or <size> element, the reader left at its
// end.
// What a finger uses: buttons, fields, lists, sliders, tabs. Containers and
// labels follow what they hold.
bool IsControl(const QWidget* widget)
{
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QAbstractItemView*>(widget) || qobject_cast<const QAbstractSlider*>(widget) ||
           qobject_cast<const QTabWidget*>(widget) || qobject_cast<const QCalendarWidget*>(widget);
}

QSize ReadSize(QXmlStreamReader& xml)
{
    // Starts as -1 x -1, so an element without width and height yields an invalid size. Other
    // children, such as x and y, are skipped whole to keep the reader at this level.
    QSize size;
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("width"))
            size.setWidth(Number(xml));
        else if (xml.name() == QLatin1String("height"))
            size.setHeight(Number(xml));
        else
            xml.skipCurrentElement();
    }
    return size;
}
} // namespace

FormSizes::FormSizes(const QString& folder)
{
    QDirIterator files(folder, {QStringLiteral("*.ui")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        Read(files.next());
    if (mForms.isEmpty())
        mErrors << folder + QStringLiteral(": no forms");
}

void FormSizes::Read(const QString& file)
{
    QFile source(file);
    if (!source.open(QIODevice::ReadOnly)) {
        mErrors << file + QStringLiteral(": ") + source.errorString();
        return;
    }
    QXmlStreamReader xml(&source);
    QString form;
    QMap<QString, QSize> sizes;
    // The open elements, and for each open <widget> its name.
    QStringList elements;
    QStringList widgets;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            // Each end tag met here pairs with a name pushed below, since the geometry and
            // minimumSize branch consumes its own end tag and pushes nothing.
            if (elements.takeLast() == QLatin1String("widget"))
                widgets.removeLast();
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QString element = xml.name().toString();
        // Only a property directly under a widget counts; one under a layout or spacer must not
        // change the size of the widget around it.
        if (element == QLatin1String("property") && elements.value(elements.size() - 1) == QLatin1String("widget") &&
            !widgets.isEmpty()) {
            const QString property = xml.attributes().value(QLatin1String("name")).toString();
            if (property == QLatin1String("geometry") || property == QLatin1String("minimumSize")) {
                QSize given;
                if (xml.readNextStartElement())
                    given = ReadSize(xml);
                xml.skipCurrentElement(); // the rest of the property
                QSize& least = sizes[widgets.last()];
                // Width and height grow separately: geometry 100x30 with minimumSize 80x40 gives
                // 100x40. The first value replaces the invalid size that the map lookup created.
                least = least.isValid() ? least.expandedTo(given) : given;
                continue;
            }
        }
        if (element == QLatin1String("widget")) {
            const QString name = xml.attributes().value(QLatin1String("name")).toString();
            if (form.isEmpty())
                form = name;
            widgets << name;
        }
        elements << element;
    }
    if (xml.hasError()) {
        mErrors << file + QStringLiteral(": ") + xml.errorString();
        return;
    }
    if (!form.isEmpty())
        mForms.insert(form, sizes);
}

QSize FormSizes::Given(const QString& form, const QString& widget) const
{
    return mForms.value(form).value(widget);
}

QStringList FormSizes::Shrunk(const QWidget* page) const
{
    QStringList faults;
    const auto form = mForms.constFind(page->objectName());
    if (form == mForms.constEnd())
        return faults;
    for (auto given = form->constBegin(); given != form->constEnd(); ++given) {
        if (given.key() == form.key())
            continue;
        const QWidget* widget = page->findChild<QWidget*>(given.key());
        // isVisible is also false below a hidden parent, such as a tab that is not in front, so
        // the page must be on screen for faults to be found.
        if (!widget || !widget->isVisible() || !IsControl(widget))
            continue;
        const QSize size = widget->size();
        // One side too small is enough: a button given 60x40 but shown 80x38 is a fault.
        if (size.width() < given->width() || size.height() < given->height()) {
            faults << QStringLiteral("%1 %2x%3, form %4x%5")
                          .arg(given.key())
                          .arg(size.width())
                          .arg(size.height())
                          .arg(given->width())
                          .arg(given->height());
        }
    }
    return faults;
}
