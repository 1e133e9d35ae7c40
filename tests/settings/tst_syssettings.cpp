/*
 * Checks the system settings by what they leave behind: the bytes and mode of the settings file,
 * the values read back and the requests in the host journal. Before each case init removes the
 * file and clears the journal, so expected contents can be given whole. A case uses either a
 * SysSettings of its own or the shared instance; the shared one lives on between cases, so
 * anything local that is attached to it must be detached again. A fake time keeper and hand-fired
 * timers stand in for the clock where a case depends on the date.
 */
#include "FakeTimeKeeper.h"
#include "FreshIni.h"
#include "HostJournal.h"
#include "HostPlatform.h"
#include "LogMsg.h"
#include "ManualTimer.h"
#include "Paths.h"
#include "PinHashFree.h"
#include "Scheduler.h"
#include "SettingsFiles.h"
#include "SysSettings.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>

#include <cmath>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
QByteArray IniBytes()
{
    return ReadAll(IniFilePath());
}

int IniMode()
{
    // The mask drops the file type and keeps the permission bits: a regular file with mode 0100600
    // gives 0600. A missing file gives -1, which no real mode can equal.
    struct stat status;
    return ::stat(QFile::encodeName(IniFilePath()).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
}

// Every operation that writes the settings file.
enum E_Writer
{
    eLastShow,
    eDefaultShowPin,
    eWingSerials,
    eLocation,
    eTime,
    eNetworkAndBacklight,
};

// Runs one writing operation on a SysSettings of its own. The clock is declared first so that it
// outlives the settings that point to it. The time zone gives SaveTime a key to store, since it
// removes empty ones and the file would otherwise hold nothing to check.
void Write(E_Writer writer)
{
    FakeTimeKeeper clock;
    clock.mSettings.TimeZone = "+2";
    SysSettings settings;
    settings.SetTimeKeeper(&clock);
    switch (writer) {
    case eLastShow:
        settings.SetLastShow("/home/op/TESSRA/SHOWS/Gala.kvt");
        break;
    case eDefaultShowPin:
        settings.SetDefaultShowPin("4711");
        break;
    case eWingSerials:
        settings.SetWingSerials(18, 52);
        break;
    case eLocation:
        settings.SaveLocation(52.37f, 4.89f);
        break;
    case eTime:
        settings.SaveTime();
        break;
    case eNetworkAndBacklight:
        settings.SaveSettings();
        break;
    }
}
}

// QFETCH passes values through QVariant, which needs the type declared. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(E_Writer)

Q_DECLARE_METATYPE(T_Location)

class SysSettingsTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QFile::remove(IniFilePath());
        HostJournal::Instance().Clear();
    }

    void versionStrings()
    {
        // These literals change with each new version or build; lastShowOnEmptyFile expects the
        // build number too, as "v12858".
        QCOMPARE(SysSettings::VersionString(), QStringLiteral("3.04"));
        QCOMPARE(SysSettings::BuildString(), QStringLiteral("12858"));
    }

    void backlightIsLimited_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("stored");
        // The range is 10 to 100 with both ends allowed: 9 is raised to 10 and 101 lowered to 100.
        // 255 is the most a BYTE can carry, so the cast in the test changes no row.
        QTest::newRow("0") << 0 << 10;
        QTest::newRow("9") << 9 << 10;
        QTest::newRow("10") << 10 << 10;
        QTest::newRow("55") << 55 << 55;
        QTest::newRow("100") << 100 << 100;
        QTest::newRow("101") << 101 << 100;
        QTest::newRow("255") << 255 << 100;
    }
    void backlightIsLimited()
    {
        QFETCH(int, level);
        QFETCH(int, stored);
        SysSettings settings;
        settings.SetBacklight(BYTE(level));
        QCOMPARE(int(settings.Backlight()), stored);
        // Kept, not written: SaveSettings writes it.
        QVERIFY(!QFile::exists(IniFilePath()));
    }

    void lastShowOnEmptyFile()
    {
        SysSettings::GetInstance()->SetLastShow("/home/op/TESSRA/SHOWS/Gala.kvt");
        // Storing the last show also writes the build entry. The whole file is compared, so a key
        // added to this operation must be added here as well.
        QCOMPARE(IniBytes(), QByteArray("[Build]\nVersion=v12858\n\n[Show]\nlast_show=/home/op/TESSRA/SHOWS/Gala.kvt\n"));
    }

    void defaultShowPinIsStoredHashed()
    {
        SysSettings* settings = SysSettings::GetInstance();
        QVERIFY(!SysSettings::HasDefaultShowPin());
        settings->SetDefaultShowPin("4711");
        const QByteArray ini = IniBytes();
        // A key without a group goes under [General] in an ini file.
        QVERIFY2(ini.startsWith("[General]\nDefault_Show="), ini.constData());
        // The hash is taken out before the search, since its own characters could contain 4711 by
        // chance.
        QVERIFY(!WithoutPinHashes(ini).contains("4711"));
        QVERIFY(SysSettings::HasDefaultShowPin());
        QVERIFY(SysSettings::CheckDefaultShowPin("4711"));
        QVERIFY(!SysSettings::CheckDefaultShowPin("4712"));
        QVERIFY(!SysSettings::CheckDefaultShowPin(""));

        // The same PIN again gets a fresh salt.
        settings->SetDefaultShowPin("4711");
        // Comparing the whole file is enough here: only the salt, and the hash made with it, can
        // differ.
        QVERIFY(IniBytes() != ini);
        QVERIFY(SysSettings::CheckDefaultShowPin("4711"));

        // An empty PIN removes the key; it is not stored as the hash of an empty text.
        settings->SetDefaultShowPin("");
        QVERIFY(!IniBytes().contains("Default_Show"));
        QVERIFY(!SysSettings::HasDefaultShowPin());
        // Having no PIN does not make an empty entry right: the check still fails, and
        // HasDefaultShowPin is what tells the two situations apart.
        QVERIFY(!SysSettings::CheckDefaultShowPin(""));
    }

    void plainPinOfAnOlderFileStillWorks()
    {
        WriteFile(IniFilePath(), "[General]\nDefault_Show=1234\n");
        QVERIFY(SysSettings::HasDefaultShowPin());
        // A wrong entry leaves the older file as it is.
        QVERIFY(!SysSettings::CheckDefaultShowPin("1235"));
        // The stored digits are only the start of this entry, so the comparison has to cover the
        // full length.
        QVERIFY(!SysSettings::CheckDefaultShowPin("12345"));
        QVERIFY(IniBytes().contains("Default_Show=1234"));
        // The first right entry replaces the digits with a hash.
        QVERIFY(SysSettings::CheckDefaultShowPin("1234"));
        // The check itself rewrote the file, so the next right entry is compared with the hash and
        // no longer with the digits.
        QVERIFY(!WithoutPinHashes(IniBytes()).contains("1234"));
        QVERIFY(SysSettings::HasDefaultShowPin());
        QVERIFY(SysSettings::CheckDefaultShowPin("1234"));
        QVERIFY(!SysSettings::CheckDefaultShowPin("1235"));
    }

    void wingSerials_data()
    {
        QTest::addColumn<uint>("wing1");
        QTest::addColumn<uint>("wing2");
        QTest::addColumn<QByteArray>("ini");
        QTest::newRow("both") << 18u << 52u << QByteArray("[WingSerials]\nWing1=18\nWing2=52\n");
        // 4294967295 is 2^32 - 1, the largest 32-bit unsigned value; kept as a signed int it would
        // come out as -1.
        QTest::newRow("largest") << 4294967295u << 1u << QByteArray("[WingSerials]\nWing1=4294967295\nWing2=1\n");
        // The serials are kept as a pair: a zero for either one removes both keys, so the file
        // ends up empty.
        QTest::newRow("second missing") << 18u << 0u << QByteArray("");
        QTest::newRow("first missing") << 0u << 52u << QByteArray("");
    }
    void wingSerials()
    {
        QFETCH(uint, wing1);
        QFETCH(uint, wing2);
        QFETCH(QByteArray, ini);
        // An earlier pair is stored first, so the rows with a zero show that old serials are
        // removed and not just that new ones are refused.
        SysSettings::GetInstance()->SetWingSerials(7, 9);
        SysSettings::GetInstance()->SetWingSerials(wing1, wing2);
        QCOMPARE(IniBytes(), ini);
    }

    void saveTimeRemovesEmptyKeys()
    {
        FakeTimeKeeper clock;
        // In order: NTP address, time zone, start and end of daylight saving. Only the address is
        // empty.
        clock.mSettings = {"", "+2", "3.5.0/2:0:0", "10.5.0/3:0:0"};
        SysSettings settings;
        settings.SetTimeKeeper(&clock);
        {
            // This object must be gone before SaveTime runs: its destructor puts the old address
            // on disk, where SaveTime then has to remove it.
            FreshSettings file(IniFilePath());
            file.setValue("Time/NtpAddress", "10.0.0.1");
        }
        settings.SaveTime();
        QCOMPARE(IniBytes(), QByteArray("[Time]\nDstEnd=10.5.0/3:0:0\nDstStart=3.5.0/2:0:0\nTimeZone=+2\n"));
    }

    void saveLocation()
    {
        SysSettings settings;
        QVERIFY(settings.SaveLocation(52.37f, 4.89f));
        QVERIFY(settings.LocationMatch());
        FreshSettings file(IniFilePath());
        QCOMPARE(file.value("Location/Latitude").toFloat(), 52.37f);
        QCOMPARE(file.value("Location/Longitude").toFloat(), 4.89f);
        // The type is checked as well because toFloat() would also accept a number stored as text.
        QCOMPARE(file.value("Location/Latitude").userType(), int(QMetaType::Float));

        // A latitude beyond 90 is more than refused: the location stored before is dropped, from
        // the object (both values become NaN) and from the file.
        QVERIFY(!settings.SaveLocation(91.0f, 10.0f));
        QVERIFY(!settings.LocationMatch());
        QVERIFY(std::isnan(settings.Latitude()));
        QVERIFY(std::isnan(settings.Longitude()));
        // This object read the file before the last write, so it must sync to see that the keys
        // are gone.
        file.sync();
        QVERIFY(!file.contains("Location/Latitude"));
        QVERIFY(!file.contains("Location/Longitude"));
        // NaN compares false with every limit, so a test written only as "below the minimum or
        // above the maximum" would let it through.
        QVERIFY(!settings.SaveLocation(NAN, 10.0f));
        QVERIFY(!settings.SaveLocation(10.0f, -180.5f));
        // The limits themselves are valid: -90 and 180 pass, while -180.5 above does not.
        QVERIFY(settings.SaveLocation(-90.0f, 180.0f));
    }

    void locationEquality_data()
    {
        QTest::addColumn<T_Location>("a");
        QTest::addColumn<T_Location>("b");
        QTest::addColumn<bool>("equal");
        // Coordinates are cut to hundredths, not rounded: 52.371 and 52.379 both give 52.37, and
        // 4.899 and 4.891 both give 4.89. Rounding would make 52.38 and 4.90 of the larger ones
        // and the two places would differ.
        QTest::newRow("same hundredths") << T_Location{52.371f, 4.899f} << T_Location{52.379f, 4.891f} << true;
        QTest::newRow("other hundredths") << T_Location{52.37f, 4.89f} << T_Location{52.36f, 4.89f} << false;
        QTest::newRow("other longitude") << T_Location{52.37f, 4.89f} << T_Location{52.37f, 4.88f} << false;
        QTest::newRow("nan with itself") << T_Location{NAN, 4.89f} << T_Location{NAN, 4.89f} << false;
        // A location that was never set equals nothing, not even another unset one, just as with
        // NaN.
        QTest::newRow("unset") << T_Location{} << T_Location{} << false;
    }
    void locationEquality()
    {
        QFETCH(T_Location, a);
        QFETCH(T_Location, b);
        QFETCH(bool, equal);
        QCOMPARE(a == b, equal);
        // The two operators must stay exact opposites, also in the NaN rows, where both sides hold
        // the same values and still count as different.
        QCOMPARE(a != b, !equal);
    }

    void osDateTime_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("argument");
        // Year, month, day, hour and minute without separators, then a dot and the seconds: 15
        // March 2024, 12:45:30.
        QTest::newRow("valid") << "202403151245.30" << "202403151245.30";
        // In zones that go from 2:00 to 3:00 that night this local time does not exist. It is
        // accepted all the same, so the check must not depend on the zone of the machine.
        QTest::newRow("hour of a daylight-saving gap") << "202403310230.00" << "202403310230.00";
        QTest::newRow("dashes") << "2024-03-15 12:45:30" << "";
        // The shape is right but the day is not: February 2024 has 29 days, so digits alone are
        // not enough.
        QTest::newRow("february 30") << "202402301245.30" << "";
        QTest::newRow("blank for a digit") << "2024031512 5.30" << "";
        QTest::newRow("no dot") << "20240315124530" << "";
        // A pattern that ends in $ would accept this, since $ also matches just before a final
        // line end.
        QTest::newRow("line end") << "202403151245.30\n" << "";
        QTest::newRow("month 13") << "202413151245.30" << "";
        QTest::newRow("shell text") << "202403151245.30;reboot" << "";
        QTest::newRow("substitution") << "$(reboot)" << "";
        QTest::newRow("empty") << "" << "";
    }
    void osDateTime()
    {
        QFETCH(QString, text);
        QFETCH(QString, argument);
        // Removed so that the line looked for below can only come from this row.
        QFile::remove(LogFilePath());
        QCOMPARE(SysSettings::GetInstance()->SetOsDateTime(text), !argument.isEmpty());
        const QList<T_HostRequest> entries = HostJournal::Instance().Entries();
        // A refused text must not reach the host at all, not even in a shortened or corrected
        // form.
        if (argument.isEmpty()) {
            QVERIFY(entries.isEmpty());
            return;
        }
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].action, E_HostAction::Clock);
        QCOMPARE(entries[0].program, QStringLiteral("date"));
        // The text travels as one argument of its own in a list, not as part of a command line.
        QCOMPARE(entries[0].arguments, (QStringList{"-s", argument}));
        QFile log(LogFilePath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains("[SysSettings] Setting OS Date/Time to " + argument.toLatin1()));
    }

    void boardModel()
    {
        auto& host = static_cast<HostPlatform&>(Platform::Get());
        const QString root = QDir::tempPath() + "/sysroot";
        host.SetSystemRoot(root);
        // The empty result for a missing file is not kept, or the next call could not find the
        // model.
        QCOMPARE(SysSettings::BoardModel(), QString());
        // The explicit length of 31 takes in the zero byte after the 30 characters of text; the
        // model must come back without it. The result also drops the maker's name and puts the
        // number after "Model".
        WriteFile(root + "/proc/device-tree/model", QByteArray("Raspberry Pi 3 Model B Rev 1.2\0", 31));
        QCOMPARE(SysSettings::BoardModel(), QStringLiteral("Model 3 B Rev 1.2"));
        // Kept once found.
        WriteFile(root + "/proc/device-tree/model", "Other board");
        QCOMPARE(SysSettings::BoardModel(), QStringLiteral("Model 3 B Rev 1.2"));
        // The platform object is shared, so later cases would otherwise look under this test's
        // folder.
        host.SetSystemRoot(QString());
    }

    void loadGivesDefaultsForAMissingFile()
    {
        FakeTimeKeeper clock;
        SysSettings settings;
        settings.SetTimeKeeper(&clock);
        // A value other than the default, so that the 100 below shows Load resetting it and not
        // just leaving it alone.
        settings.SetBacklight(40);
        QSignalSpy dateTime(&settings, &SysSettings::DateTimeChange);
        FreshSettings file(IniFilePath());
        settings.Load(file);
        QCOMPARE(int(settings.Backlight()), 100);
        QCOMPARE(clock.mSettings.TimeZone, QStringLiteral("10"));
        QCOMPARE(clock.mSettings.NtpAddress, QString());
        QCOMPARE(clock.mSettings.DstStart, QString());
        QVERIFY(std::isnan(settings.Latitude()));
        QCOMPARE(dateTime.size(), 1);
        // Loading writes nothing: the defaults stay in memory and no file appears.
        QVERIFY(!QFile::exists(IniFilePath()));
    }

    void loadReadsTheFile()
    {
        WriteFile(IniFilePath(), "[Settings]\nBacklight=5\n[Time]\nTimeZone=-3:30\nNtpAddress=10.0.0.8\n"
                                 "[Location]\nLatitude=52.5\nLongitude=13.25\n");
        // The one instance: loading the network must not write the file
        // while it is being read.
        FakeTimeKeeper clock;
        SysSettings& settings = *SysSettings::GetInstance();
        settings.SetTimeKeeper(&clock);
        QSignalSpy saves(&settings, &SysSettings::ListenersRestart);
        FreshSettings file(IniFilePath());
        settings.Load(file);
        // The clock is local while the settings live on, so it must be detached before the case
        // ends. Keep checks out of the lines between the two calls: a failed one returns at once
        // and would leave the shared instance pointing to a dead object.
        settings.SetTimeKeeper(nullptr);
        QVERIFY(saves.isEmpty());
        QCOMPARE(int(settings.Backlight()), 10);
        QCOMPARE(clock.mSettings.TimeZone, QStringLiteral("-3:30"));
        QCOMPARE(clock.mSettings.NtpAddress, QStringLiteral("10.0.0.8"));
        QCOMPARE(settings.Latitude(), 52.5f);
        QCOMPARE(settings.Longitude(), 13.25f);
        // The 5 is raised to 10 in memory only; the file keeps what it had.
        QVERIFY(IniBytes().contains("Backlight=5\n"));
    }

    void clockCheckWaitsForAPlausibleYear()
    {
        FakeTimeKeeper clock;
        clock.mNow = QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC);
        SysSettings settings;
        // Set before Load, which leaves this timer running when it finds the year too early.
        auto* check = new ManualRepeatingTimer(SysSettings::cClockCheckMs);
        settings.SetClockCheckTimer(check);
        settings.SetTimeKeeper(&clock);
        QSignalSpy dateTime(&settings, &SysSettings::DateTimeChange);
        FreshSettings file(IniFilePath());
        settings.Load(file);
        QVERIFY(dateTime.isEmpty());
        QVERIFY(check->IsActive());

        // The last minute of 2020 is still too early.
        clock.mNow = QDateTime(QDate(2020, 12, 31), QTime(23, 59), Qt::UTC);
        // Fire returns how many of the asked ticks took place: all three here, as the timer goes
        // on while the year is too early.
        QCOMPARE(check->Fire(3), 3);
        QVERIFY(dateTime.isEmpty());

        clock.mNow = QDateTime(QDate(2021, 1, 1), QTime(0, 0), Qt::UTC);
        // Only one of three ticks takes place: the first sees 2021, sends the signal and stops the
        // timer, so the signal cannot come twice.
        QCOMPARE(check->Fire(3), 1);
        QCOMPARE(dateTime.size(), 1);
        QVERIFY(!check->IsActive());
    }

    // The file keeps the PIN hash and pass phrases: whichever operation
    // writes it, it is its owner's alone, also when an older console left it
    // readable to everyone.
    void settingsFileIsPrivate_data()
    {
        QTest::addColumn<E_Writer>("writer");
        QTest::addColumn<bool>("olderFile");
        const QList<QPair<const char*, E_Writer>> writers = {
            {"last show", eLastShow}, {"PIN", eDefaultShowPin}, {"wing serials", eWingSerials},
            {"location", eLocation},  {"time", eTime},          {"network and backlight", eNetworkAndBacklight}};
        // Every writer gets two rows, because creating a file and replacing one with wider
        // permissions can go wrong separately. A new E_Writer value needs an entry in the list
        // above as well as a case in Write.
        for (const auto& writer : writers) {
            QTest::newRow(qPrintable(QString("%1, new file").arg(writer.first))) << writer.second << false;
            QTest::newRow(qPrintable(QString("%1, older file").arg(writer.first))) << writer.second << true;
        }
    }
    void settingsFileIsPrivate()
    {
        QFETCH(E_Writer, writer);
        QFETCH(bool, olderFile);
        if (olderFile) {
            WriteFile(IniFilePath(), "[General]\nDefault_Show=1234\n");
            // The mode is set explicitly, since the one a new file gets depends on the umask of
            // the test run.
            QVERIFY(::chmod(QFile::encodeName(IniFilePath()).constData(), 0644) == 0);
        }
        Write(writer);
        QCOMPARE(IniMode(), 0600);
        QVERIFY(!IniBytes().isEmpty());
    }

    void readingNarrowsAnOlderFile()
    {
        WriteFile(IniFilePath(), "[General]\nDefault_Show=1234\n");
        QVERIFY(::chmod(QFile::encodeName(IniFilePath()).constData(), 0664) == 0);
        QVERIFY(SysSettings::CheckDefaultShowPin("1234"));
        QCOMPARE(IniMode(), 0600);
        // Reading a missing file makes none.
        QFile::remove(IniFilePath());
        QVERIFY(!SysSettings::HasDefaultShowPin());
        QVERIFY(!QFile::exists(IniFilePath()));
    }

    // A write replaces the file in one rename: a power cut leaves the old
    // file or the new one, never half of one. A second name of the old file
    // keeps seeing the old contents.
    void settingsFileIsReplacedWhole()
    {
        WriteFile(IniFilePath(), "[Show]\nlast_show=/old.kvt\n");
        const QString oldName = IniFilePath() + ".old";
        // A hard link gives the same file a second name. Writing in place would change what both
        // names show; a rename only moves the settings name to a new file, so the old name still
        // reads /old.kvt.
        QVERIFY(::link(QFile::encodeName(IniFilePath()).constData(), QFile::encodeName(oldName).constData()) == 0);
        SysSettings::GetInstance()->SetLastShow("/new.kvt");
        QCOMPARE(ReadAll(oldName), QByteArray("[Show]\nlast_show=/old.kvt\n"));
        QVERIFY(IniBytes().contains("last_show=/new.kvt"));
        // init removes only the settings file itself, so this name has to go here.
        QFile::remove(oldName);
    }

    void schedulerClockAndTimeRules()
    {
        // The machine's own file is only looked at, before and after, to show that the request
        // below did not touch it.
        const QFileInfo ntpConf("/etc/ntp.conf");
        const bool ntpConfExisted = ntpConf.exists();
        const QDateTime ntpConfChanged = ntpConf.lastModified();
        Scheduler scheduler;
        scheduler.SetTimeSettings({"", "10", "", ""});
        const QDateTime before = QDateTime::currentDateTimeUtc();
        const QDateTime now = scheduler.CurrentDateTime();
        QCOMPARE(now.offsetFromUtc(), 10 * 3600);
        // secsTo compares instants, so the ten-hour offset does not count; only the few moments
        // between the two readings do.
        QVERIFY(qAbs(before.secsTo(now)) < 5);

        T_TimeSettings time{"10.0.0.1", "-3:30", "3.5.0/2:0:0", ""};
        QVERIFY(scheduler.IsValidTimeSettings(time));
        scheduler.SetTimeSettings(time);
        // The sign covers the minutes too: -3:30 is -(10800 + 1800) = -12600 seconds, not -10800 +
        // 1800 = -9000.
        QCOMPARE(scheduler.CurrentDateTime().offsetFromUtc(), -(3 * 3600 + 30 * 60));
        const QList<T_HostRequest> ntp = HostJournal::Instance().Entries(E_HostAction::Ntp);
        // The first settings had no NTP address and made no request, so the only one comes from
        // 10.0.0.1.
        QCOMPARE(ntp.size(), 1);
        QVERIFY(ntp[0].fileText.contains("server 10.0.0.1 iburst"));
        scheduler.SetTimeSettings(time);
        // Setting the same values again asks for nothing new, so the count stays at one.
        QCOMPARE(HostJournal::Instance().Entries(E_HostAction::Ntp).size(), 1);
        // Recorded, never carried out on this machine.
        QFileInfo after("/etc/ntp.conf");
        QCOMPARE(after.exists(), ntpConfExisted);
        QCOMPARE(after.lastModified(), ntpConfChanged);

        // Each of these has one bad field: a zone of 25 hours, an address of three parts, a rule
        // with month 13 and a rule with hour 25.
        QVERIFY(!scheduler.IsValidTimeSettings({"", "25", "", ""}));
        QVERIFY(!scheduler.IsValidTimeSettings({"10.0.0", "1", "", ""}));
        QVERIFY(!scheduler.IsValidTimeSettings({"", "1", "13.1.0", ""}));
        QVERIFY(!scheduler.IsValidTimeSettings({"", "1", "3.5.0/25:0:0", ""}));
    }
};

TESSRA_TEST_MAIN(SysSettingsTest)
#include "tst_syssettings.moc"
