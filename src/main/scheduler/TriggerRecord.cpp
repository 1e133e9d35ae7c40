/*
 * Copies, exchanges and compares trigger records. Settings and SwapSettings keep endpoint handles
 * with the record that owns them, so a copy from Settings never shares a socket. Of the two
 * comparisons, operator== reads only the fields its switch picks for the action, while
 * SameTriggerSettings reads the full set whatever the action.
 */
#include "TriggerRecord.h"

#include <utility>

T_Trigger T_Trigger::Settings() const
{
    T_Trigger copy = *this;
    copy.TcpServer = nullptr;
    copy.UdpSocket = nullptr;
    return copy;
}

void T_Trigger::SwapSettings(T_Trigger& other)
{
    // The whole-record swap carries the handles across too, so the next two lines swap them back.
    // Id does change sides.
    std::swap(*this, other);
    std::swap(TcpServer, other.TcpServer);
    std::swap(UdpSocket, other.UdpSocket);
}

bool operator==(const T_Trigger& a, const T_Trigger& b)
{
    if (a.Name != b.Name || a.Type != b.Type || a.Format != b.Format || a.Action != b.Action ||
        a.Active != b.Active)
        return false;
    // Action and Type are already known to be equal here, so testing those of a is enough.
    switch (a.Action) {
    case eActionPlayMemory:
        return a.Memory == b.Memory && a.Scene == b.Scene && a.Level == b.Level && a.FadeTime == b.FadeTime;
    case eActionLiveOverride:
    case eActionEvac:
        return a.PanicOn == b.PanicOn;
    default:
        if (a.Type == eTriggerContact)
            return a.Contact == b.Contact && a.GpiMode == b.GpiMode && a.Invert == b.Invert;
        return a.IpAddress == b.IpAddress && a.Port == b.Port && a.Message == b.Message;
    }
}

bool operator!=(const T_Trigger& a, const T_Trigger& b)
{
    return !(a == b);
}

bool SameTriggerSettings(const T_Trigger& a, const T_Trigger& b)
{
    return a.Active == b.Active && a.Name == b.Name && a.Type == b.Type && a.Format == b.Format &&
           a.Action == b.Action && a.GpiMode == b.GpiMode && a.Memory == b.Memory && a.Scene == b.Scene &&
           a.Level == b.Level && a.FadeTime == b.FadeTime && a.Invert == b.Invert && a.Contact == b.Contact &&
           a.PanicOn == b.PanicOn && a.AllCuesOff == b.AllCuesOff && a.PanicOffInput == b.PanicOffInput &&
           a.Message == b.Message && a.IpAddress == b.IpAddress && a.Port == b.Port;
}
