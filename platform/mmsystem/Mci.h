// The media control interface for compact-disc audio. This machine offers no
// CD device: opening one fails and every other command finds no device.
#pragma once

#include "platform/win32/WinTypes.h"

using MCIERROR = DWORD;
using MCIDEVICEID = UINT;
using DWORD_PTR = uintptr_t;

// The one message whose parameters are looked at; a command with any other value gets
// MCIERR_INVALID_DEVICE_ID.
constexpr UINT MCI_OPEN = 0x0803;
constexpr UINT MCI_CLOSE = 0x0804;
constexpr UINT MCI_PLAY = 0x0806;
constexpr UINT MCI_STOP = 0x0808;
constexpr UINT MCI_SET = 0x080D;
constexpr UINT MCI_STATUS = 0x0814;

constexpr DWORD MCI_NOTIFY = 0x1;
constexpr DWORD MCI_WAIT = 0x2;
constexpr DWORD MCI_FROM = 0x4;
constexpr DWORD MCI_TO = 0x8;
constexpr DWORD MCI_TRACK = 0x10;
// Tells that lpstrDeviceType is filled in, though the open command here reads that pointer without
// looking at the flags.
constexpr DWORD MCI_OPEN_TYPE = 0x2000;
constexpr DWORD MCI_STATUS_ITEM = 0x100;
constexpr DWORD MCI_SET_TIME_FORMAT = 0x400;

constexpr DWORD MCI_STATUS_LENGTH = 1;
constexpr DWORD MCI_STATUS_POSITION = 2;
constexpr DWORD MCI_STATUS_NUMBER_OF_TRACKS = 3;
constexpr DWORD MCI_CDA_STATUS_TYPE_TRACK = 0x4001;
constexpr DWORD MCI_CDA_TRACK_AUDIO = 1088;
constexpr DWORD MCI_CDA_TRACK_OTHER = 1089;
// Packs track, minute, second and frame into one DWORD from the low byte up: track 3 at 1:10,
// frame 5, is 0x050A0103.
constexpr DWORD MCI_FORMAT_TMSF = 10;

constexpr MCIERROR MCIERR_BASE = 256;
constexpr MCIERROR MCIERR_INVALID_DEVICE_ID = MCIERR_BASE + 1;
constexpr MCIERROR MCIERR_INVALID_DEVICE_NAME = MCIERR_BASE + 7;

struct MCI_GENERIC_PARMS {
    DWORD_PTR dwCallback;
};
// An open only reads this block: wDeviceID keeps what the caller put there, since no device is
// opened.
struct MCI_OPEN_PARMSA {
    DWORD_PTR dwCallback;
    MCIDEVICEID wDeviceID;
    const char* lpstrDeviceType;
    const char* lpstrElementName;
    const char* lpstrAlias;
};
struct MCI_STATUS_PARMS {
    DWORD_PTR dwCallback;
    DWORD_PTR dwReturn;
    DWORD dwItem;
    DWORD dwTrack;
};
struct MCI_SET_PARMS {
    DWORD_PTR dwCallback;
    DWORD dwTimeFormat;
    DWORD dwAudio;
};
struct MCI_PLAY_PARMS {
    DWORD_PTR dwCallback;
    DWORD dwFrom;
    DWORD dwTo;
};

// The last argument is a pointer carried as an integer: for MCI_OPEN it must be zero or the
// address of an MCI_OPEN_PARMSA.
MCIERROR mciSendCommandA(MCIDEVICEID device, UINT message, DWORD_PTR flags, DWORD_PTR parameters);
