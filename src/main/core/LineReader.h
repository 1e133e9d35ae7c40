#pragma once

#include <QByteArray>
#include <QString>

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
    // whether it was longer than the bound. False at the end of the device,
    // and when a read failed: a card error is no end of file, and the part
    // before it no whole file. A line the failed read cut off is not given.
    bool Next(QByteArray* line, bool* cut = nullptr);
    // A read of the device failed; Error() says why.
    bool Failed() const { return mFailed; }
    QString Error() const { return mError; }
    // Lines read so far.
    qint64 LineNumber() const { return mLines; }

    // Test seam, as a failing card does: readers of a file whose name ends
    // with fileSuffix, made from now on, fail their read after failAfter
    // bytes; the first spare such readers read to the end. An empty suffix
    // ends it.
    static void InjectReadErrorForTest(const QString& fileSuffix, qint64 failAfter, int spare = 0);

private:
    QIODevice& mDevice;
    int mMaxBytes;
    // What was read of the device and not yet taken: mBlock[mAt..mEnd).
    QByteArray mBlock;
    int mAt = 0;
    int mEnd = 0;
    qint64 mLines = 0;
    bool mFailed = false;
    QString mError;
    // Bytes this reader may read before the injected error; -1 for none.
    qint64 mFailAfter = -1;
    qint64 mRead = 0;
};
