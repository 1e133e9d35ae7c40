#pragma once

#include <QByteArray>

class QIODevice;

// Reads a text file a line at a time, keeping at most so many bytes of a
// line: the rest of a longer line is read past in blocks and never held, so
// a file of one line of megabytes costs no more memory than the bound. It
// reads the device in blocks of its own; nothing else may read the device
// meanwhile.
class LineReader
{
public:
    LineReader(QIODevice& device, int maxBytes);

    // The next line without its end ("\n", "\r\n") in *line; *cut tells
    // whether it was longer than the bound. False at the end of the device.
    bool Next(QByteArray* line, bool* cut = nullptr);
    // Lines read so far.
    qint64 LineNumber() const { return mLines; }

private:
    QIODevice& mDevice;
    int mMaxBytes;
    // What was read of the device and not yet taken: mBlock[mAt..mEnd).
    QByteArray mBlock;
    int mAt = 0;
    int mEnd = 0;
    qint64 mLines = 0;
};
