/*
 * Runs the Python layer check as a child process and tests its exit code and printed report. The
 * real source tree has to pass. For each fault, the files the check reads are copied to a
 * temporary folder, the copy is checked once untouched, a line is appended to one file, and the
 * check runs again. The second report must contain every text the row lists.
 */
#include "TestMain.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace
{
struct T_Run
{
    // Stays -1 when the check does not start, crashes or runs out of time, which matches neither
    // the 0 of a pass nor the 1 of a found fault.
    int exitCode = -1;
    QString output;
};

// Runs the layer check on the tree under root.
T_Run RunCheck(const QString& root)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(LAYER_PYTHON), {QStringLiteral(LAYER_CHECK), QStringLiteral("--root"), root,
                                                 QStringLiteral("--qt-headers"), QStringLiteral(LAYER_QT_HEADERS)});
    T_Run run;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.output = QString::fromUtf8(process.readAll());
    return run;
}

// Copies what the check reads (build files and sources of the program
// folders) into target.
bool CopyProgramTree(const QString& source, const QString& target)
{
    const QStringList filters = {QStringLiteral("CMakeLists.txt"), QStringLiteral("*.h"), QStringLiteral("*.cpp"),
                                 QStringLiteral("*.ui"), QStringLiteral("*.qrc")};
    // A folder missing from the source is skipped, not an error.
    for (const QString& top : {QStringLiteral("src"), QStringLiteral("resources"), QStringLiteral("Test/src")}) {
        if (!QDir(source + QLatin1Char('/') + top).exists())
            continue;
        QDirIterator it(source + QLatin1Char('/') + top, filters, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString from = it.next();
            // Taken relative to source rather than to top, so src/hw/Xxtea.h lands at
            // src/hw/Xxtea.h in the copy and the paths in the report match those the rows expect.
            const QString to = target + QLatin1Char('/') + QDir(source).relativeFilePath(from);
            if (!QDir().mkpath(QFileInfo(to).path()) || !QFile::copy(from, to))
                return false;
        }
    }
    return true;
}

// Appends text to a file of the copy.
bool Append(const QString& root, const QString& file, const QByteArray& text)
{
    // Append mode creates a file that does not exist, so a row must name one that is already in
    // the copy. The file closes when f goes out of scope, so the text is written out before the
    // check runs again.
    QFile f(root + QLatin1Char('/') + file);
    return f.open(QIODevice::Append) && f.write(text) == text.size();
}
} // namespace

// The layer check that the suite runs: the tree as it is passes, and a copy
// of it with one fault put in fails and says where.
class LayersTest : public QObject
{
    Q_OBJECT

private slots:
    void treePasses()
    {
        const T_Run run = RunCheck(QStringLiteral(LAYER_SOURCE_ROOT));
        QVERIFY2(run.exitCode == 0, qPrintable(run.output));
        QVERIFY(run.output.contains("Layer check passed"));
    }

    void faultFails_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("added");
        QTest::addColumn<QStringList>("expected");

        // Each row holds the file to change, the line appended to it, and fragments of the report
        // that must all appear.
        QTest::newRow("fixtures include the top-level window")
            << "src/main/fixtures/FixtureLibrary.cpp" << QByteArray("#include \"MainFrame.h\"\n")
            << QStringList{"src/main/fixtures/FixtureLibrary.cpp:", "tessra_fixtures includes MainFrame.h",
                           "tessra_app (layer app), a layer above fixtures"};
        QTest::newRow("engine side includes the page manager")
            << "src/main/fixtures/Selection.cpp" << QByteArray("#include \"GuiNavigator.h\"\n")
            << QStringList{"tessra_selection includes GuiNavigator.h", "a layer above fixtures"};
        QTest::newRow("include of a library not linked")
            << "src/main/fixtures/FixtureLibrary.cpp" << QByteArray("#include \"Selection.h\"\n")
            << QStringList{"tessra_fixtures includes Selection.h of tessra_selection",
                           "which tessra_fixtures does not link"};
        // One added link is enough: the expected path runs from tessra_core to tessra_services and
        // back.
        QTest::newRow("link cycle")
            << "src/main/core/CMakeLists.txt" << QByteArray("target_link_libraries(tessra_core PRIVATE tessra_services)\n")
            << QStringList{"link cycle: tessra_core -> tessra_services -> tessra_core"};
        // The link itself is the only change; no header is touched, so the report must object to
        // PUBLIC.
        QTest::newRow("a PUBLIC link that no header needs")
            << "resources/CMakeLists.txt" << QByteArray("target_link_libraries(tessra_resources PUBLIC tessra_core)\n")
            << QStringList{"tessra_resources links tessra_core PUBLIC, but no header of it includes one of that library"};
        // The include goes into a header, not a .cpp file, since the fault is a header relying on
        // a library linked PRIVATE.
        QTest::newRow("a header needs a PRIVATE link")
            << "src/hw/Xxtea.h" << QByteArray("#include \"HostJournal.h\"\n")
            << QStringList{"src/hw/Xxtea.h:", "includes HostJournal.h of tessra_platform, which tessra_hw links PRIVATE"};
        QTest::newRow("a header needs a PRIVATE Qt module")
            << "src/hw/Xxtea.h" << QByteArray("#include <QSerialPort>\n")
            << QStringList{"includes <QSerialPort> of Qt5::SerialPort, which tessra_hw links PRIVATE"};
        QTest::newRow("a library links the application")
            << "src/gui/CMakeLists.txt" << QByteArray("target_link_libraries(tessra_gui PRIVATE tessra_app)\n")
            << QStringList{"tessra_gui links tessra_app; nothing links the application"};
    }

    void faultFails()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, added);
        QFETCH(QStringList, expected);

        // A fresh folder for every row, deleted at the end of it, so faults never add up and the
        // real tree is not written to.
        QTemporaryDir copy;
        QVERIFY(copy.isValid());
        QVERIFY(CopyProgramTree(QStringLiteral(LAYER_SOURCE_ROOT), copy.path()));
        // The untouched copy must pass first; otherwise an incomplete copy could cause the failure
        // that is credited to the added line.
        QCOMPARE(RunCheck(copy.path()).exitCode, 0);

        QVERIFY(Append(copy.path(), file, added));
        const T_Run run = RunCheck(copy.path());
        // Exactly 1, not just any value but 0, so the -1 of a check that did not finish cannot
        // count as a fault found.
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.output.startsWith("Layer check FAILED"), qPrintable(run.output));
        for (const QString& text : expected)
            QVERIFY2(run.output.contains(text), qPrintable(text + QStringLiteral(" not in:\n") + run.output));
    }
};

TESSRA_TEST_MAIN(LayersTest)
#include "tst_layers.moc"
