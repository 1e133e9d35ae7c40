#pragma once

#include <QMetaType>
#include <QtGlobal>

// The console's shared scalar types. They appear by name in signal and slot
// signatures, so they are registered with the meta-type system (see
// RegisterSharedMetaTypes) and queued connections can carry them.
typedef quint8 BYTE;
typedef quint16 WORD;
typedef quint32 DWORD;

// A 16-bit level: 0..65535, 65535 is full. Registered as an alias of the same
// type as WORD, so a connection written with one name matches the other.
typedef quint16 INTENSITY;

// The board a message comes from or goes to.
enum E_DeviceType : int
{
    eSurface = 0,
    eWing1 = 1,
    eWing2 = 2
};

// A touch as the surface passes it on: type 1 press, 2 move, anything else
// release; then a spare byte and the position in screen pixels.
struct T_TouchEvent
{
    BYTE type = 0;
    BYTE reserved = 0;
    WORD x = 0;
    WORD y = 0;
};

// Kind of a message box: a question with its buttons, or a notice with OK.
enum E_MsgKind : int
{
    eMsgYesNoCancel = 0,
    eMsgYesNo = 1,
    eMsgInfo = 2,
    eMsgError = 3
};

// Answer of a message box.
enum E_MsgResult : int
{
    eMsgYesOk = 1,
    eMsgNo = 2,
    eMsgCancel = 4
};

// Action code a page sends to the top-level window.
enum E_Action : int
{
    eActionNewShow = 0,
    eActionLoad = 1,
    eActionImport = 2,
    eActionSaveHome = 3,
    eActionSaveAs = 4,
    eActionExport = 5,
    eActionQuit = 6,
    eActionReboot = 7,
    eActionFirmwareUpdate = 8,
    eActionLock = 9,
    eActionStartTestProgram = 10
};

// Phase of an interactive edit.
enum E_ModifyOp : int
{
    eModifyPress = 0,
    eModifyDrag = 1,
    eModifyRelease = 2
};

// How a colour or pan/tilt edit spreads over the selected channels, counted
// in selection order.
enum E_FanMode : int
{
    eFanOff = 0,         // every channel takes the same change
    eFanCentered = 1,    // the first the whole change, the middle none, the last its mirror image
    eFanDirectional = 2, // the first none, the last the whole change
    eFanCircle = 3,      // colour: around the base hue; pan/tilt: no channel moves
    eFanSymmetrical = 4  // the ends none, the middle the whole change (V-shape for pan/tilt)
};

// Registers BYTE, WORD, DWORD, INTENSITY and the shared records for queued
// and string-based connections. Safe to call more than once.
void RegisterSharedMetaTypes();

Q_DECLARE_METATYPE(T_TouchEvent)
