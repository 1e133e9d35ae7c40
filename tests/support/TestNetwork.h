#pragma once

#include <QString>
#include <QStringList>

// Builds network interfaces for tests that need more than loopback: named
// interfaces ("eth0", "wlan0") and veth pairs, optionally with one end moved
// into a named namespace. It works only inside the private network namespace
// the test suite runs in, never in the machine's own, and removes what it
// made, by name, when it goes.
class TestNetwork
{
public:
    TestNetwork();
    ~TestNetwork();

    TestNetwork(const TestNetwork&) = delete;
    TestNetwork& operator=(const TestNetwork&) = delete;

    // True inside a network namespace of the suite's own (the test command
    // runs the suite in one). Tests that need interfaces skip otherwise.
    static bool IsPrivateNamespace();

    // The name a namespace that the test calls name really has. Named
    // namespaces are files in the machine's /run/netns, shared by every
    // suite run on the machine, so each run's names carry a mark of their
    // own: two runs at once never take or remove each other's. Every
    // operation below maps the names it is given through this.
    static QString NamespaceName(const QString& name);

    // An interface that is up and running under this name. It is one end of
    // a veth pair (not every kernel has dummy interfaces) whose other end
    // waits, out of sight, in the namespace "tessra-sink".
    bool AddInterface(const QString& name, const QString& cidrAddress = QString());
    bool AddVethPair(const QString& name, const QString& peerName);
    // Moves peer into a new named namespace (made here, removed at the end).
    bool MoveToNamespace(const QString& interfaceName, const QString& namespaceName);
    bool SetAddress(const QString& name, const QString& cidrAddress, const QString& namespaceName = QString());
    bool SetUp(const QString& name, const QString& namespaceName = QString());
    void Remove(const QString& name);
    // Waits (up to the suite's hang bound) until the kernel reports the
    // interface running.
    static bool AwaitRunning(const QString& name);

private:
    static int Ip(const QStringList& arguments);

    QStringList mInterfaces;
    QStringList mNamespaces;
};
