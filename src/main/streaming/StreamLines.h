#pragma once

#include "NetAddressEntry.h"

#include <QList>
#include <QStringList>

#include <memory>
#include <vector>

// One interface address a plugin opened an output or input on. Records stay
// for the plugin's life, so a line number stays valid; a line with both
// directions closed has no controller.
template <typename Controller>
struct StreamLine
{
    NetAddressEntry entry;
    Controller* controller = nullptr;  // child of the plugin
    bool outputOpen = false;
    bool inputOpen = false;
};

// The lines of one streaming plugin, numbered by their place in the list.
template <typename Controller>
class StreamLines
{
public:
    using Line = StreamLine<Controller>;

    ~StreamLines() { Clear(); }

    Line* At(uint number) const { return number < mLines.size() ? mLines[number].get() : nullptr; }

    // The line of the address: an existing one, else a new one for the first
    // matching IPv4 entry (loopback excluded); -1 when there is none.
    int Find(const QHostAddress& address, const QList<NetAddressEntry>& entries)
    {
        for (size_t i = 0; i < mLines.size(); ++i) {
            if (mLines[i]->entry.address == address)
                return int(i);
        }
        if (address.isNull())
            return -1;
        for (const NetAddressEntry& entry : entries) {
            if (entry.address.protocol() == QAbstractSocket::IPv4Protocol && !entry.address.isLoopback() &&
                entry.address == address) {
                auto line = std::make_unique<Line>();
                line->entry = entry;
                mLines.push_back(std::move(line));
                return int(mLines.size() - 1);
            }
        }
        return -1;
    }

    // Deletes the line's controller once neither direction is open.
    static void ReleaseIfUnused(Line* line)
    {
        if (line->outputOpen || line->inputOpen || !line->controller)
            return;
        delete line->controller;
        line->controller = nullptr;
    }

    // "<number>: <address>" per line.
    QStringList Texts() const
    {
        QStringList texts;
        for (size_t i = 0; i < mLines.size(); ++i)
            texts << QStringLiteral("%1: %2").arg(i).arg(mLines[i]->entry.address.toString());
        return texts;
    }
    QStringList Addresses() const
    {
        QStringList texts;
        for (const auto& line : mLines)
            texts << line->entry.address.toString();
        return texts;
    }
    QList<Line> Copy() const
    {
        QList<Line> copy;
        for (const auto& line : mLines)
            copy.append(*line);
        return copy;
    }
    size_t Size() const { return mLines.size(); }

    void Clear()
    {
        for (const auto& line : mLines)
            delete line->controller;
        mLines.clear();
    }

private:
    std::vector<std::unique_ptr<Line>> mLines;
};
