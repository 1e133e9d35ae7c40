#pragma once

#include "BoundedShowFile.h"
#include "Types.h"

#include <QString>

class QTcpServer;
class QUdpSocket;

// What arrives or leaves: the kind of endpoint of a trigger.
enum E_TriggerType : int
{
    eTriggerOsc = 0,
    eTriggerUdp = 1,
    eTriggerTcp = 2,
    eTriggerContact = 3,
    eTriggerTypeCount = 4
};

// The characters the editor admits for a message; a received text is always
// compared exactly, whatever the format.
enum E_TriggerFormat : int
{
    eFormatAscii = 0,
    eFormatHex = 1,
    eFormatDec = 2,
    eFormatCount = 3
};

enum E_TriggerAction : int
{
    eActionPlayMemory = 0,
    eActionNextCue = 1,
    eActionLiveOverride = 2,
    eActionEvac = 3,
    eActionCueChange = 4,
    eActionAllCuesOff = 5,
    eActionCount = 6,
    // What an older show file without an action holds: it fails validation.
    eActionNone = 7
};

// How a Contact trigger follows its contact.
enum E_GpiMode : int
{
    eGpiToggle = 0,
    eGpiLatch = 1,
    eGpiOn = 2,
    eGpiModeCount = 3
};

// One remote trigger, a plain value copied between the list, the pages and
// the undo commands. Only an entry of the trigger list owns an endpoint; a
// copy taken out of the list carries none (both handles null).
struct T_Trigger
{
    static constexpr WORD cNone = 65535;
    static constexpr int cNumContacts = 3;
    static constexpr int cNoContact = 3;
    static constexpr DWORD cMaxFadeMs = 1800000;
    // The longest name the editor takes: what a show keeps of it.
    static constexpr int cMaxNameLength = BoundedShowFile::cMaxNameLength;

    int Id = -1;
    bool Active = true;
    QString Name;
    int Type = eTriggerUdp;
    int Format = eFormatAscii;
    int Action = eActionPlayMemory;
    int GpiMode = eGpiToggle;
    WORD Memory = cNone;
    WORD Scene = cNone;
    BYTE Level = 100;
    DWORD FadeTime = 0;
    bool Invert = false;
    int Contact = 0;
    bool PanicOn = true;
    bool AllCuesOff = false;
    int PanicOffInput = cNoContact;
    QString Message;
    QString IpAddress;
    WORD Port = 0;
    QTcpServer* TcpServer = nullptr;
    QUdpSocket* UdpSocket = nullptr;

    bool IsNetwork() const { return Type >= eTriggerOsc && Type <= eTriggerTcp; }
    bool IsContact() const { return Type == eTriggerContact; }

    // A copy of the settings alone, without the endpoint handles.
    T_Trigger Settings() const;
    // Exchanges every settings field with other; each keeps its handles.
    void SwapSettings(T_Trigger& other);
};

// The editor's change check: the fields that matter for the action.
bool operator==(const T_Trigger& a, const T_Trigger& b);
bool operator!=(const T_Trigger& a, const T_Trigger& b);

// Every field the show file keeps (what Settings() copies, Id aside): the
// editor asks before it drops any change, a message or a port included.
bool SameTriggerSettings(const T_Trigger& a, const T_Trigger& b);
