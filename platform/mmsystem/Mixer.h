// The system mixer's volume controls. This machine offers no mixer device:
// there are none to count and every query finds no device.
#pragma once

#include "platform/win32/WinTypes.h"

using MMRESULT = UINT;
using HMIXEROBJ = void*;

constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;

constexpr DWORD MIXER_OBJECTF_MIXER = 0x0;
constexpr DWORD MIXER_GETLINEINFOF_COMPONENTTYPE = 0x3;
constexpr DWORD MIXER_GETLINECONTROLSF_ONEBYTYPE = 0x2;
constexpr DWORD MIXER_GETCONTROLDETAILSF_VALUE = 0x0;
// Equal to the get flag: reading and writing are told apart by the function called, not by this
// value.
constexpr DWORD MIXER_SETCONTROLDETAILSF_VALUE = 0x0;
constexpr DWORD MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC = 0x1005;
constexpr DWORD MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT = 0x1008;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_VOLUME = 0x50030001;

struct MIXERCAPSA {
    WORD wMid;
    WORD wPid;
    UINT vDriverVersion;
    char szPname[32];
    DWORD fdwSupport;
    DWORD cDestinations;
};

// For a query by component type the caller fills in cbStruct and dwComponentType; the dwLineID of
// the answer then picks the line whose controls are asked for.
struct MIXERLINEA {
    DWORD cbStruct;
    DWORD dwDestination;
    DWORD dwSource;
    DWORD dwLineID;
    DWORD fdwLine;
    // As wide as a pointer: after five DWORDs it sits at offset 20 in a 32-bit build and, with
    // padding, at 24 in a 64-bit one.
    uintptr_t dwUser;
    DWORD dwComponentType;
    DWORD cChannels;
    DWORD cConnections;
    DWORD cControls;
    char szShortName[16];
    char szName[64];
};

struct MIXERCONTROLA {
    DWORD cbStruct;
    DWORD dwControlID;
    DWORD dwControlType;
    DWORD fdwControl;
    DWORD cMultipleItems;
    char szShortName[16];
    char szName[64];
    DWORD dwMinimum;
    DWORD dwMaximum;
};

struct MIXERLINECONTROLSA {
    DWORD cbStruct;
    DWORD dwLineID;
    DWORD dwControlType; // the type asked for with MIXER_GETLINECONTROLSF_ONEBYTYPE
    DWORD cControls;
    DWORD cbmxctrl;
    // The caller's own array, with room for cControls entries of cbmxctrl bytes each.
    MIXERCONTROLA* pamxctrl;
};

struct MIXERCONTROLDETAILS_UNSIGNED {
    DWORD dwValue;
};

struct MIXERCONTROLDETAILS {
    DWORD cbStruct;
    DWORD dwControlID;
    DWORD cChannels;
    DWORD cMultipleItems;
    DWORD cbDetails;
    // The caller's values, cbDetails bytes apiece; for a volume control they are
    // MIXERCONTROLDETAILS_UNSIGNED.
    void* paDetails;
};

UINT mixerGetNumDevs();
MMRESULT mixerGetDevCapsA(UINT mixer, MIXERCAPSA* caps, UINT size);
MMRESULT mixerGetLineInfoA(HMIXEROBJ mixer, MIXERLINEA* line, DWORD flags);
MMRESULT mixerGetLineControlsA(HMIXEROBJ mixer, MIXERLINECONTROLSA* controls, DWORD flags);
MMRESULT mixerGetControlDetailsA(HMIXEROBJ mixer, MIXERCONTROLDETAILS* details, DWORD flags);
MMRESULT mixerSetControlDetails(HMIXEROBJ mixer, MIXERCONTROLDETAILS* details, DWORD flags);
