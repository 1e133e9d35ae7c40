#pragma once

#include <QObject>
#include <QSettings>

// The playback memories and their pages. For now only the store's share of
// the show file, which is the live scene: memories, pages and playback join
// it with the playback subsystem.
class MemoryStore : public QObject
{
    Q_OBJECT

public:
    // A new show: the flash level back to full, the live scene to home.
    void Clear();
    // Run by the show before every load.
    void Init();

    // The show file's group "LiveScene".
    void Save(QSettings& show);
    void Load(QSettings& show);
};

extern MemoryStore gMemoryStore;
