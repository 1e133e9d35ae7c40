#pragma once

#include "ShowWriter.h"

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QHash>
#include <QString>
#include <QVector>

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
    // A key's line ("key=value\n") lies in mLines at offset; the end marker's
    // line is made when the file is written (offset -1).
    struct T_Entry
    {
        QString key;
        qint64 offset;
        int length;
    };
    struct T_Section
    {
        QString name;
        std::vector<T_Entry> entries;
    };

    T_Section& SectionNamed(const QString& name);
    // Removes the key of that full path and every key below it.
    void RemoveFull(const QString& full);
    void AppendValue(const QVariant& value);
    void AppendVariantBytes(const QVariant& value);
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
    QByteArray mLines;

    // Values QSettings streams (QDataStream) reuse one buffer.
    QByteArray mStreamed;
    QBuffer mStreamBuffer;
    QDataStream mStream;

    QString mEndGroup;
    QString mEndKey;
    bool mSettled = false;
    std::vector<int> mOrder;
    qint64 mProvisional = 0;
};
