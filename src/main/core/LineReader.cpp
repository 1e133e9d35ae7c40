/*
 * Reads a device through one 64 KiB buffer and hands it out as bounded lines, as blocks or as a
 * whole file. Next and NextBlock share the buffer and its position, and Fill refills it once it is
 * used up. Both return false at the end and on a read error alike, so callers tell the two apart
 * by Failed(); an error is final for the reader.
 */
#include "LineReader.h"

#include "Failure.h"
#include "SafePath.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QMutex>

#include <cstring>

namespace
{
const int cBlock = 64 * 1024;

struct T_InjectedError
{
    QMutex mutex;
    QString suffix;
    qint64 failAfter = -1;
    int spare = 0;
};

T_InjectedError& Injected()
{
    static T_InjectedError sInjected;
    return sInjected;
}

// The byte count this reader of device fails after, -1 for none.
qint64 InjectedFailure(QIODevice& device)
{
    T_InjectedError& injected = Injected();
    QMutexLocker locker(&injected.mutex);
    const auto* file = qobject_cast<QFileDevice*>(&device);
    if (injected.suffix.isEmpty() || !file)
        return -1;
    // A file opened from its descriptor (SafePath) has no name of its own.
    const QString name = file->fileName().isEmpty()
                             ? QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(file->handle())).symLinkTarget()
                             : file->fileName();
    if (!name.endsWith(injected.suffix))
        return -1;
    // The first matching readers pass untouched: with spare at 2 the third one fails, and so does
    // each later one until the setting changes.
    if (injected.spare > 0) {
        --injected.spare;
        return -1;
    }
    return injected.failAfter;
}
} // namespace

void LineReader::InjectReadErrorForTest(const QString& fileSuffix, qint64 failAfter, int spare)
{
    T_InjectedError& injected = Injected();
    QMutexLocker locker(&injected.mutex);
    injected.suffix = fileSuffix;
    injected.failAfter = failAfter;
    injected.spare = spare;
}

LineReader::LineReader(QIODevice& device, int maxBytes)
    : mDevice(device)
    , mMaxBytes(maxBytes)
    , mBlock(cBlock, Qt::Uninitialized)
    , mFailAfter(InjectedFailure(device))
{
}

bool LineReader::Fill()
{
    const bool injected = mFailAfter >= 0 && mRead >= mFailAfter;
    // The read stops at the failure point: with mFailAfter at 100000, full reads bring 65536 and
    // 34464 bytes, and the next call fails.
    const qint64 want = mFailAfter >= 0 ? qMin<qint64>(mBlock.size(), mFailAfter - mRead) : mBlock.size();
    // A device read returns what came before a failing read of the medium
    // without a word; the failure shows in the next read, so the end is
    // only where a read gives nothing.
    const qint64 read = injected ? -1 : mDevice.read(mBlock.data(), want);
    if (read < 0) {
        mFailed = true;
        mError = injected                          ? QStringLiteral("injected read error")
                 : mDevice.errorString().isEmpty() ? QStringLiteral("read failed")
                                                   : mDevice.errorString();
        return false;
    }
    mRead += read;
    mAt = 0;
    mEnd = int(read);
    return read > 0;
}

bool LineReader::NextBlock(QByteArray* block)
{
    block->clear();
    if (mFailed)
        return false;
    if (mAt >= mEnd && !Fill())
        return false;
    block->append(mBlock.constData() + mAt, mEnd - mAt);
    mAt = mEnd;
    return true;
}

bool LineReader::ReadWhole(const QString& path, QByteArray* data, QString* why)
{
    data->clear();
    QFile file;
    QString refused;
    if (!SafePath::OpenForReading(file, path, &refused))
        return Fail(why, refused);
    // Only a hint, capped at 1 GiB so that it fits an int; the loop reads to the end whatever size
    // was reported.
    data->reserve(int(qMin<qint64>(file.size(), 1 << 30)));
    LineReader reader(file, cBlock);
    QByteArray block;
    while (reader.NextBlock(&block))
        data->append(block);
    if (reader.Failed()) {
        data->clear();
        return Fail(why, QStringLiteral("read error in ") + path + QStringLiteral(": ") + reader.Error());
    }
    return true;
}

bool LineReader::Next(QByteArray* line, bool* cut)
{
    line->clear();
    if (mFailed)
        return false;
    bool longer = false;
    bool any = false;
    while (true) {
        if (mAt >= mEnd) {
            if (!Fill()) {
                if (mFailed) {
                    // A line broken off by a read error is dropped, not handed out as if it were
                    // whole.
                    line->clear();
                    return false;
                }
                break;
            }
        }
        any = true;
        const char* start = mBlock.constData() + mAt;
        const auto* end = static_cast<const char*>(std::memchr(start, '\n', size_t(mEnd - mAt)));
        const int piece = end ? int(end - start) : mEnd - mAt;
        // Beyond the bound a line is read past, never kept.
        const int room = mMaxBytes - line->size();
        // Filling the bound exactly is no cut: a newline at the start of the next block then gives
        // piece 0 against room 0.
        if (piece > room)
            longer = true;
        line->append(start, qMin(piece, qMax(room, 0)));
        mAt += piece;
        if (end) {
            ++mAt;
            break;
        }
    }
    // Text after the last newline still counts as a line, but a file ending in a newline gives no
    // extra empty one.
    if (!any)
        return false;
    ++mLines;
    // In a cut line a final '\r' is text from its middle, not part of the line end, so it stays.
    if (!longer && line->endsWith('\r'))
        line->chop(1);
    if (cut)
        *cut = longer;
    return true;
}
