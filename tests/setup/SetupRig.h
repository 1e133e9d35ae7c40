#pragma once

#include "FormGeometry.h"
#include "PageTestBase.h"
#include "Paths.h"
#include "ShowSeam.h"
#include "SysSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

// The setup pages among the program's pages (PageTestBase) under the
// console's style sheet, in the active window (a keyboard's shortcuts and
// text fields work only there), the operator answering boxes and PIN prompts
// on the real pages. Behind the show seam stands a show whose default-show
// save writes default.kvt as the window's does: four digits or nothing as
// the PIN, the PIN kept only once the file is written.
class SetupPagesTest : public PageTestBase
{
protected:
    int mDefaultSaves = 0;
    OperatorAnswers* mOperator = nullptr;

    void StartRig()
    {
        QString why;
        QVERIFY2(FormGeometry::UseConsoleStyleSheet(&why), qPrintable(why));
        ShowSeam::T_Show show;
        show.displayName = [] { return QStringLiteral("Gig.kvt"); };
        show.showPath = [](bool) { return ShowsPath() + QStringLiteral("Gig.kvt"); };
        show.saveDefaultShow = [this](const QString& pin, QString* failure) {
            ++mDefaultSaves;
            static const QRegularExpression cPin(QStringLiteral("^[0-9]{4}$"));
            if (!pin.isEmpty() && !cPin.match(pin).hasMatch())
                return false;
            QDir().mkpath(DataPath());
            QFile file(DefaultShowPath());
            if (!file.open(QIODevice::WriteOnly) || file.write("[Version]\n") <= 0) {
                if (failure)
                    *failure = QStringLiteral("Unable to save the default show.");
                return false;
            }
            file.close();
            if (!pin.isEmpty())
                SysSettings::GetInstance()->SetDefaultShowPin(pin);
            return true;
        };
        ShowSeam::Install(show);
        StartPages();
        mFrame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(mFrame));
    }

    void StopRig()
    {
        StopPages();
        ShowSeam::Install({});
    }

    // A fresh operator for each test, Home on top.
    void NewOperator()
    {
        mOperator = new OperatorAnswers(this);
        mOperator->SetDoublePressTimer(mDblPress);
        mDefaultSaves = 0;
    }

    void DropOperator()
    {
        delete mOperator;
        mOperator = nullptr;
        GoHome();
    }

    // The page opened from Home; false when it did not come on top.
    static bool Open(E_PageId id)
    {
        if (!WaitIdle())
            return false;
        emit gGuiNavigator.GoHome();
        if (!WaitIdle())
            return false;
        gGuiNavigator.GotoPage(id);
        return WaitIdle() && gGuiNavigator.CurrentPageId() == id;
    }

    template <typename T>
    static T* Named(E_PageId id, const char* name)
    {
        return Child<T>(gGuiNavigator.GetPage(id), name);
    }

    static QByteArray SettingsFile()
    {
        QFile file(IniFilePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};
