#pragma once

#include "Types.h"

// The serial protocol between the console and its boards (the surface and
// up to two fader wings). One definition, shared by the console's device code
// and by anything that plays a board (the test boards), so that both sides
// always agree on the layout.
namespace LinkProtocol
{
// USB ids of the boards.
const quint16 cVendorId = 0xDDDD;
const quint16 cProductSurface = 0xDD05;
const quint16 cProductWingOld = 0xDD04;  // older wing: no LED or backlight messages
const quint16 cProductWing = 0xDD06;
const quint16 cWingProductMask = 0xFFFD;  // id AND mask == cProductWingOld for both wings

// Every frame is made of whole enciphered blocks of 16 little-endian words.
const int cBlockSize = 64;
const int cBlockWords = 16;
const int cHeaderSize = 4;
// Payload byte count in the length field; the bits above carry noise.
const quint16 cLengthMask = 0x3FF;
// A received message claiming this payload length or more is not taken.
const quint16 cMaxRxLength = 519;

// Rounded size of a message of total length t (header included): the next
// whole block above t, one block more than needed when t fills its blocks.
inline quint16 RoundedSize(int total)
{
    return quint16((total + cBlockSize) & 0xFFC0);
}

// The marker that ends every frame towards a board (written over the random
// tail at the offset the tail's first byte gives). The filler bytes never
// take the value 255, so the marker's 255s tell it apart from the filler.
const BYTE cFrameMarker[4] = {0xFF, 0x54, 0x73, 0xFF};
const int cMinTail = 5;   // tail length p is cMinTail..cMaxTail
const int cMaxTail = 63;

// Command letters, board to console.
const char cCmdStatus = 'S';
const char cCmdInfo = 'I';
const char cCmdTouch = 't';
const char cCmdSurface = 's';
const char cCmdSniff = 'D';
// Command letters, console to board ('I' is also the info request).
const char cCmdInfoRequest = 'I';
const char cCmdLeds = 'C';
const char cCmdDmx = 'D';
const char cCmdBacklight = 'p';
const char cCmdSniffMode = 'F';
const char cCmdReset = 'E';
const BYTE cStartByte = 'U';

// Payload lengths.
const quint16 cStatusLength = 18;
const quint16 cInfoLength = 22;
const quint16 cTouchLength = 6;
const quint16 cSurfaceLength16 = 90;  // layout byte 1: 16-bit faders
const quint16 cSurfaceLength8 = 49;   // every other layout: 8-bit faders
const quint16 cSniffLength = 2;
const quint16 cLedLength = 64;
const quint16 cDmxLength = 514;
const quint16 cBacklightLength = 2;
const quint16 cSniffModeLength = 2;
const quint16 cResetLength = 4;

// Surface message layout (offsets within the payload).
const int cSurfaceKeyCount = 0;
const int cSurfaceLayout = 2;
const BYTE cLayout16 = 1;
const int cSurfaceKeys16 = 84;
const int cSurfaceFaders16 = 4;
const int cSurfaceKeys8 = 3;
const int cSurfaceFaders8 = 9;
const int cNumKeyBytes = 6;
const int cNumKeys = 48;
const int cNumFaders = 36;

// Info message layout.
const int cInfoSerial = 0;
const int cInfoHwRevision = 4;
const int cInfoBootVersion = 6;
const int cInfoFwVersion = 10;
const int cInfoProductId = 16;
const DWORD cNoSerial = 0xFFFFFFFF;

// Status message layout.
const int cStatusVolt12 = 8;
const int cStatusVolt5 = 10;
const int cStatusRunTime = 12;

// Receive buffer: nine blocks, one DMX frame's worth.
const int cRxBufferSize = 576;
// Largest frame towards a board: the DMX message rounded, plus the longest tail.
const int cMaxFrameSize = 576 + cMaxTail;

// Little-endian access to the message bytes.
inline quint16 GetU16(const BYTE* p)
{
    return quint16(p[0] | (p[1] << 8));
}
inline quint32 GetU32(const BYTE* p)
{
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}
inline void PutU16(BYTE* p, quint16 v)
{
    p[0] = BYTE(v);
    p[1] = BYTE(v >> 8);
}
inline void PutU32(BYTE* p, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = BYTE(v >> (8 * i));
}

// A surface message in the 16-bit layout, as the parser hands it on: every
// key up, every fader at 0.
const int cSurfaceMessage16Size = cHeaderSize + cSurfaceLength16;
inline void PutIdleSurface16(BYTE (&message)[cSurfaceMessage16Size])
{
    for (BYTE& byte : message)
        byte = 0;
    message[0] = cStartByte;
    message[1] = BYTE(cCmdSurface);
    PutU16(message + 2, cSurfaceLength16);
    message[cHeaderSize + cSurfaceKeyCount] = cNumKeyBytes;
    message[cHeaderSize + cSurfaceLayout] = cLayout16;
}
}

// One message, the same in both directions. A record built for sending has
// room for the largest message (DMX) rounded to whole blocks.
struct T_HostCommand
{
    BYTE start = LinkProtocol::cStartByte;
    BYTE command = 0;
    BYTE length[2] = {0, 0};
    BYTE payload[LinkProtocol::cRxBufferSize - LinkProtocol::cHeaderSize] = {};

    void SetLength(quint16 value) { LinkProtocol::PutU16(length, value); }
    quint16 Length() const { return LinkProtocol::GetU16(length); }
};
static_assert(sizeof(T_HostCommand) == LinkProtocol::cRxBufferSize, "a host command is packed bytes");
