/*
 * Drives the console's time settings page through its widgets and checks what reaches the
 * scheduler, the settings file and another console. Each test starts from the baseline that init()
 * stores, opens the page, fills fields and presses Apply, which either stores everything or shows
 * one box and stores nothing. Refusals are proved by comparing with that baseline afterwards. The
 * last test builds a small network with a listener in a second namespace to catch the datagram
 * that Apply sends for a remote show.
 */
#include "ConsoleSettingsFile.h"
#include "RemoteHost.h"
#include "SchedPagesRig.h"
#include "TestMain.h"
#include "TestNetwork.h"
#include "VexaProtocol.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>

#include <cmath>

// The time page: the daylight-saving rules from the lists and back, the
// location and the other checks that refuse Apply before anything changes,
// settings another console sends, and the send to the console whose show
// is open.
class TimePageTest : public SchedPagesTest
{
    Q_OBJECT

    // The remote protocol's view of this console: the scheduler's clock.
    class ClockHost : public RemoteHost
    {
    public:
        // Only a reference to the clock is kept, so the clock must outlive the host; the test
        // passes the fixture's own console clock.
        explicit ClockHost(const SteppedClock& clock)
            : mClock(clock)
        {
        }
        QString CurrentShowPath() const override { return QString(); }
        void SetRemoteDmx(const QByteArray&, const QByteArray&) override {}
        // Asks the scheduler at each call, so settings applied after the host was installed are
        // seen without installing it again.
        T_TimeSettings TimeSettings() const override { return Scheduler::GetInstance()->TimeSettings(); }
        QDateTime CurrentUtc() const override { return mClock.NowUtc(); }

    private:
        const SteppedClock& mClock;
    };

    // The plain QWidget default serves checks such as isEnabled() on the group boxes, where the
    // exact type does not matter.
    template <typename T = QWidget>
    static T* Field(const char* name)
    {
        return Child<T>(Time(), name);
    }
    static QListWidget* ListOf(const char* name) { return Field<QListWidget>(name); }
    static bool DstOn() { return Field<QPushButton>("btnEnableDst")->isChecked(); }

    // Chooses the rows whose texts are month, week and day in one group.
    static void ChooseRule(const char* group, const QString& month, const QString& week, const QString& day,
                           const QString& time)
    {
        // The group name is the middle of the object names: "Start" leads to lstStartMonth,
        // lstStartWeek, lstStartDay and edtStartTime. A failed QVERIFY leaves only this helper;
        // the calling test runs on, already marked as failed.
        const QString prefix = QString::fromLatin1(group);
        const QStringList texts = {month, week, day};
        const QStringList lists = {prefix + "Month", prefix + "Week", prefix + "Day"};
        for (int i = 0; i < 3; ++i) {
            auto* list = Time()->findChild<QListWidget*>("lst" + lists.at(i));
            QVERIFY(list);
            // value(0) gives a null pointer when no row has the text, which the check below turns
            // into a failure instead of a crash.
            QListWidgetItem* item = list->findItems(texts.at(i), Qt::MatchExactly).value(0);
            QVERIFY(item);
            list->setCurrentItem(item);
        }
        // The time goes in as given, unchecked, which lets incompleteTime() enter "2:".
        Time()->findChild<QLineEdit*>("edt" + prefix + "Time")->setText(time);
    }

    // A click toggles the switch, so it is sent only when the state differs. Clicking, rather than
    // setting the state, also runs the page's own reaction that enables the groups and changes the
    // button's text.
    static void SwitchDst(bool on)
    {
        if (DstOn() != on)
            Field<QPushButton>("btnEnableDst")->click();
    }

    static void StoreTime(const T_TimeSettings& time)
    {
        // SaveTime() is given no settings, so the scheduler must hold the new ones before it is
        // called.
        Scheduler::GetInstance()->SetTimeSettings(time);
        SysSettings::GetInstance()->SaveTime();
    }

