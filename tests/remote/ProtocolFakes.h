#pragma once

#include "FakeRemoteHost.h"
#include "FakeStreamIo.h"
#include "RemoteNode.h"
#include "RemoteTestSupport.h"
#include "VexaProtocol.h"

#include <memory>

// A protocol on the fake sockets of io, open on their eth0, with host
// installed as a fresh one: traffic log on, no show of another console
// open, an empty log.
inline void OpenProtocol(FakeStreamIo& io, FakeRemoteHost& host, std::unique_ptr<VexaProtocol>& protocol)
{
    io.entries = FakeStreamIo::ConsoleEntries();
    host = FakeRemoteHost();
    VexaProtocol::InstallHost(&host);
    VexaProtocol::SetTrafficLog(true);
    protocol.reset(new VexaProtocol(&io));
    protocol->Start();
    gRemoteShowNode.clear();
    // The budget of lines other hosts cause starts afresh for each case.
    PeerLogScope::SetClock({});
    ClearLog();
}

inline void CloseProtocol(std::unique_ptr<VexaProtocol>& protocol)
{
    protocol.reset();
    VexaProtocol::InstallHost(nullptr);
    gRemoteShowNode.clear();
}
