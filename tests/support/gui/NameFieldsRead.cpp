/*
 * Finds a page's name fields by object name and checks how each draws its text. NameFieldFault
 * puts a long and a short trial name through ShownNameFault, which compares the text NameField
 * says it shows with the full text and with the room measured in the field's font.
 */
#include "NameFieldsRead.h"

#include "NameField.h"

#include <QLineEdit>

QList<QLineEdit*> NameFieldsOf(const QWidget* page)
{
    QList<QLineEdit*> fields;
    for (QLineEdit* edit : page->findChildren<QLineEdit*>()) {
        const QString name = edit->objectName();
        for (const char* ending : {"Name", "Vendor", "Model"}) {
            if (name.endsWith(QLatin1String(ending)))
                fields << edit;
        }
    }
    return fields;
}

QString ShownNameFault(QLineEdit* field)
{
    auto* nameField = qobject_cast<NameField*>(field);
    if (!nameField)
        return QStringLiteral("a plain text field, which shows a long name from where its caret was left");
    const QString text = field->text();
    const QString shown = nameField->ShownText();
    const int room = field->contentsRect().width();
    const QFontMetrics metrics = field->fontMetrics();
    // An uncut text passes only if it fits, so a long text that was never shortened is a fault
    // too.
    if (shown == text) {
        if (metrics.horizontalAdvance(text) > room)
            return QStringLiteral("'%1' shows whole, %2 px in %3").arg(text).arg(metrics.horizontalAdvance(text)).arg(room);
        return QString();
    }
    const QChar ellipsis(0x2026);
    // At least three letters must stand before the ellipsis, and they must open the text: for
    // "Gala Night", "Gal…" passes while "Ga…" and "Night…" fail.
    if (!shown.endsWith(ellipsis) || shown.size() < 4 || !text.startsWith(shown.chopped(1)))
        return QStringLiteral("'%1' shows as '%2', not its start").arg(text, shown);
    if (metrics.horizontalAdvance(shown) > room)
        return QStringLiteral("'%1' takes %2 px of %3").arg(shown).arg(metrics.horizontalAdvance(shown)).arg(room);
    return QString();
}

QString NameFieldFault(QLineEdit* field)
{
    const QString before = field->text();
    QString name;
    const QStringList words = {QStringLiteral("Gala"), QStringLiteral("Night"), QStringLiteral("at"),
                               QStringLiteral("the"), QStringLiteral("Old"), QStringLiteral("Town"),
                               QStringLiteral("Hall,"), QStringLiteral("second"), QStringLiteral("house")};
    // Words repeat from the first after the ninth until the name is twice the field's width, so it
    // overflows whatever the font.
    for (int n = 0; field->fontMetrics().horizontalAdvance(name) < 2 * field->width(); ++n)
        name += (name.isEmpty() ? QString() : QStringLiteral(" ")) + words.at(n % words.size());
    field->setText(name.left(field->maxLength()));
    QString fault = ShownNameFault(field);
    if (fault.isEmpty()) {
        // The short name is tried only once the long one passed, so the first fault found is the
        // one reported.
        field->setText(QStringLiteral("Gala"));
        fault = ShownNameFault(field);
    }
    field->setText(before);
    return fault;
}
