#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>

// What a component writes its groups of the show file through: the part of
// QSettings' writing interface the components use, under QSettings' own names
// and rules (a group opened by beginGroup prefixes every key until its
// endGroup; a later value of a key replaces the earlier one; remove takes a
// key with everything under it). The show file itself is written by
// ShowFileWriter in one pass; SettingsShowWriter hands the same calls to a
// QSettings, for files that stay QSettings' own.
class ShowWriter
{
public:
    virtual ~ShowWriter() = default;
    virtual void beginGroup(const QString& prefix) = 0;
    virtual void endGroup() = 0;
    virtual void setValue(const QString& key, const QVariant& value) = 0;
    virtual void remove(const QString& key) = 0;
};

class SettingsShowWriter : public ShowWriter
{
public:
    explicit SettingsShowWriter(QSettings& settings)
        : mSettings(settings)
    {
    }
    void beginGroup(const QString& prefix) override { mSettings.beginGroup(prefix); }
    void endGroup() override { mSettings.endGroup(); }
    void setValue(const QString& key, const QVariant& value) override { mSettings.setValue(key, value); }
    void remove(const QString& key) override { mSettings.remove(key); }

private:
    QSettings& mSettings;
};