    static T_TimeSettings Stored() { return Scheduler::GetInstance()->TimeSettings(); }

    static void SetLocationFields(const QString& latitude, const QString& longitude)
    {
        Field<QLineEdit>("edtLat")->setText(latitude);
        Field<QLineEdit>("edtLon")->setText(longitude);
    }

    // Apply as soft key 3 does; the box it shows, if any, answered.
    void Apply(const QString& box = QString())
    {
        OperatorAnswers answers;
        // An answer is lined up only when a box is expected. With none expected, the list of asked
        // titles must be empty, so a surprise box fails the test. The page has to stay open in
        // both cases.
        if (!box.isEmpty())
            answers.Key(OperatorAnswers::eYes);
        Time()->OnSoftBtn3();
        QVERIFY(Answered(answers));
        QCOMPARE(answers.Asked(), box.isEmpty() ? QStringList() : QStringList{box});
        QCOMPARE(gGuiNavigator.CurrentPageId(), eTimePage);
    }

    // Rules left out are null strings, which compare equal to the empty ones stored for a
    // switched-off daylight saving.
    static T_TimeSettings Settings(const QString& zone, const QString& ntp, const QString& start = QString(),
                                   const QString& end = QString())
    {
        T_TimeSettings time;
        time.TimeZone = zone;
        time.NtpAddress = ntp;
        time.DstStart = start;
        time.DstEnd = end;
        return time;
    }

    static void CompareSettings(const T_TimeSettings& got, const T_TimeSettings& expected)
    {
        QCOMPARE(got.TimeZone, expected.TimeZone);
        QCOMPARE(got.NtpAddress, expected.NtpAddress);
        QCOMPARE(got.DstStart, expected.DstStart);
        QCOMPARE(got.DstEnd, expected.DstEnd);
    }

    // Whether something in namespace ns listens on UDP port.
    static bool UdpBound(const QString& ns, quint16 port)
    {
        // /proc/net/udp lists the sockets of the namespace its reader lives in, so cat has to run
        // inside ns.
        QProcess cat;
        cat.start(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("exec"), ns, QStringLiteral("cat"),
                                         QStringLiteral("/proc/net/udp")});
        cat.waitForFinished(TestWaits::cHangMs);
        // The table writes ports as four hex digits between a colon and a space: 56797 becomes
        // ":DDDD ". Both sides are put in upper case before the search. If the command fails there
        // is no text to match, the result is false, and the caller's QTRY_VERIFY asks again.
        const QString mark = QStringLiteral(":%1 ").arg(port, 4, 16, QLatin1Char('0')).toUpper();
        return QString::fromLatin1(cat.readAllStandardOutput()).toUpper().contains(mark);
    }

