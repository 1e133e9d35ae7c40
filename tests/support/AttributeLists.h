#pragma once

#include <QFontMetrics>
#include <QList>
#include <QString>
#include <QStringList>

// Attribute lists of fixtures of one series whose names read alike once cut
// to a narrow row, each with two of its names that must read apart and what
// each of the two keeps; and the one check of a list's cut names every test
// of them makes. Header only.
namespace AttributeLists
{
struct Series
{
    const char* what;  // what the list shows
    QStringList names; // in the order the fixture gives them
    QStringList pair;  // two names of the list
    QStringList kept;  // what each of the pair shows of its difference
};

inline QList<Series> AlikeSeries()
{
    QStringList profile = {"Shutter", "Intensity", "Red", "Green", "Blue", "CTC", "Pan", "Tilt", "Gobo Wheel 1"};
    for (const char* pair :
         {"Gobo Wheel 1 Indexing/Rotation/Shake", "Blade 1 In", "Blade 1 Angle", "Blade 2 In", "Blade 2 Angle",
          "Blade 3 In", "Blade 3 Angle", "Blade 4 In", "Blade 4 Angle", "Blade Assembly Rotate", "Effect Wheel"})
        profile << QString::fromLatin1(pair) + " (Coarse)" << QString::fromLatin1(pair) + " (Fine)";
    profile << "Iris"
            << "Prism"
            << "Frost"
            << "Zoom (Coarse)"
            << "Zoom (Fine)"
            << "Focus (Coarse)"
            << "Focus (Fine)"
            << "Effect Channel"
            << "Control Channel";
    return {
        {"twin heads, names alike but for their end",
         {"Pan", "Tilt", "Pan", "Tilt", "Colours Head 1", "Colours Head 2", "Gobo Wheel 1", "Gobo Wheel 2",
          "Built-In Shows", "Show Speed", "Shutter/Strobe 1", "Shutter/Strobe 2", "Intensity", "Dimmer 2",
          "Pan/Tilt 1 Speed", "Pan/Tilt 2 Speed", "Function (Head 1)", "Function (Head 2)", "Dimmer Curves"},
         {"Shutter/Strobe 1", "Shutter/Strobe 2"},
         {"1", "2"}},
        {"strobing of four mirrors",
         {"Pan",
          "Tilt",
          "Red 1",
          "Green 1",
          "Blue 1",
          "Intensity",
          "Strobing (Mirror 1)",
          "Pan",
          "Tilt",
          "Red 2",
          "Green 2",
          "Blue 2",
          "Master Dimmer (Mirror 2)",
          "Strobing (Mirror 2)",
          "Pan",
          "Tilt",
          "Red 3",
          "Green 3",
          "Blue 3",
          "Master Dimmer (Mirror 3)",
          "Strobing (Mirror 3)",
          "Pan",
          "Tilt",
          "Red 4",
          "Green 4",
          "Blue 4",
          "Master Dimmer (Mirror 4)",
          "Strobing (Mirror 4)"},
         {"Strobing (Mirror 1)", "Strobing (Mirror 2)"},
         {"1)", "2)"}},
        {"pan/tilt speeds and macros",
         {"Pan", "Tilt", "Pan/Tilt Speed", "Pan/Tilt Macro", "Pan/Tilt Macro Speed", "Function", "Intensity", "Strobe",
          "Red 1", "Green 1", "Blue 1", "White 1", "Red 2", "Green 2", "Blue 2", "White 2", "Color Macro",
          "Color Macro Speed"},
         {"Pan/Tilt Speed", "Pan/Tilt Macro Speed"},
         {"Tilt S", "Macro"}},
        {"46 channels of coarse and fine pairs",
         profile,
         {"Blade 1 In (Coarse)", "Blade 1 In (Fine)"},
         {"1 In (C", "1 In (F"}},
    };
}

// Whether c stands inside a word: a cut beside it leaves part of the word.
inline bool InWord(QChar c)
{
    return c.isLetterOrNumber();
}

// How many letters of the word a piece of name cuts at at keeps, the piece
// lying on one side of at (before it when before); 0 where at is no cut
// inside a word.
inline int KeptOfCutWord(const QString& name, int at, bool before)
{
    if (at <= 0 || at >= name.size() || !InWord(name.at(at - 1)) || !InWord(name.at(at)))
        return 0;
    int kept = 0;
    for (int i = before ? at - 1 : at; i >= 0 && i < name.size() && InWord(name.at(i)); i += before ? -1 : 1)
        ++kept;
    return kept;
}

// The pieces beside an ellipsis in shown, name cut, that keep fewer than
// three letters of a word they cut ("LE…Speed", "…ed 1"); empty when none
// does. Plain elision's own text is no exception.
inline QString Stub(const QString& name, const QString& shown)
{
    const QChar ellipsis(0x2026);
    if (shown == name || !shown.contains(ellipsis))
        return QString();
    const QStringList pieces = shown.split(ellipsis);
    int from = 0;
    for (int n = 0; n < pieces.size(); ++n) {
        const QString& piece = pieces.at(n);
        if (piece.isEmpty())
            continue;
        int at = n == 0 ? 0 : n == pieces.size() - 1 ? name.size() - piece.size() : name.indexOf(piece, from + 1);
        if (at < 0)
            return piece;
        const int before = n == 0 ? 0 : KeptOfCutWord(name, at, false);
        const int after = n == pieces.size() - 1 ? 0 : KeptOfCutWord(name, at + piece.size(), true);
        if ((before > 0 && before < 3) || (after > 0 && after < 3))
            return piece;
        from = at + piece.size();
    }
    return QString();
}

// The start of name in whole words that fits a row of width beside an
// ellipsis: what a cut name shows of its start at least where that start
// reads as no other name of the list. Empty where no whole word fits or
// where another name starts with it.
inline QString StartThatReadsApart(const QString& name, const QStringList& names, const QFontMetrics& metrics,
                                   int width)
{
    const QChar ellipsis(0x2026);
    QString start;
    for (int at = 1; at < name.size(); ++at) {
        if (InWord(name.at(at - 1)) && !InWord(name.at(at)) &&
            metrics.horizontalAdvance(name.left(at) + ellipsis) <= width)
            start = name.left(at);
    }
    if (start.isEmpty())
        return start;
    for (const QString& other : names) {
        if (other != name && other.size() > start.size() && other.startsWith(start))
            return QString();
    }
    return start;
}

// The pairs of different names of a list that read the same though plain
// elision at the end (plain, row by row) reads them apart.
inline QStringList AlikeThoughApart(const QStringList& names, const QStringList& shown, const QStringList& plain)
{
    QStringList wrong;
    for (int a = 0; a < names.size(); ++a) {
        for (int b = a + 1; b < names.size(); ++b) {
            if (names.at(a) != names.at(b) && shown.at(a) == shown.at(b) && plain.at(a) != plain.at(b))
                wrong << QStringLiteral("'%1' and '%2' both read '%3'").arg(names.at(a), names.at(b), shown.at(a));
        }
    }
    return wrong;
}
} // namespace AttributeLists
