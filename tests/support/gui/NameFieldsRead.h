#pragma once

#include <QList>
#include <QString>

class QLineEdit;
class QWidget;

// The fields of a page that hold a name (of a memory, a cue, a trigger, an
// event, a show or a folder, the console on the network, a custom make or
// model), known by their object names.
QList<QLineEdit*> NameFieldsOf(const QWidget* page);

// A long name in the field while it is not being typed in: "" when it shows
// the name's start cut after a whole letter and ended by an ellipsis (or the
// whole name where the field's length limit keeps it short enough), else what
// is wrong. The field's text is put back.
QString NameFieldFault(QLineEdit* field);

// The same for the field's text as it stands: "" when a text wider than the
// field shows its start cut after a whole letter, and a text that fits shows
// whole.
QString ShownNameFault(QLineEdit* field);
