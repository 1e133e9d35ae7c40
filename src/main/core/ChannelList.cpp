/*
 * Turns channel lists into text counted from 1 and back. Formatting is one pass: each channel
 * extends the run pending in the writer or flushes it and starts the next. Parsing splits at the
 * same ", " and spells the runs out again, keeping their order and duplicates.
 */
#include "ChannelList.h"

#include "WingCtrl.h"

#include <QStringList>

namespace
{
// Collects the items of FormatChannelList while collapsing runs.
class ChannelListWriter
{
public:
    void Add(int channel)
    {
        if (mPending == 0) {
            Start(channel);
        } else if (mPending == 1) {
            // The second entry settles the direction: +1 or -1 makes a pair, while a repeated
            // channel (step 0) or a gap writes the first alone.
            const int step = channel - mFirst;
            if (step == 1 || step == -1) {
                mDirection = step;
                mLast = channel;
                mPending = 2;
            } else {
                FlushPending();
                Start(channel);
            }
        } else if (channel - mLast == mDirection) {
            mLast = channel;
            ++mPending;
        } else {
            // A turn ends the run, and its last entry is not used again: channels 2, 3, 2 come out
            // as "3, 4, 3".
            FlushPending();
            Start(channel);
        }
    }

    QString Finish()
    {
        // The last run is still pending here and would otherwise be missing from the text.
        FlushPending();
        return mItems.join(QStringLiteral(", "));
    }

private:
    void Start(int channel)
    {
        mFirst = channel;
        mLast = channel;
        mPending = 1;
    }

    void FlushPending()
    {
        if (mPending >= 3) {
            mItems << QString::number(mFirst + 1) + QLatin1Char('-') + QString::number(mLast + 1);
        } else if (mPending == 2) {
            mItems << QString::number(mFirst + 1) << QString::number(mLast + 1);
        } else if (mPending == 1) {
            mItems << QString::number(mFirst + 1);
        }
        mPending = 0;
    }

    QStringList mItems;
    int mFirst = 0;
    int mLast = 0;
    int mDirection = 0;
    int mPending = 0;  // entries seen of the current pair or run
};
}

QString FormatChannelList(const QByteArray& channels)
{
    ChannelListWriter writer;
    for (const char channel : channels)
        writer.Add(static_cast<unsigned char>(channel));
    return writer.Finish();
}

QByteArray ParseChannelList(const QString& text)
{
    const int numChannels = NumLiveChannels();
    QByteArray channels;
    const QStringList items = text.split(QStringLiteral(", "));
    for (const QString& item : items) {
        const int dash = item.indexOf(QLatin1Char('-'));
        if (dash < 0) {
            // toInt gives 0 for text that is no number, an empty item included, so the lower bound
            // drops that too.
            const int n = item.toInt();
            if (n >= 1 && n <= numChannels)
                channels.append(static_cast<char>(n - 1));
            continue;
        }
        // Both ends must name existing channels; "0-3", "-5" and "1-3-5"
        // (whose second end does not parse) are dropped whole.
        bool okFirst = false;
        bool okLast = false;
        const int a = item.left(dash).toInt(&okFirst);
        const int b = item.mid(dash + 1).toInt(&okLast);
        if (!okFirst || !okLast || a < 1 || b < 1 || a > numChannels || b > numChannels)
            continue;
        // Equal ends take this branch and yield one channel: "5-5" appends 4 once.
        if (a >= b) {
            for (int n = a; n >= b; --n)
                channels.append(static_cast<char>(n - 1));
        } else {
            for (int n = a; n <= b; ++n)
                channels.append(static_cast<char>(n - 1));
        }
    }
    return channels;
}
