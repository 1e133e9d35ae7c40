#include "TestMain.h"
#include "TextUtils.h"

#include <QDir>
#include <QFontDatabase>
#include <QPixmap>
#include <QRegularExpression>

namespace
{
// Every help text compiled in, by language folder; the English set is the
// whole one, the others are translations of part of it.
QMap<QString, QStringList> Inventory()
{
    const QStringList english = {"animate-clr", "animate-int", "animate-pos", "apps",      "attrib",   "clear",
                                 "dmx-view",    "edit-mem",    "fxt-edit",    "gels",      "home",     "live-speed",
                                 "network",     "nohelp",      "patch",       "picker",    "position", "record",
                                 "select",      "setup",       "shapes",      "sliders",   "tools",    "trigger-edit",
                                 "triggers",    "undo",        "universes",   "view-patch"};
    QStringList french = english;
    for (const char* missing : {"dmx-view", "live-speed", "trigger-edit", "triggers", "universes"})
        french.removeAll(missing);
    QStringList others = french;
    for (const char* missing : {"edit-mem", "shapes"})
        others.removeAll(missing);
    return {
        {"English", english}, {"French", french},           {"German", others}, {"Italian", others},
        {"Danish", {}},       {"Chinese", {"animate-clr"}}, {"Dutch", others},  {"Japanese", {"animate-clr"}},
    };
}

// The pictures a help text may show: the rewrite points these at resources.
const QStringList& HelpPictures()
{
    static const QStringList pictures = {"../Icons/Page.png",   "../Icons/Tessra_Back.png", "../Icons/Record.png",
                                         "../Icons/Select.png", "../Icons/Undo.png",        "../Icons/View.png",
                                         "../Icons/tick.png"};
    return pictures;
}

// The template as a pattern: the title twice, the body in between.
QRegularExpression TemplatePattern()
{
    QFile file(QStringLiteral(HELP_TEMPLATE));
    if (!file.open(QIODevice::ReadOnly))
        return QRegularExpression();
    QString pattern = QRegularExpression::escape(QString::fromUtf8(file.readAll()));
    pattern.replace(QRegularExpression::escape("{{TITLE}}"), "([^<>\\n]+)");
    pattern.replace(QRegularExpression::escape("{{BODY}}"), "(.+)");
    return QRegularExpression("^" + pattern + "$", QRegularExpression::DotMatchesEverythingOption);
}
} // namespace

// The help texts, pictures, flags and fonts compiled into the console.
class HelpResourcesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Q_INIT_RESOURCE(tessra); }

    void inventory_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("topics");
        const auto inventory = Inventory();
        for (auto it = inventory.begin(); it != inventory.end(); ++it)
            QTest::newRow(qPrintable(it.key())) << it.key() << it.value();
    }

    // Each language holds exactly its topics.
    void inventory()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, topics);
        QStringList present = QDir(":/help/" + language).entryList(QDir::Files);
        present.removeAll("wt011"); // the Chinese font lives beside the Chinese texts
        present.sort();
        topics.sort();
        QCOMPARE(present, topics);
    }

    void followsTemplate_data()
    {
        QTest::addColumn<QString>("resource");
        const auto inventory = Inventory();
        for (auto it = inventory.begin(); it != inventory.end(); ++it) {
            for (const QString& topic : it.value()) {
                const QString resource = ":/help/" + it.key() + "/" + topic;
                QTest::newRow(qPrintable(resource)) << resource;
            }
        }
    }

    // Every text is the template filled in: the head with its one link to
    // the style sheet, the three-cell header with the title, then the body,
    // which shows only the pictures the rewrite knows.
    void followsTemplate()
    {
        QFETCH(QString, resource);
        const QRegularExpression pattern = TemplatePattern();
        QVERIFY2(pattern.isValid() && !pattern.pattern().isEmpty(), "template.html cannot be read");
        const QString text = ReadTextFile(resource);
        const QRegularExpressionMatch match = pattern.match(text);
        QVERIFY2(match.hasMatch(), "does not follow the template");
        QCOMPARE(match.captured(2), match.captured(1)); // the title in the head and in the header
        const QString body = match.captured(3);
        for (const char* foreign : {"<link", "<style", "<table", "<script", "mName", "mTitle", "<a "})
            QVERIFY2(!body.contains(QLatin1String(foreign), Qt::CaseInsensitive), foreign);
        QRegularExpressionMatchIterator images = QRegularExpression("<img[^>]*src=\"([^\"]*)\"").globalMatch(body);
        while (images.hasNext()) {
            const QString picture = images.next().captured(1);
            QVERIFY2(HelpPictures().contains(picture), qPrintable(picture));
        }
        QCOMPARE(body.count("<img"), body.count(QRegularExpression("<img[^>]*src=\"")));
    }

    void pictures_data()
    {
        QTest::addColumn<QString>("resource");
        QTest::addColumn<QSize>("size");
        for (const char* icon : {"PageIcon", "BackIcon", "RecordIcon", "SelectIcon", "UndoIcon"})
            QTest::newRow(icon) << QStringLiteral(":/help/Icons/") + icon << QSize(32, 32);
        QTest::newRow("ViewIcon") << ":/images/ViewIcon" << QSize(32, 32);
        QTest::newRow("tick") << ":/images/tick" << QSize(); // the Home page's own, at its size
        for (const char* flag : {"UKflag", "UKoffFlag", "FranceFlag", "FranceOffFlag", "GermanFlag", "GemanyOffFlag",
                                 "ItalyFlag", "ItalyOffFlag", "DenmarkFlag", "DenmarkOff", "China", "ChinaOff",
                                 "Netherlands", "NetherlandsOff", "Japan", "JapanOff"})
            QTest::newRow(flag) << QStringLiteral(":/flags/") + flag << QSize(64, 64);
        QTest::newRow("credits badge") << ":/resources/BuiltWithQt.png" << QSize(75, 82);
    }

    void pictures()
    {
        QFETCH(QString, resource);
        QFETCH(QSize, size);
        const QPixmap picture(resource);
        QVERIFY(!picture.isNull());
        if (size.isValid())
            QCOMPARE(picture.size(), size);
    }

    void chineseFont()
    {
        const int id = QFontDatabase::addApplicationFont(":/help/Chinese/wt011");
        QVERIFY(id >= 0);
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        QVERIFY(!families.isEmpty());
        QVERIFY(QFontMetrics(QFont(families.first())).inFontUcs4(0x4E2D)); // 中
        QVERIFY(QFontMetrics(QFont(families.first())).inFontUcs4(0x3042)); // あ
    }
};

TESSRA_TEST_MAIN(HelpResourcesTest)
#include "tst_helpresources.moc"
