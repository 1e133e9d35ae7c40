#pragma once

#include <QByteArray>
#include <QString>

// Gives the test process a fresh HOME and TMPDIR below a new temporary folder
// and the offscreen platform, so that no test reads or writes the real home
// folder or temporary folder. Build it before the application object; the
// folder is removed when it goes (set TESSRA_KEEP_SANDBOX=1 to keep it).
class TestSandbox
{
public:
    TestSandbox();
    ~TestSandbox();

    TestSandbox(const TestSandbox&) = delete;
    TestSandbox& operator=(const TestSandbox&) = delete;

    QString Root() const { return mRoot; }
    QString Home() const;
    QString Temp() const;

private:
    QString mRoot;
    QByteArray mOldHome;
    QByteArray mOldTmp;
};
