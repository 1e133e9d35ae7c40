#pragma once

#include "ShowWriter.h"

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QHash>
#include <QPointF>
#include <QString>
#include <QVector>

#include <memory>
#include <vector>

class QIODevice;

// Writes a show file in one pass: the file QSettings' INI format would write
// for the same calls, byte for byte (the general keys first as "[General]",
// then the groups in QSettings' order of their names, the keys of each in
// the order of theirs, keys and values escaped as QSettings escapes them,
// without a text codec), and the end marker's value computed from the bytes
// before it is written rather than by writing the file again.
//
// Each value is turned into its line as it is set; WriteTo orders the lines
// and streams them out. Older consoles and the show loader read the file
// with QSettings, and the import check compares the end marker with the
// file's length: what they can tell apart must not change here.
class ShowFileWriter : public ShowWriter
{
public:
    ShowFileWriter();
    ~ShowFileWriter() override;

    void beginGroup(const QString& prefix) override;
    void endGroup() override;
    void setValue(const QString& key, const QVariant& value) override;
    void remove(const QString& key) override;

    // The key (of group) whose value WriteTo makes the file's exact length in
    // bytes, its own digits included.
    void SetEndMarker(const QString& group, const QString& key);
    // The length of the file WriteTo writes.
    qint64 Size();
    // Writes the whole file to device, from its current position; false
    // when the device took less than all of it.
    bool WriteTo(QIODevice& device, QString* why = nullptr);

    // The end marker's value for a file that is provisionalLength bytes long
    // while the value reads "0": the final value's digits replace the "0",
    // and may themselves make the file a digit longer (999 -> 1000).
    static qint64 EndMarkerSize(qint64 provisionalLength);

private:
    // A key's line ("key=value\n") lies at line in one of mBlocks; the end
    // marker's line is made when the file is written (line null). The key
    // is the line's first keyLength bytes when it is written as it is
    // (letters, digits, '_', '-', '.': nearly every key), else -keyLength
    // UTF-16 units at key. Nothing in an entry owns memory: a head show sets
    // over a million of them.
    struct T_Entry
    {
        const char* line;
        const char* key;
        int length;
        int keyLength;
    };
    struct T_Section
    {
        QString name;
        std::vector<T_Entry> entries;
    };

    T_Section& SectionNamed(const QString& name);
    // Removes the key of that full path and every key below it.
    void RemoveFull(const QString& full);
    // The key of entry as a text, for the rare removal.
    static QString KeyOf(const T_Entry& entry);
    static int Compare(const T_Entry& a, const T_Entry& b);
    // Room for `most` more bytes at mAt, the line begun at mLineStart kept
    // in one piece before them.
    void Room(qint64 most);
    void AppendRaw(const char* bytes, int length);
    // A key's UTF-16 units, kept with the lines; returns where.
    const char* KeepWide(const QString& key);
    void AppendValue(const QVariant& value);
    void AppendVariantBytes(const QVariant& value);
    // A value as QSettings streams it (QDataStream).
    void AppendStreamed(const QVariant& value);
    void AppendEscapedText(const char* before, const QString& text, const char* after);
    void AppendEscapedLatin1(const char* before, const char* text, int length, const char* after);
    // Orders every section's keys, the last value of a key winning, and the
    // sections; places the end marker. Once, before the file is written.
    void Settle();
    QByteArray EndMarkerLine(qint64 size) const;

    QString mPrefix;
    QVector<int> mGroupLengths;
    // The section and key prefix of the current group (a group of one level,
    // the usual case: the section is the group, the key goes as it is).
    int mGroupSection = -1;
    bool mOneLevelGroup = true;

    std::vector<T_Section> mSections;
    QHash<QString, int> mSectionIndex;
    // The lines, written through a pointer: a head show sets tens of
    // millions of characters. Blocks never move once made.
    std::vector<std::unique_ptr<char[]>> mBlocks;
    char* mLineStart = nullptr;
    char* mAt = nullptr;
    char* mBlockEnd = nullptr;

    // Values QSettings streams (QDataStream) reuse one buffer.
    QByteArray mStreamed;
    QBuffer mStreamBuffer;
    QDataStream mStream;
    // The last position written and its text.
    QPointF mPoint;
    QByteArray mPointText;

    QString mEndGroup;
    QString mEndKey;
    bool mSettled = false;
    std::vector<int> mOrder;
    qint64 mProvisional = 0;
};
