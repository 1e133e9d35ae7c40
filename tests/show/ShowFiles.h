#pragma once

#include "Scene.h"
#include "Show.h"
#include "UndoStack.h"

#include <QFile>
#include <QtTest>

// Show files and edits for the show tests.

// One edit of show content, as far as the show's changed state goes.
class Edit : public QUndoCommand
{
public:
    Edit() { setText(QStringLiteral("Edit")); }
};

inline void MakeChanged()
{
    gUndoStack.push(new Edit);
}

inline QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void WriteText(const QString& path, const QByteArray& text = QByteArray())
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// The memories of a show whose load reads them from two parts of its copy
// (over 512 KiB): memories 0-99 but skip, 6 cues each over channels 1-48,
// as the show file's text.
inline QString MemoriesOfTwoParts(int skip = -1)
{
    QString ini;
    for (int m = 0; m < 100; ++m) {
        if (m == skip)
            continue;
        ini += QStringLiteral("[Memory%1]\nName=Look %1\nIsChase=false\nNumScenes=6\n").arg(m);
        for (int c = 0; c < 6; ++c) {
            ini += QStringLiteral("[Memory%1-Cue%2]\nName=Cue\nFadeIn=0\n").arg(m).arg(c);
            for (int ch = 1; ch <= 48; ++ch)
                ini += QStringLiteral("Channel%1_Level=%2\n").arg(ch).arg(100 + (m * 977 + c * 131 + ch * 17) % 65400);
        }
    }
    return ini;
}

// Writes a show file as this build does, holding the given flash level;
// written (when given) gets the path written (".kvt" added where the save
// adds it).
inline void SaveShowWithFlash(const QString& path, int flash, QString* written = nullptr)
{
    Show writer{QString()};
    Scene::SetFlashLevel(WORD(flash));
    QString target = path;
    QVERIFY(writer.Save(target));
    if (written)
        *written = target;
}

// Writes a whole show file, as this build saves one, under any name (a
// previous version ".bak" included, which a save would not name so).
inline void WriteWholeShow(const QString& path, int flash)
{
    const QString aside = path + QStringLiteral(".whole.kvt");
    SaveShowWithFlash(aside, flash);
    QFile::remove(path);
    QVERIFY(QFile::rename(aside, path));
}
