/*
 * Builds trigger records in one expression and moves the engine's triggers to and from show files
 * in the temporary folder. Fields that are not passed keep the defaults of T_Trigger.
 */
#pragma once

#include "TriggerRecord.h"
#include "Triggers.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QString>

// Records and show files for the trigger tests.
namespace TriggerTestUtil
{
inline T_Trigger Record(const QString& name, int type, int action, const QString& message = QString(),
                        WORD port = 0)
{
    T_Trigger t;
    t.Name = name;
    t.Type = type;
    t.Action = action;
    t.Message = message;
    t.Port = port;
    return t;
}

// The message stays empty and the port 0, as a contact needs neither.
inline T_Trigger Contact(const QString& name, int action, int contact, int mode, bool invert = false)
{
    T_Trigger t = Record(name, eTriggerContact, action);
    t.Contact = contact;
    t.GpiMode = mode;
    t.Invert = invert;
    return t;
}

// A show file in the sandbox's temporary folder holding text.
inline QString WriteShow(const QString& name, const QString& text)
{
    const QString path = QDir::tempPath() + QLatin1Char('/') + name;
    QFile file(path);
    // An empty path tells the caller that the file could not be opened.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    file.write(text.toUtf8());
    return path;
}

// Uses one fixed file name; each call overwrites the last text.
inline void LoadShowText(const QString& text)
{
    const QString path = WriteShow(QStringLiteral("triggers-load.kvt"), text);
    QSettings show(path, QSettings::IniFormat);
    Triggers::GetInstance()->Load(show);
}

// Saves the triggers into a fresh file and returns its path.
inline QString SaveShow(const QString& name = QStringLiteral("triggers-save.kvt"))
{
    const QString path = QDir::tempPath() + QLatin1Char('/') + name;
    // QSettings would otherwise keep old keys from an earlier save.
    QFile::remove(path);
    {
        QSettings show(path, QSettings::IniFormat);
        SettingsShowWriter writer(show);
        Triggers::GetInstance()->Save(writer);
        // Puts the keys on disk before the path is handed out.
        show.sync();
    }
    return path;
}
} // namespace TriggerTestUtil
