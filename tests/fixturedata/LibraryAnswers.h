#pragma once

#include "FixtureLibrary.h"

#include <QSignalSpy>
#include <QStringList>

// The main library's answers to the requests the pages send, taken the way
// the pages take them (queued requests answered by signals), and the blocking
// attribute list, for a library served from the running library thread.
namespace LibraryAnswers
{
// Sends a request and waits for the answering signal; the answer is the list
// carried in argument `argument` of that signal.
template <typename Signal, typename Request>
QStringList Answer(Signal answerSignal, int argument, Request request)
{
    QSignalSpy answer(&gFixtureLibrary, answerSignal);
    request();
    if (answer.isEmpty() && !answer.wait(TestWaits::cHangMs))
        return QStringList{QStringLiteral("no answer")};
    return answer.takeFirst().at(argument).toStringList();
}

inline QStringList Vendors()
{
    return Answer(&FixtureLibrary::Vendors, 0, [] { emit gFixtureLibrary.ReqVendors(); });
}

inline QStringList Models(const QString& vendor)
{
    return Answer(&FixtureLibrary::Models, 1, [&] { emit gFixtureLibrary.ReqModels(vendor); });
}

inline QStringList Search(const QString& text)
{
    return Answer(&FixtureLibrary::SearchResults, 1, [&] { emit gFixtureLibrary.ReqSearch(text); });
}

inline QList<T_Attribute> Attributes(int id)
{
    QList<T_Attribute> attributes;
    FixtureLibrary::GetAttributes(id, attributes);
    return attributes;
}

// The first attribute of that name; a record with channel 0 when none.
inline T_Attribute Named(const QList<T_Attribute>& attributes, const QString& name)
{
    for (const T_Attribute& attribute : attributes)
        if (attribute.name == name)
            return attribute;
    return T_Attribute();
}
} // namespace LibraryAnswers
