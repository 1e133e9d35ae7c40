/*
 * Runs the page's real widgets in one process and reports through stdout, stderr and the exit
 * code: 2 when one of its checks fails, otherwise the event loop's status. A fixed test frame goes
 * into FinalOutput, and from there both to the DMX view's table and, through PageNodeHost, to
 * Streaming. The order counts: the frame is set before the pages exist, the page gets its
 * Streaming before it is opened, and the tick timer starts only after the view line is out.
 */
#include "ConsoleStyle.h"
#include "FinalOutput.h"
#include "GuiPages.h"
#include "GuiTestFrame.h"
#include "StreamIo.h"
#include "Streaming.h"
#include "StreamingDlg.h"
#include "StreamingHost.h"
#include "TestSandbox.h"
#include "Types.h"

#include <QApplication>
#include <QLineEdit>
#include <QNetworkInterface>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <cstdio>

// The console's side of the universe pages' interop run: the program's pages
// offscreen, the universe page on a Streaming over real sockets whose final
// frame is the DMX view's. It sets the Art-Net output to net 0, subnet 0,
// universe 3 and activates it through the page's own fields and buttons,
// prints the levels the DMX view shows of universe 1 as "view <hex>", then
// sends for the given seconds, ticked every 40 ms like the engine.
namespace
{
class PageNodeHost : public StreamingHost
{
public:
    QByteArray FinalFrame() const override { return FinalOutput::GetInstance()->GetDmx(); }
    QByteArray PanicSnapshot() const override { return QByteArray(); }
    bool IsWingConnected(int) const override { return false; }
    QString ConsoleAddress() const override
    {
        // A name that matches no interface gives an invalid QNetworkInterface without entries, so
        // the loop does nothing and the address is empty. Otherwise the first IPv4 entry wins.
        const QList<QNetworkAddressEntry> entries =
            QNetworkInterface::interfaceFromName(QStringLiteral("eth0")).addressEntries();
        for (const QNetworkAddressEntry& entry : entries) {
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                return entry.ip().toString();
        }
        return QString();
    }
    void SetArtNetData(int, const QByteArray&) override {}
    void SetSacnData(int, const QByteArray&) override {}
    // 32 hex digits give the 16 bytes an sACN CID has, the same on every run.
    QByteArray SourceCid() const override { return QByteArray::fromHex("5445535352412d756e69766572736573"); }
};

int Fail(const char* why)
{
    std::fprintf(stderr, "universe_page_node: %s\n", why);
    return 2;
}

template <typename T>
T* Named(E_PageId id, const char* name)
{
    return gGuiNavigator.GetPage(id)->findChild<T*>(QLatin1String(name));
}
} // namespace

int main(int argc, char* argv[])
{
    TestSandbox sandbox;
    QApplication app(argc, argv);
    InitGuiResources();
    ConsoleStyle::Apply(&app);
    const double seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toDouble() : 3.0;

    QByteArray frame(512, 0);
    // Slot 0 holds 1, slot 1 holds 6, slot 51 wraps from 256 to 0. As 5 and 256 share no factor,
    // the pattern repeats only after 256 slots, so a shifted frame shows.
    for (int i = 0; i < frame.size(); ++i)
        frame[i] = char((i * 5 + 1) & 0xFF);
    FinalOutput::GetInstance()->OnRtTick(frame);

    PageNodeHost host;
    Streaming streaming(&host, StreamIo::System());
    RegisterGuiPages();
    TestFrame* window = StartPages();
    auto* page = qobject_cast<StreamingDlg*>(gGuiNavigator.GetPage(eStreamingPage));
    if (!page)
        return Fail("no universe page");
    page->SetStreaming(&streaming);
    gGuiNavigator.GotoPage(eStreamingPage);
    WaitIdle();

    Named<QLineEdit>(eStreamingPage, "edtArtOutNet")->setText(QStringLiteral("0"));
    Named<QLineEdit>(eStreamingPage, "edtArtOutSubnet")->setText(QStringLiteral("0"));
    Named<QLineEdit>(eStreamingPage, "edtArtOutUni1")->setText(QStringLiteral("3"));
    Named<QPushButton>(eStreamingPage, "btnArtOutApply")->click();
    if (streaming.GetArtNetOutUni(0) != 3)
        return Fail("Apply did not store universe 3");
    Named<QPushButton>(eStreamingPage, "btnArtOutStart")->click();
    QCoreApplication::processEvents();
    if (!streaming.IsArtNetOutActive())
        return Fail("the Art-Net output did not start on eth0");
    if (!Named<QPushButton>(eStreamingPage, "btnArtOutStart")->isChecked())
        return Fail("the page does not show the output active");

    // Soft buttons count from 0, so index 2 is the third key.
    gGuiNavigator.OnSoftButton(2);
    WaitIdle();
    if (gGuiNavigator.CurrentPageId() != eViewIOPage)
        return Fail("soft key 3 did not open the DMX view");
    auto* table = Named<QTableWidget>(eViewIOPage, "table");
    QByteArray shown;
    for (int row = 0; row < table->rowCount(); ++row) {
        // Row by row, each decimal cell text becomes one raw byte: "251" is printed as fb. Text
        // that is no number would count as 0.
        for (int column = 0; column < table->columnCount(); ++column)
            shown.append(char(table->item(row, column)->text().toInt()));
    }
    std::printf("view %s\n", shown.toHex().constData());
    // Stdout into a pipe is block buffered; without the flush a reader would get the line only at
    // exit.
    std::fflush(stdout);

    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &streaming, &Streaming::OnRtTick);
    // Qt's default coarse timer may stray by 5 percent, 2 ms of these 40.
    tick.setTimerType(Qt::PreciseTimer);
    tick.start(40);
    QTimer::singleShot(int(seconds * 1000), &app, &QCoreApplication::quit);
    const int status = app.exec();
    // The page outlives this point but streaming is a local of main, so the page has to let go of
    // it first.
    page->SetStreaming(nullptr);
    StopPages(window);
    return status;
}
