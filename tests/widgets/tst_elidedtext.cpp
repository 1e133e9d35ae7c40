#include "AttributeLists.h"
#include "ElidedText.h"
#include "TestMain.h"
#include "VexaDlgBase.h"

#include <QApplication>
#include <QFontMetrics>

#include <algorithm>

// Names of one list cut to a row's width: they keep their start and their
// end (the mode), no word is left half, and two names of one list never read
// the same once cut.
class ElidedTextTest : public QObject
{
    Q_OBJECT

    const QString cEllipsis = QString(QChar(0x2026));

    static QFontMetrics Metrics() { return QFontMetrics(QApplication::font()); }
    static int Width(const QString& text) { return Metrics().horizontalAdvance(text); }

    // Every name of the list as a row of that width shows it.
    static QStringList Shown(const QStringList& names, int width, const QString& mark = QString())
    {
        QStringList shown;
        for (const QString& name : names)
            shown << ElideApart(name, names, Metrics(), width, mark);
        return shown;
    }


    // Whether a row of width holds what tells name from every other name
    // of names: its start up to one letter past the longest start it shares
    // with another name, beside an ellipsis, or its words from where its end
    // leaves every other name's end, beside one.
    static bool HoldsOwnDifference(const QString& name, const QStringList& names, int width)
    {
        const QString ellipsis(QChar(0x2026));
        int prefix = 0;
        int differs = name.size(); // where the end leaves every other end
        for (const QString& other : names) {
            if (other == name)
                continue;
            int shared = 0;
            while (shared < std::min(name.size(), other.size()) && name.at(shared) == other.at(shared))
                ++shared;
            prefix = std::max(prefix, shared);
            int suffix = 0;
            while (suffix < std::min(name.size(), other.size()) &&
                   name.at(name.size() - 1 - suffix) == other.at(other.size() - 1 - suffix))
                ++suffix;
            differs = std::min(differs, int(name.size()) - suffix - 1);
        }
        while (differs > 0 && !name.at(differs - 1).isSpace())
            --differs;
        const bool byStart = prefix < name.size() && Width(name.left(prefix + 1) + ellipsis) <= width;
        const bool byEnd = differs >= 0 && Width(ellipsis + name.mid(differs)) <= width;
        return byStart || byEnd;
    }

    // What is wrong with the names of the list cut to rows of width: names
    // wider than the row, a name cut alone otherwise than in its list, and
    // pairs of different names that read the same though plain elision at
    // the end reads them apart, or though the row holds what tells each of
    // the two from every other name.
    static QStringList WronglyAlike(const QStringList& names, int width)
    {
        const QStringList shown = ElideList(names, Metrics(), width);
        QStringList plain;
        QStringList wrong;
        for (int a = 0; a < names.size(); ++a) {
            plain << Metrics().elidedText(names.at(a), Qt::ElideRight, width);
            if (Width(shown.at(a)) > width)
                wrong << QStringLiteral("'%1' wider than %2 px").arg(shown.at(a)).arg(width);
            if (shown.at(a) != ElideApart(names.at(a), names, Metrics(), width))
                wrong << QStringLiteral("'%1' cut alone otherwise than in its list").arg(names.at(a));
            for (int b = a + 1; b < names.size(); ++b) {
                if (names.at(a) != names.at(b) && shown.at(a) == shown.at(b) &&
                    HoldsOwnDifference(names.at(a), names, width) && HoldsOwnDifference(names.at(b), names, width))
                    wrong << QStringLiteral("'%1' and '%2' both read '%3' though the row holds their differences")
                                 .arg(names.at(a), names.at(b), shown.at(a));
            }
        }
        wrong << AttributeLists::AlikeThoughApart(names, shown, plain);
        for (QString& fault : wrong)
            fault += QStringLiteral(" at %1 px").arg(width);
        return wrong;
    }

    static void SeriesLists()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("pair");
        QTest::addColumn<QStringList>("kept");
        for (const AttributeLists::Series& series : AttributeLists::AlikeSeries())
            QTest::newRow(series.what) << series.names << series.pair << series.kept;
    }

