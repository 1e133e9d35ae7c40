#include "FreeMemory.h"
#include "TestMain.h"

#include <QFile>

#include <cstdlib>
#include <cstring>
#include <vector>

// Freed memory that lies under memory still in use is given back to the
// system only when asked.
class FreeMemoryTest : public QObject
{
    Q_OBJECT

    // The process's resident anonymous memory, in KiB; -1 when unknown.
    static qint64 ResidentAnonKb()
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("RssAnon:"))
                return line.mid(8).trimmed().split(' ').value(0).toLongLong();
        }
        return -1;
    }

private slots:
    void freedMemoryUnderUsedMemoryGoesBack()
    {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        QSKIP("a sanitizer's allocator keeps freed memory for itself");
#endif
#if !defined(__GLIBC__)
        QSKIP("only the GNU C library holds on to freed memory this way");
#endif
        // 16 MiB in blocks small enough to come from the heap, each page
        // written, then one block above them that stays.
        const size_t cBlock = 16 * 1024;
        const int cBlocks = 1024;
        std::vector<char*> blocks;
        for (int i = 0; i < cBlocks; ++i) {
            blocks.push_back(static_cast<char*>(std::malloc(cBlock)));
            QVERIFY(blocks.back());
            std::memset(blocks.back(), 1, cBlock);
        }
        char* above = static_cast<char*>(std::malloc(cBlock));
        QVERIFY(above);
        std::memset(above, 1, cBlock);
        for (char* block : blocks)
            std::free(block);
        const qint64 held = ResidentAnonKb();
        QVERIFY(held > 0);

        QVERIFY(FreeMemory::ReturnToSystem());
        const qint64 after = ResidentAnonKb();
        std::free(above);
        // Most of the 16 MiB, whatever else the process did meanwhile.
        QVERIFY2(held - after > 8 * 1024, qPrintable(QStringLiteral("%1 KiB before, %2 after").arg(held).arg(after)));
    }
};

TESSRA_TEST_MAIN(FreeMemoryTest)
#include "tst_freememory.moc"