private slots:
    // Qt Test calls this before each test function and each data row. The rig is reset first, then
    // the baseline goes in: zone "10", no server, no rules and the location 48.2, 16.4. Tests of a
    // refused Apply compare with these values, so changing them here means changing them there.
    void init()
    {
        ResetRig();
        StoreTime(Settings(QStringLiteral("10"), QString()));
        SysSettings::GetInstance()->SaveLocation(48.2f, 16.4f);
    }

    // No stored rule: the switch off, both groups disabled; on, the lists
    // give the rule "M.W.D/hh:mm:00".
    void ruleFromLists()
    {
        QVERIFY(Open(eTimePage));
        QVERIFY(!DstOn());
        QCOMPARE(Field<QPushButton>("btnEnableDst")->text(), QStringLiteral("Enable"));
        QVERIFY(!Field("grpDstStart")->isEnabled());
        QVERIFY(!Field("grpDstEnd")->isEnabled());
        QCOMPARE(Field<QLineEdit>("edtTimeZone")->text(), QStringLiteral("10"));
        QCOMPARE(Field<QLineEdit>("edtLat")->text(), QStringLiteral("48.2"));
        QCOMPARE(Field<QLineEdit>("edtLon")->text(), QStringLiteral("16.4"));
        FormGeometry::Verify(Time(), Screen());

        SwitchDst(true);
        QCOMPARE(Field<QPushButton>("btnEnableDst")->text(), QStringLiteral("Disable"));
        QVERIFY(Field("grpDstStart")->isEnabled());
        ChooseRule("Start", "Mar", "Last", "Sun", "02:00");
        ChooseRule("End", "Oct", "Last", "Sun", "03:00");
        FormGeometry::Verify(Time(), Screen());
        Apply();
        // Mar, Last, Sun and 02:00 become "3.5.6/02:00:00": months count from 1, Last is week 5,
        // days count from Monday as 0, so Sunday is 6, and the seconds are added. A POSIX TZ rule
        // counts Sunday as 0, so the two forms must not be mixed.
        CompareSettings(Stored(), Settings("10", "", "3.5.6/02:00:00", "10.5.6/03:00:00"));
        // Reads the settings file as well, since the scheduler's copy alone would not prove that
        // Apply saved the rule.
        const ConsoleSettingsFile file(ConsoleSettingsFile::eRead);
        QCOMPARE(file.value("Time/DstStart").toString(), QStringLiteral("3.5.6/02:00:00"));

        // Shown again, the stored rules come back.
        GoHome();
        // Leaving and opening again makes the page fill its lists from the stored text, so this
        // checks the way back: 6 must select Sun and 5 must select Last.
        QVERIFY(Open(eTimePage));
        QVERIFY(DstOn());
        QCOMPARE(ListOf("lstStartMonth")->currentItem()->text(), QStringLiteral("Mar"));
        QCOMPARE(ListOf("lstStartWeek")->currentItem()->text(), QStringLiteral("Last"));
        QCOMPARE(ListOf("lstStartDay")->currentItem()->text(), QStringLiteral("Sun"));
        QCOMPARE(Field<QLineEdit>("edtEndTime")->text(), QStringLiteral("03:00"));

        // Switched off: empty rules, whatever the lists hold.
        SwitchDst(false);
        QVERIFY(!Field("grpDstEnd")->isEnabled());
        Apply();
        CompareSettings(Stored(), Settings("10", ""));
    }

    // One stored rule alone: the switch on, the other group with no month
    // and no week, Monday and 00:00.
    void oneRuleStored()
    {
        // Stored before the page is opened, because the fields are filled when it is shown. Either
        // rule alone is enough to turn the switch on.
        StoreTime(Settings("10", "", "3.5.6/02:00:00"));
        QVERIFY(Open(eTimePage));
        QVERIFY(DstOn());
        // Row -1 means nothing is chosen. dataErrors() shows that Apply refuses a group without a
        // month.
        QCOMPARE(ListOf("lstEndMonth")->currentRow(), -1);
        QCOMPARE(ListOf("lstEndWeek")->currentRow(), -1);
        QCOMPARE(ListOf("lstEndDay")->currentItem()->text(), QStringLiteral("Mon"));
        QCOMPARE(Field<QLineEdit>("edtEndTime")->text(), QStringLiteral("00:00"));
    }

    // Each row: the two location fields, and the box Apply shows ("" when
    // it applies). A refused location changes nothing, the stored location
    // included; an empty field forgets the location and Apply goes on.
    void location_data()
    {
        QTest::addColumn<QString>("latitude");
        QTest::addColumn<QString>("longitude");
        QTest::addColumn<QString>("box");
        QTest::addColumn<float>("storedLatitude"); // NaN: forgotten
        // The limits themselves are accepted; the rows with 90.5 and 180.1 lie just beyond them.
        QTest::newRow("bounds") << "90" << "-180" << "" << 90.0f;
        QTest::newRow("south-west") << "-33.87" << "-70.6" << "" << -33.87f;
        QTest::newRow("latitude 90.5") << "90.5" << "10" << "Location error" << 48.2f;
        QTest::newRow("longitude 180.1") << "10" << "180.1" << "Location error" << 48.2f;
        QTest::newRow("not a number") << "abc" << "10" << "Location error" << 48.2f;
        // Qt's text-to-number conversion accepts "nan", so a check for a failed conversion alone
        // would let this row through.
        QTest::newRow("nan") << "nan" << "10" << "Location error" << 48.2f;
        // One empty field is enough to forget the location, though the longitude is filled in.
        QTest::newRow("empty latitude") << "" << "16.4" << "" << float(NAN);
    }
    void location()
    {
        QFETCH(QString, latitude);
        QFETCH(QString, longitude);
        QFETCH(QString, box);
        QFETCH(float, storedLatitude);
        QVERIFY(Open(eTimePage));
        SetLocationFields(latitude, longitude);
        // A valid change beside the location, used as a probe: it must be stored when Apply goes
        // through and must still be "10" when the location is refused.
        Field<QLineEdit>("edtTimeZone")->setText(QStringLiteral("-3"));
        Apply(box);
        const float stored = SysSettings::GetInstance()->Latitude();
        // NaN is not equal even to itself, so a forgotten location needs isnan() instead of a
        // comparison.
        QVERIFY2(std::isnan(storedLatitude) ? std::isnan(stored) : qFuzzyCompare(stored, storedLatitude),
                 qPrintable(QString::number(double(stored))));
        if (box.isEmpty()) {
            QCOMPARE(Stored().TimeZone, QStringLiteral("-3"));
            return;
        }
        QCOMPARE(LastBoxText(), QStringLiteral("Latitude/Longitude values are incorrect."));
        QCOMPARE(Stored().TimeZone, QStringLiteral("10"));
        const ConsoleSettingsFile file(ConsoleSettingsFile::eRead);
        QCOMPARE(file.value("Location/Latitude").toFloat(), 48.2f);
        // Back from the box, the page keeps what was typed.
        QCOMPARE(Field<QLineEdit>("edtLat")->text(), latitude);
        QCOMPARE(Field<QLineEdit>("edtTimeZone")->text(), QStringLiteral("-3"));
    }

    // Every wrong field in one box, in order; nothing applied, the typed
    // values kept. An empty zone and server pass.
    void dataErrors()
    {
        QVERIFY(Open(eTimePage));
        // A valid location that differs from the baseline. If Apply stored it before checking the
        // other fields, the latitude would read 1 after the refusal instead of 48.2.
        SetLocationFields(QStringLiteral("1"), QStringLiteral("2"));
        Field<QLineEdit>("edtTimeZone")->setText(QStringLiteral("25"));
        Field<QLineEdit>("edtNtpServer")->setText(QStringLiteral("10.0.0"));
        SwitchDst(true);
        ChooseRule("Start", "Mar", "Last", "Sun", "02:00");
        // Clears one of the six choices after the Start group was filled completely; a single
        // missing one must bring up the daylight-saving message.
        ListOf("lstEndMonth")->setCurrentRow(-1);
        Apply(QStringLiteral("Data error"));
        QCOMPARE(LastBoxText(), QStringLiteral("Time Zone format is incorrect. It must be given as time difference "
                                               "from UTC<br>in hours and (optionally) minutes ( [-]hh[:mm] ).<br>"
                                               "Positive numbers for eastern hemisphere.<p>"
                                               "NTP Server address is invalid.<p>"
                                               "Please select all six Daylight Saving fields.<p>"));
        CompareSettings(Stored(), Settings("10", ""));
        QCOMPARE(SysSettings::GetInstance()->Latitude(), 48.2f);
        QCOMPARE(Field<QLineEdit>("edtNtpServer")->text(), QStringLiteral("10.0.0"));
        QCOMPARE(Field<QLineEdit>("edtLat")->text(), QStringLiteral("1"));
        QVERIFY(DstOn());

        // The location fields are left alone: the 1 typed before the refusal is stored by the
        // Apply that now succeeds, which proves that the page kept it.
        Field<QLineEdit>("edtTimeZone")->clear();
        Field<QLineEdit>("edtNtpServer")->clear();
        SwitchDst(false);
        Apply();
        CompareSettings(Stored(), Settings("", ""));
        QCOMPARE(SysSettings::GetInstance()->Latitude(), 1.0f);
    }

    // A rule whose time the rule check refuses: the last box.
    void incompleteTime()
    {
        QVERIFY(Open(eTimePage));
        SwitchDst(true);
        // Month, week and day are chosen in both groups, so the message about the six fields does
        // not apply and the bad time is left for the final check of the rule text.
        ChooseRule("Start", "Mar", "Last", "Sun", "2:");
        ChooseRule("End", "Oct", "Last", "Sun", "03:00");
        Apply(QStringLiteral("Data error"));
        QCOMPARE(LastBoxText(), QStringLiteral("Unknown error.<p>Settings were not applied."));
        CompareSettings(Stored(), Settings("10", ""));
    }

    // Lines another console sent fill the fields, in any order; the switch
    // and the location stay.
    void remoteLines()
    {
        QVERIFY(Open(eTimePage));
        // The end rule comes before the start rule, and the line without a separator must not stop
        // those after it. The latitude line must leave its field alone, as checked at the end.
        emit SysSettings::GetInstance()->RemoteTimeSettings(
            {QStringLiteral("NtpAddress = 10.1.1.1"), QStringLiteral("no separator"),
             QStringLiteral("DstEnd = 10.5.6/03:00:00"), QStringLiteral("TimeZone = -5"),
             QStringLiteral("DstStart = 3.5.6/02:00:00"), QStringLiteral("Latitude = 1"),
             QStringLiteral("CurrentTime = 202603101200.00")});
        // Straight after the emit the old zone still stands, as the page takes the lines through
        // the event loop. QTRY_COMPARE runs that loop until they have arrived.
        QCOMPARE(Field<QLineEdit>("edtTimeZone")->text(), QStringLiteral("10")); // queued
        QTRY_COMPARE(Field<QLineEdit>("edtTimeZone")->text(), QStringLiteral("-5"));
        QCOMPARE(Field<QLineEdit>("edtNtpServer")->text(), QStringLiteral("10.1.1.1"));
        QCOMPARE(ListOf("lstStartMonth")->currentItem()->text(), QStringLiteral("Mar"));
        QCOMPARE(ListOf("lstStartWeek")->currentItem()->text(), QStringLiteral("Last"));
        QCOMPARE(ListOf("lstEndMonth")->currentItem()->text(), QStringLiteral("Oct"));
        QCOMPARE(Field<QLineEdit>("edtStartTime")->text(), QStringLiteral("02:00"));
        // Both rules are now in the lists, yet the switch stays off.
        QVERIFY(!DstOn());
        QCOMPARE(Field<QLineEdit>("edtLat")->text(), QStringLiteral("48.2"));
    }

    // The clock label follows the console clock on the page's timer.
    void clock()
    {
        QVERIFY(Open(eTimePage));
        QVERIFY(mTimeClock->IsActive());
        // Time moves on after the page was opened, so only the tick can bring the label up to
        // date. Going home must then stop the timer.
        mConsoleClock.Advance(61);
        mTimeClock->Fire();
        QCOMPARE(Field<QLabel>("lblDateTime")->text(),
                 Scheduler::GetInstance()->CurrentDateTime().toString(QStringLiteral("d-MMM-yyyy hh:mm:ss")));
        GoHome();
        QVERIFY(!mTimeClock->IsActive());
    }

    // A local show sends nothing; with the show of the console on the far
    // side of a veth pair open, Apply sends it the time settings.
    void remoteSend()
    {
        // The test creates interfaces and addresses, so outside a network namespace of its own it
        // is skipped rather than touching the machine's network.
        if (!TestNetwork::IsPrivateNamespace())
            QSKIP("needs the suite's own network namespace");
        TestNetwork net;
        const QString peer = QStringLiteral("tessra-timepeer");
        QVERIFY(net.AddVethPair(QStringLiteral("tsched0"), QStringLiteral("tsched1")));
        // One end is moved before it gets its address, because Linux drops an interface's
        // addresses and takes it down when it changes namespace.
        QVERIFY(net.MoveToNamespace(QStringLiteral("tsched1"), peer));
        QVERIFY(net.SetAddress(QStringLiteral("tsched0"), QStringLiteral("10.78.4.1/24")));
        QVERIFY(net.SetAddress(QStringLiteral("tsched1"), QStringLiteral("10.78.4.2/24"), peer));
        QVERIFY(net.SetUp(QStringLiteral("tsched0")));
        QVERIFY(net.SetUp(QStringLiteral("tsched1"), peer));
        ClockHost host(mConsoleClock);
        VexaProtocol::InstallHost(&host);
        // Declared after the host, so it runs before the host is destroyed and the protocol is
        // never left with a pointer to a dead object. The same order stops the listener, declared
        // later still, before the network goes.
        const auto uninstall = qScopeGuard([] { VexaProtocol::InstallHost(nullptr); });
        VexaProtocol::GetInstance()->Start();

        QProcess listener;
        listener.start(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("exec"),
                                              TestNetwork::NamespaceName(peer), QStringLiteral("socat"),
                                              QStringLiteral("-u"), QStringLiteral("UDP-RECV:56797"),
                                              QStringLiteral("STDOUT")});
        const auto stop = qScopeGuard([&listener] {
            listener.kill();
            listener.waitForFinished();
        });
        QVERIFY(listener.waitForStarted());
        // waitForStarted() only tells that the ip command runs; socat binds its port some time
        // later, and a datagram sent before that would be lost.
        QTRY_VERIFY(UdpBound(TestNetwork::NamespaceName(peer), 56797));

        QVERIFY(Open(eTimePage));
        // Zone 3 marks the Apply of the local show. It is stored here but must not turn up at the
        // listener.
        Field<QLineEdit>("edtTimeZone")->setText(QStringLiteral("3"));
        Apply();
        QCOMPARE(Stored().TimeZone, QStringLiteral("3"));

        // From here on the open show counts as the far console's, whose address is the peer end of
        // the pair.
        gRemoteShowNode = QStringLiteral("10.78.4.2");
        Field<QLineEdit>("edtTimeZone")->setText(QStringLiteral("4"));
        SwitchDst(true);
        ChooseRule("Start", "Mar", "Last", "Sun", "02:00");
        ChooseRule("End", "Oct", "Last", "Sun", "03:00");
        Apply();
        QByteArray received;
        // The output may come in pieces and each read returns only the new bytes, so they are
        // gathered across the retries. The checks below use what has arrived when "Longitude = "
        // appears, so they rely on that line coming after the others.
        QTRY_VERIFY((received += listener.readAllStandardOutput()).contains("Longitude = "));
        // The line end belongs to the match, so a zone such as 45 would not pass for 4.
        QVERIFY2(received.contains("TimeZone = 4\n"), received.constData());
        QVERIFY(received.contains("DstStart = 3.5.6/02:00:00\n"));
        QVERIFY(received.contains("DstEnd = 10.5.6/03:00:00\n"));
        QVERIFY(received.contains("Latitude = 48.2"));
        // The datagram of the local show's Apply never came.
        QVERIFY(!received.contains("TimeZone = 3\n"));
        // A single occurrence also rules out the same settings being sent twice in what was
        // received.
        QCOMPARE(received.count("TimeZone = "), 1);
    }
};

TESSRA_TEST_MAIN(TimePageTest)
#include "tst_timepage.moc"