private slots:
    // The rows as wide as the cut the patch view gave both dimmers, the
    // same for each: "Generic RGB…immer (5ch)". Their start reads apart.
    void dimmersOfOneMakeReadApart()
    {
        const QStringList names = {QStringLiteral("Generic RGBW - RGBW Dimmer (5ch)"),
                                   QStringLiteral("Generic RGBW - WRGB Dimmer (5ch)")};
        const int width = Width(QStringLiteral("Generic RGB") + cEllipsis + QStringLiteral("immer (5ch)"));
        const QStringList shown = Shown(names, width);
        QVERIFY2(shown.at(0) != shown.at(1), qPrintable(shown.join(" | ")));
        // The start reads apart: it shows, up to the colours' order.
        QVERIFY2(shown.at(0).startsWith(QStringLiteral("Generic RGBW - RGBW")), qPrintable(shown.at(0)));
        QVERIFY2(shown.at(1).startsWith(QStringLiteral("Generic RGBW - WRGB")), qPrintable(shown.at(1)));
        for (int row = 0; row < shown.size(); ++row) {
            const QString& text = shown.at(row);
            QVERIFY2(text.contains(cEllipsis), qPrintable(text));
            // Whatever of the start still fits is whole words.
            const QString head = text.section(cEllipsis, 0, 0);
            QVERIFY2(head.isEmpty() || names.at(row).startsWith(head + QLatin1Char(' ')), qPrintable(text));
            QVERIFY2(Width(text) <= width, qPrintable(text));
        }
    }

    // One dimmer among other makes: its start reads apart and shows, in
    // whole words ("RGBW" never reads "RGB").
    void aNameAloneKeepsWholeWords()
    {
        const QStringList names = {QStringLiteral("Generic RGBW - RGBW Dimmer (5ch)"), QStringLiteral("Acme - Spot"),
                                   QStringLiteral("Zed - Wash")};
        const int width = Width(QStringLiteral("Generic RGB") + cEllipsis + QStringLiteral("immer (5ch)"));
        const QString shown = Shown(names, width).first();
        QVERIFY2(shown.endsWith(cEllipsis), qPrintable(shown));
        QVERIFY2(Width(shown) <= width, qPrintable(shown));
        const QString head = shown.section(cEllipsis, 0, 0);
        QVERIFY2(names.first().startsWith(head + QLatin1Char(' ')), qPrintable(shown));
        QVERIFY2(!shown.contains(QStringLiteral("RGB") + cEllipsis), qPrintable(shown));
    }

    // The attribute table's names cut to the width that read "Rotating .."
    // for both: the gobo's number stays.
    void numberedNamesKeepTheirNumber()
    {
        const QStringList names = {QStringLiteral("Rotating gobo 1"), QStringLiteral("Rotating gobo 2"),
                                   QStringLiteral("Prism")};
        const int width = Width(QStringLiteral("Rotating go") + cEllipsis);
        const QStringList shown = Shown(names, width);
        QVERIFY2(shown.at(0) != shown.at(1), qPrintable(shown.join(" | ")));
        QVERIFY2(shown.at(0).endsWith(cEllipsis + QStringLiteral("1")), qPrintable(shown.at(0)));
        QVERIFY2(shown.at(1).endsWith(cEllipsis + QStringLiteral("2")), qPrintable(shown.at(1)));
        QCOMPARE(shown.at(2), QStringLiteral("Prism"));
        for (const QString& text : shown)
            QVERIFY2(Width(text) <= width, qPrintable(text));
    }

    // Models of one make that differ in their mode, the operator's own
    // marked: the mode and the mark stay, whole.
    void modesAndMarkStay()
    {
        const QString stem = QStringLiteral("Alpha Beam 300 - Option Stnd N - LinC Off, Full Range ");
        const QString mark = QStringLiteral(" (custom)");
        const QStringList names = {stem + "(16ch)", stem + "(24ch)", stem + "(16ch)" + mark};
        const int width = Width(stem) / 2;
        const QStringList shown = Shown(names, width, mark);
        QCOMPARE(QStringList(shown).removeDuplicates(), 0);
        QVERIFY2(shown.at(0).endsWith(QStringLiteral("(16ch)")), qPrintable(shown.at(0)));
        QVERIFY2(shown.at(1).endsWith(QStringLiteral("(24ch)")), qPrintable(shown.at(1)));
        QVERIFY2(shown.at(2).endsWith(QStringLiteral("(16ch)") + mark), qPrintable(shown.at(2)));
        for (const QString& text : shown)
            QVERIFY2(Width(text) <= width && text.startsWith(QStringLiteral("Alpha")), qPrintable(text));
    }

    // Names that differ only in a word at their start or in their middle, in
    // rows too narrow for the words from that difference to the end: each
    // shows the word where it differs from the others, so they read apart,
    // never only the end they share.
    void namesThatDifferBeforeTheirEnd_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("kept"); // the word where each differs
        QTest::newRow("first word") << QStringList({"Static Gobo Change", "Rotating Gobo Change", "Prism"})
                                    << QStringList({"Static", "Rotating", "Prism"});
        QTest::newRow("three first words") << QStringList({"Upper Frost Insertion Speed", "Lower Frost Insertion Speed",
                                                           "Inner Frost Insertion Speed"})
                                           << QStringList({"Upper", "Lower", "Inner"});
        QTest::newRow("middle word") << QStringList(
                                            {"Gobo Wheel Static Change Speed", "Gobo Wheel Rotating Change Speed"})
                                     << QStringList({"Static", "Rotating"});
    }

    void namesThatDifferBeforeTheirEnd()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, kept);
        for (const int width :
             {Width(QStringLiteral("Rotating G") + cEllipsis), Width(QStringLiteral("Rotat") + cEllipsis),
              Width(QStringLiteral("Gobo Wheel Sta") + cEllipsis)}) {
            const QStringList shown = Shown(names, width);
            const QByteArray what = QStringLiteral("%1 px: %2").arg(width).arg(shown.join(" | ")).toUtf8();
            QVERIFY2(QStringList(shown).removeDuplicates() == 0, what.constData());
            for (int row = 0; row < shown.size(); ++row) {
                const QString& text = shown.at(row);
                QVERIFY2(Width(text) <= width, what.constData());
                if (text != names.at(row))
                    QVERIFY2(text.contains(cEllipsis), what.constData());
                // The word where it differs shows, at least its start.
                QVERIFY2(text.contains(kept.at(row).left(2)), what.constData());
            }
        }
    }

    // Cut to every width from a finger's to the widest name: no two names
    // read the same that plain elision reads apart, nor two whose
    // differences the row holds.
    void seriesListsReadApart_data() { SeriesLists(); }

    void seriesListsReadApart()
    {
        QFETCH(QStringList, names);
        int widest = 0;
        for (const QString& name : names)
            widest = std::max(widest, Width(name));
        QStringList wrong;
        for (int width = VexaDlgBase::cFingerSize; width <= widest; ++width)
            wrong << WronglyAlike(names, width);
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("%1 faults, among them:\n").arg(wrong.size()) +
                                             wrong.mid(0, 12).join(QLatin1Char('\n'))));
    }

    // The pairs that read the same in the attribute table, in rows a pixel
    // too narrow for either name: each shows its own difference.
    void namedPairsShowTheirDifference_data() { SeriesLists(); }

    void namedPairsShowTheirDifference()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, pair);
        QFETCH(QStringList, kept);
        const int one = names.indexOf(pair.at(0));
        const int two = names.indexOf(pair.at(1));
        QVERIFY(one >= 0 && two >= 0);
        for (const int width : {Width(pair.at(0)) - 1, Width(pair.at(1)) - 1}) {
            const QStringList shown = ElideList(names, Metrics(), width);
            const QByteArray what =
                QStringLiteral("%1 px: %2 | %3").arg(width).arg(shown.at(one), shown.at(two)).toUtf8();
            QVERIFY2(shown.at(one) != shown.at(two), what.constData());
            QVERIFY2(shown.at(one).contains(kept.at(0)) && shown.at(two).contains(kept.at(1)), what.constData());
        }
    }

    // A first word wider than the row: the row still shows the name's
    // start, never only its end, and the names still read apart.
    void aLongFirstWordKeepsTheStart_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("width");
        // The trigger list's Parameters cell.
        QTest::newRow("trigger parameters")
            << QStringList({"Programme_for_the_second_half_of_the_evening : Finale to 100% over 2 sec",
                            "Any Memory to any level"})
            << 284;
        // The file browser's list of shows.
        QTest::newRow("show files") << QStringList({"festival_main_stage_saturday_night_headliner v1.kvt",
                                                    "festival_main_stage_saturday_night_headliner v2.kvt",
                                                    "default.kvt"})
                                    << 260;
    }

    void aLongFirstWordKeepsTheStart()
    {
        QFETCH(QStringList, names);
        QFETCH(int, width);
        const QStringList shown = ElideList(names, Metrics(), width);
        const QByteArray what = shown.join(QStringLiteral(" | ")).toUtf8();
        QCOMPARE(QStringList(shown).removeDuplicates(), 0);
        for (int row = 0; row < names.size(); ++row) {
            QVERIFY2(Width(shown.at(row)) <= width, what.constData());
            QVERIFY2(shown.at(row).startsWith(names.at(row).left(3)), what.constData());
        }
    }

    // What fits is left whole; a single word wider than the row is cut in
    // its middle, its mark kept; a row too narrow for what tells two names
    // apart keeps as much of their ends as it holds.
    void edges()
    {
        QCOMPARE(ElideApart(QStringLiteral("Dimmer"), {}, Metrics(), Width(QStringLiteral("Dimmer"))),
                 QStringLiteral("Dimmer"));
        const QString word = QString(40, QLatin1Char('W')) + QStringLiteral(".kvt*");
        const int width = Width(word) / 3;
        const QString shown = ElideApart(word, {}, Metrics(), width, QStringLiteral("*"));
        QVERIFY2(shown.startsWith(QLatin1Char('W')) && shown.endsWith(QLatin1Char('*')) && shown.contains(cEllipsis),
                 qPrintable(shown));
        QVERIFY2(Width(shown) <= width, qPrintable(shown));

        const QStringList names = {QStringLiteral("Verse one chorus wash"), QStringLiteral("Verse one chorus spot")};
        const int narrow =
            std::max(Width(cEllipsis + QStringLiteral("spot")), Width(cEllipsis + QStringLiteral("wash")));
        const QStringList ends = Shown(names, narrow);
        QCOMPARE(ends, (QStringList{cEllipsis + QStringLiteral("wash"), cEllipsis + QStringLiteral("spot")}));
    }
};

TESSRA_TEST_MAIN(ElidedTextTest)
#include "tst_elidedtext.moc"
