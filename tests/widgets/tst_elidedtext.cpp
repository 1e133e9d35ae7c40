#include "ElidedText.h"
#include "TestMain.h"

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

private slots:
    // The rows as wide as the cut the patch view gave both dimmers, the
    // same for each: "Generic RGB…immer (5ch)".
    void dimmersOfOneMakeReadApart()
    {
        const QStringList names = {QStringLiteral("Generic RGBW - RGBW Dimmer (5ch)"),
                                   QStringLiteral("Generic RGBW - WRGB Dimmer (5ch)")};
        const int width = Width(QStringLiteral("Generic RGB") + cEllipsis + QStringLiteral("immer (5ch)"));
        const QStringList shown = Shown(names, width);
        QVERIFY2(shown.at(0) != shown.at(1), qPrintable(shown.join(" | ")));
        QVERIFY2(shown.at(0).endsWith(QStringLiteral("RGBW Dimmer (5ch)")), qPrintable(shown.at(0)));
        QVERIFY2(shown.at(1).endsWith(QStringLiteral("WRGB Dimmer (5ch)")), qPrintable(shown.at(1)));
        for (int row = 0; row < shown.size(); ++row) {
            const QString& text = shown.at(row);
            QVERIFY2(text.contains(cEllipsis), qPrintable(text));
            // Whatever of the start still fits is whole words.
            const QString head = text.section(cEllipsis, 0, 0);
            QVERIFY2(head.isEmpty() || names.at(row).startsWith(head + QLatin1Char(' ')), qPrintable(text));
            QVERIFY2(Width(text) <= width, qPrintable(text));
        }
    }

    // One dimmer among other makes: nothing to tell apart but its own
    // words, and none of them cut in half ("RGBW" never reads "RGB").
    void aNameAloneKeepsWholeWords()
    {
        const QStringList names = {QStringLiteral("Generic RGBW - RGBW Dimmer (5ch)"), QStringLiteral("Acme - Spot"),
                                   QStringLiteral("Zed - Wash")};
        const int width = Width(QStringLiteral("Generic RGB") + cEllipsis + QStringLiteral("immer (5ch)"));
        const QString shown = Shown(names, width).first();
        QVERIFY2(shown.contains(cEllipsis) && shown.endsWith(QStringLiteral("(5ch)")), qPrintable(shown));
        QVERIFY2(Width(shown) <= width, qPrintable(shown));
        const QString head = shown.section(cEllipsis, 0, 0);
        const QString tail = shown.section(cEllipsis, 1);
        QVERIFY2(names.first().startsWith(head + QLatin1Char(' ')), qPrintable(shown));
        QVERIFY2(names.first().endsWith(QLatin1Char(' ') + tail), qPrintable(shown));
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
