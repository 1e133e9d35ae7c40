#include "LineReader.h"

#include <QIODevice>

#include <cstring>

namespace
{
const int cBlock = 64 * 1024;
} // namespace

LineReader::LineReader(QIODevice& device, int maxBytes)
    : mDevice(device)
    , mMaxBytes(maxBytes)
    , mBlock(cBlock, Qt::Uninitialized)
{
}

bool LineReader::Next(QByteArray* line, bool* cut)
{
    line->clear();
    bool longer = false;
    bool any = false;
    while (true) {
        if (mAt >= mEnd) {
            const qint64 read = mDevice.read(mBlock.data(), mBlock.size());
            if (read <= 0)
                break;
            mAt = 0;
            mEnd = int(read);
        }
        any = true;
        const char* start = mBlock.constData() + mAt;
        const auto* end = static_cast<const char*>(std::memchr(start, '\n', size_t(mEnd - mAt)));
        const int piece = end ? int(end - start) : mEnd - mAt;
        // Beyond the bound a line is read past, never kept.
        const int room = mMaxBytes - line->size();
        if (piece > room)
            longer = true;
        line->append(start, qMin(piece, qMax(room, 0)));
        mAt += piece;
        if (end) {
            ++mAt;
            break;
        }
    }
    if (!any)
        return false;
    ++mLines;
    if (!longer && line->endsWith('\r'))
        line->chop(1);
    if (cut)
        *cut = longer;
    return true;
}
