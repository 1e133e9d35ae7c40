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
    // The next bytes of the device as they are, line ends included, in
    // *block (at most a block's worth); false at the end and when a read
    // failed, as Next. Lines and blocks are not to be mixed on one reader.
    bool NextBlock(QByteArray* block);

    // The whole file at path (a regular file, reached through no link) in
    // *data: false, and why, when it cannot be opened or a read of it
    // failed part-way. A file is never given as whole when only the part
    // before a failing read came.
    static bool ReadWhole(const QString& path, QByteArray* data, QString* why = nullptr);

    // Test seam, as a failing card does: readers of a file whose name ends
    // with fileSuffix, made from now on, fail their read after failAfter
    // bytes; the first spare such readers read to the end. An empty suffix
    // ends it.
    static void InjectReadErrorForTest(const QString& fileSuffix, qint64 failAfter, int spare = 0);

private:
    // Refills the block from the device: false at the end and on a failure.
    bool Fill();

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
