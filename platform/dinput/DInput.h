// DirectInput 8 as the engine calls it: the input object, keyboard, mouse and
// joystick devices with their state records, buffered key data and
// force-feedback effects. Devices are fed by SDL events (see InputDevice.h);
// constants keep DirectInput's numeric values.
#pragma once

#include "platform/win32/Com.h"

#include <cstddef>

using UINT_PTR = uintptr_t;

// DirectInput8Create compares for equality, so a caller passing another version gets
// DIERR_INVALIDPARAM.
constexpr DWORD DIRECTINPUT_VERSION = 0x0800;

// Results.
constexpr HRESULT DI_OK = S_OK;
// This is a success code: FAILED() does not catch it, so a caller that cares about lost events
// must compare for it explicitly.
constexpr HRESULT DI_BUFFEROVERFLOW = S_FALSE;
// Has the same value as DI_BUFFEROVERFLOW, so which of the two is meant depends on the method that
// returned it.
constexpr HRESULT DI_NOEFFECT = S_FALSE;
// This and the next three are plain COM codes under a second name, so comparing with either name
// gives the same answer.
constexpr HRESULT DIERR_GENERIC = E_FAIL;
constexpr HRESULT DIERR_INVALIDPARAM = E_INVALIDARG;
constexpr HRESULT DIERR_UNSUPPORTED = E_NOTIMPL;
constexpr HRESULT DIERR_OUTOFMEMORY = E_OUTOFMEMORY;
// The literal does not fit a signed 32-bit value, hence the cast. The set top bit makes the result
// negative, which is what FAILED() tests.
constexpr HRESULT DIERR_NOTINITIALIZED = static_cast<HRESULT>(0x80070015);
constexpr HRESULT DIERR_INPUTLOST = static_cast<HRESULT>(0x8007001E);
constexpr HRESULT DIERR_NOTACQUIRED = static_cast<HRESULT>(0x8007000C);
constexpr HRESULT DIERR_DEVICENOTREG = static_cast<HRESULT>(0x80040154);
constexpr HRESULT DIERR_NOTBUFFERED = static_cast<HRESULT>(0x80040207);
constexpr HRESULT DIERR_ACQUIRED = static_cast<HRESULT>(0x800700AA);

// EnumDevices compares the callback's result with this value, so any other number lets the
// enumeration go on.
constexpr BOOL DIENUM_STOP = 0;
constexpr BOOL DIENUM_CONTINUE = 1;

// Device classes, types and enumeration flags.
constexpr DWORD DI8DEVCLASS_ALL = 0;
// DevicesOfClass has no branch for this class: asking for it succeeds and lists nothing.
constexpr DWORD DI8DEVCLASS_DEVICE = 1;
constexpr DWORD DI8DEVCLASS_POINTER = 2;
constexpr DWORD DI8DEVCLASS_KEYBOARD = 3;
// The highest class number EnumDevices accepts; a new class above it needs that check raised as
// well.
constexpr DWORD DI8DEVCLASS_GAMECTRL = 4;
constexpr DWORD DIEDFL_ATTACHEDONLY = 0x1;

constexpr DWORD DI8DEVTYPE_DEVICE = 0x11;
constexpr DWORD DI8DEVTYPE_MOUSE = 0x12;
constexpr DWORD DI8DEVTYPE_KEYBOARD = 0x13;
// JoystickDevType falls back to this for SDL types that it does not map to a gamepad, wheel or
// flight stick.
constexpr DWORD DI8DEVTYPE_JOYSTICK = 0x14;
constexpr DWORD DI8DEVTYPE_GAMEPAD = 0x15;
constexpr DWORD DI8DEVTYPE_DRIVING = 0x16;
constexpr DWORD DI8DEVTYPE_FLIGHT = 0x17;

// Cooperative levels.
constexpr DWORD DISCL_EXCLUSIVE = 0x1;
// The levels are bits to be combined, one from exclusive or nonexclusive with one from foreground
// or background: nonexclusive and background is 0x2 | 0x8 = 0xA.
constexpr DWORD DISCL_NONEXCLUSIVE = 0x2;
constexpr DWORD DISCL_FOREGROUND = 0x4;
constexpr DWORD DISCL_BACKGROUND = 0x8;

// Capabilities.
constexpr DWORD DIDC_ATTACHED = 0x1;
constexpr DWORD DIDC_POLLEDDEVICE = 0x2;
constexpr DWORD DIDC_FORCEFEEDBACK = 0x100;

// Object types and flags.
constexpr DWORD DIDFT_ALL = 0x0;
constexpr DWORD DIDFT_RELAXIS = 0x1;
constexpr DWORD DIDFT_ABSAXIS = 0x2;
// Both axis bits together, so a bitwise test against it matches relative and absolute axes alike.
constexpr DWORD DIDFT_AXIS = 0x3;
constexpr DWORD DIDFT_PSHBUTTON = 0x4;
// Covers two bits, of which DIDFT_PSHBUTTON is one. Test it with & and not with ==, or a plain
// push button (0x4) will not match.
constexpr DWORD DIDFT_BUTTON = 0xC;
constexpr DWORD DIDFT_POV = 0x10;
// The instance number sits above the type byte: button 3 is DIDFT_MAKEINSTANCE(3) |
// DIDFT_PSHBUTTON = 0x300 | 0x4 = 0x304.
constexpr DWORD DIDFT_MAKEINSTANCE(DWORD n) {
    return n << 8;
}
// Undoes DIDFT_MAKEINSTANCE, so 0x304 gives 3. The mask limits the instance to 16 bits and drops
// the top byte of the id.
constexpr DWORD DIDFT_GETINSTANCE(DWORD id) {
    return (id >> 8) & 0xFFFF;
}
// Keeps the type bits alone: 0x304 gives 0x4, a push button.
constexpr DWORD DIDFT_GETTYPE(DWORD id) {
    return id & 0xFF;
}
constexpr DWORD DIDOI_FFACTUATOR = 0x1;

// Properties. DirectInput passes these small numbers where a GUID is expected;
// here they are plain property numbers.
using DIPROPID = DWORD;
constexpr DIPROPID DIPROP_BUFFERSIZE = 1;
constexpr DIPROPID DIPROP_RANGE = 4;
constexpr DIPROPID DIPROP_DEADZONE = 5;
constexpr DIPROPID DIPROP_AUTOCENTER = 9;
constexpr DWORD DIPH_DEVICE = 0;
// With this, dwObj in the property header is a byte offset into the state record, such as
// offsetof(DIJOYSTATE2, lX).
constexpr DWORD DIPH_BYOFFSET = 1;
// With this, dwObj is an object id that combines type bits and an instance number.
constexpr DWORD DIPH_BYID = 2;
constexpr DWORD DIPROPAUTOCENTER_OFF = 0;
constexpr DWORD DIPROPAUTOCENTER_ON = 1;

// Buffered data.
constexpr DWORD DIGDD_PEEK = 0x1;

// Force feedback.
constexpr DWORD DISFFC_RESET = 0x1;
// The commands are separate bits, but each stands for a different request to the device as a
// whole, not to a single effect.
constexpr DWORD DISFFC_STOPALL = 0x2;
constexpr DWORD DISFFC_PAUSE = 0x4;
constexpr DWORD DISFFC_CONTINUE = 0x8;
constexpr DWORD DIGFFS_EMPTY = 0x1;
constexpr DWORD DIGFFS_STOPPED = 0x2;
constexpr DWORD DIGFFS_POWERON = 0x40;
constexpr DWORD DIFEF_DEFAULT = 0x0;
constexpr DWORD DIFEF_MODIFYIFNEEDED = 0x10;
// Serves as both an endless duration and an endless repeat count. It must be tested before
// converting units: divided by 1000 like an ordinary duration it would become 4294967 ms, an
// effect that ends after about 72 minutes.
constexpr DWORD INFINITE = 0xFFFFFFFF;
// Effect parameters: the direction's coordinates, the nominal full force,
// no trigger button and the effect start flags.
constexpr DWORD DIEFF_OBJECTIDS = 0x1;
// TriggerButton looks at DIEFF_OBJECTIDS alone and reads the trigger as an offset whenever that
// bit is clear.
constexpr DWORD DIEFF_OBJECTOFFSETS = 0x2;
// SetDirection wants exactly one of the three coordinate bits; none, or two together, makes the
// effect invalid.
constexpr DWORD DIEFF_CARTESIAN = 0x10;
constexpr DWORD DIEFF_POLAR = 0x20;
constexpr DWORD DIEFF_SPHERICAL = 0x40;
// Full scale for gains, force levels, coefficients and saturations: 5000 is half force. The
// translation to SDL rejects values beyond it.
constexpr DWORD DI_FFNOMINALMAX = 10000;
// Has to be checked before the trigger is read as an id or offset, because it is neither.
constexpr DWORD DIEB_NOTRIGGER = 0xFFFFFFFF;
// HapticEffect::Start stops everything playing on the actuator first when this bit is set.
constexpr DWORD DIES_SOLO = 0x1;
constexpr DWORD DIES_NODOWNLOAD = 0x80000000;

// Object type GUIDs.
inline constexpr GUID GUID_XAxis = {
    0xA36D02E0, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
inline constexpr GUID GUID_YAxis = {
    0xA36D02E1, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
inline constexpr GUID GUID_ZAxis = {
    0xA36D02E2, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
inline constexpr GUID GUID_RxAxis = {
    0xA36D02F4, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
inline constexpr GUID GUID_RyAxis = {
    0xA36D02F5, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
inline constexpr GUID GUID_RzAxis = {
    0xA36D02E3, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
inline constexpr GUID GUID_Slider = {
    0xA36D02E4, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
inline constexpr GUID GUID_Button = {
    0xA36D02F0, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
inline constexpr GUID GUID_Key = {
    0x55728220, 0xD33C, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
inline constexpr GUID GUID_POV = {
    0xA36D02F2, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
// Names both the instance and the product of the mouse, as there is a single system mouse;
// CreateDevice recognises it by value.
inline constexpr GUID GUID_SysMouse = {
    0x6F1D2B60, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
inline constexpr GUID GUID_SysKeyboard = {
    0x6F1D2B61, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
// Effect kinds: the GUIDs differ only in their first word.
constexpr GUID EffectGuid(DWORD first) {
    // The shared tail must stay the same for the whole family, since effect kinds are compared as
    // complete GUIDs.
    return {first, 0x8E33, 0x11D0, {0x9A, 0xD0, 0x00, 0xA0, 0xC9, 0xA0, 0x6E, 0x35}};
}
inline constexpr GUID GUID_ConstantForce = EffectGuid(0x13541C20);
inline constexpr GUID GUID_RampForce = EffectGuid(0x13541C21);
// Not among the kinds the SDL translation knows, so creating such an effect yields
// DIERR_UNSUPPORTED.
inline constexpr GUID GUID_Square = EffectGuid(0x13541C22);
inline constexpr GUID GUID_Sine = EffectGuid(0x13541C23);
inline constexpr GUID GUID_Triangle = EffectGuid(0x13541C24);
inline constexpr GUID GUID_SawtoothUp = EffectGuid(0x13541C25);
inline constexpr GUID GUID_SawtoothDown = EffectGuid(0x13541C26);
inline constexpr GUID GUID_Spring = EffectGuid(0x13541C27);
inline constexpr GUID GUID_Damper = EffectGuid(0x13541C28);
inline constexpr GUID GUID_Inertia = EffectGuid(0x13541C29);
inline constexpr GUID GUID_Friction = EffectGuid(0x13541C2A);
inline constexpr GUID GUID_CustomForce = EffectGuid(0x13541C2B);
// The one interface id DirectInput8Create accepts; QueryInterface on the input object takes it as
// well as IID_IUnknown.
inline constexpr IID IID_IDirectInput8A = {
    0xBF798030, 0x483A, 0x4DA2, {0xAA, 0x99, 0x5D, 0x64, 0xED, 0x36, 0x97, 0x00}};

struct DIDEVCAPS {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwDevType;
    DWORD dwAxes;
    DWORD dwButtons;
    DWORD dwPOVs;
    DWORD dwFFSamplePeriod;
    DWORD dwFFMinTimeResolution;
    DWORD dwFirmwareRevision;
    DWORD dwHardwareRevision;
    DWORD dwFFDriverVersion;
};
// Eleven 4-byte fields. The check catches a DWORD that is not 32 bits wide, or a field added or
// lost.
static_assert(sizeof(DIDEVCAPS) == 44);

// MakeInstance fills this record; the force-feedback driver and usage fields keep the zeros it
// starts with.
struct DIDEVICEINSTANCEA {
    DWORD dwSize;
    // The value to hand back to CreateDevice. For a joystick it carries SDL's instance id, so it
    // identifies a connection and should not be stored as a lasting name for the device.
    GUID guidInstance;
    GUID guidProduct;
    DWORD dwDevType;
    char tszInstanceName[MAX_PATH];
    char tszProductName[MAX_PATH];
    GUID guidFFDriver;
    WORD wUsagePage;
    WORD wUsage;
};

struct DIDEVICEOBJECTINSTANCEA {
    DWORD dwSize;
    GUID guidType;
    DWORD dwOfs;
    DWORD dwType;
    DWORD dwFlags;
    char tszName[MAX_PATH];
};

// Must stay the first member of each property record: SetProperty receives a pointer to the header
// and needs the surrounding record's data behind it.
struct DIPROPHEADER {
    // Size of the whole record, while dwHeaderSize covers the header: 20 and 16 for a DIPROPDWORD.
    DWORD dwSize;
    DWORD dwHeaderSize;
    DWORD dwObj;
    DWORD dwHow;
};
struct DIPROPDWORD {
    DIPROPHEADER diph;
    DWORD dwData;
};
struct DIPROPRANGE {
    DIPROPHEADER diph;
    LONG lMin;
    LONG lMax;
};

struct DIOBJECTDATAFORMAT;
// DIOBJECTDATAFORMAT is declared but not defined here, so rgodf can be passed around but not
// indexed; the predefined formats leave it null with dwNumObjs 0.
struct DIDATAFORMAT {
    DWORD dwSize;
    DWORD dwObjSize;
    DWORD dwFlags;
    DWORD dwDataSize;
    DWORD dwNumObjs;
    const DIOBJECTDATAFORMAT* rgodf;
};
// The three formats the devices accept.
extern const DIDATAFORMAT c_dfDIKeyboard;
extern const DIDATAFORMAT c_dfDIMouse;
extern const DIDATAFORMAT c_dfDIMouse2;
extern const DIDATAFORMAT c_dfDIJoystick2;

struct DIMOUSESTATE {
    LONG lX;
    LONG lY;
    LONG lZ;
    BYTE rgbButtons[4];
};
// Begins like DIMOUSESTATE but has four more buttons, so it is 20 bytes against 16 and the two can
// be told apart by size.
struct DIMOUSESTATE2 {
    LONG lX;
    LONG lY;
    LONG lZ;
    BYTE rgbButtons[8];
};
static_assert(sizeof(DIMOUSESTATE2) == 20);

// Field order is part of the interface, since objects are addressed by byte offset: sliders start
// at 24, hats at 32 and buttons at 48. TriggerButton takes its button offsets from this layout.
struct DIJOYSTATE2 {
    LONG lX, lY, lZ;
    LONG lRx, lRy, lRz;
    LONG rglSlider[2];
    DWORD rgdwPOV[4];
    BYTE rgbButtons[128];
    LONG lVX, lVY, lVZ, lVRx, lVRy, lVRz;
    LONG rglVSlider[2];
    LONG lAX, lAY, lAZ, lARx, lARy, lARz;
    LONG rglASlider[2];
    LONG lFX, lFY, lFZ, lFRx, lFRy, lFRz;
    LONG rglFSlider[2];
};
// Position fields and buttons take 176 bytes, and the velocity, acceleration and force blocks add
// 32 each: 176 + 3 * 32 = 272.
static_assert(sizeof(DIJOYSTATE2) == 272);

struct DIDEVICEOBJECTDATA {
    DWORD dwOfs;
    DWORD dwData;
    DWORD dwTimeStamp;
    DWORD dwSequence;
    // Pointer-sized, so on a 64-bit build the record grows to 24 bytes; callers should pass sizeof
    // rather than a fixed number to GetDeviceData.
    UINT_PTR uAppData;
};

// dwSize must equal the size of this record or the effect is refused. Levels run from 0 to 10000
// and times are in microseconds.
struct DIENVELOPE {
    DWORD dwSize;
    DWORD dwAttackLevel;
    DWORD dwAttackTime;
    DWORD dwFadeLevel;
    DWORD dwFadeTime;
};
struct DICONSTANTFORCE {
    LONG lMagnitude;
};
struct DIRAMPFORCE {
    LONG lStart;
    LONG lEnd;
};
// The magnitude is unsigned, 0 to 10000, while the offset may be negative. The phase is in
// hundredths of a degree and must stay below 36000; the period is in microseconds.
struct DIPERIODIC {
    DWORD dwMagnitude;
    LONG lOffset;
    DWORD dwPhase;
    DWORD dwPeriod;
};
// An effect may carry one of these for its axes together or an array with one per axis. The gain
// scales the two coefficients but not the offset, saturations or dead band.
struct DICONDITION {
    LONG lOffset;
    LONG lPositiveCoefficient;
    LONG lNegativeCoefficient;
    DWORD dwPositiveSaturation;
    DWORD dwNegativeSaturation;
    LONG lDeadBand;
};
struct DICUSTOMFORCE {
    DWORD cChannels;
    DWORD dwSamplePeriod;
    // Counts samples over the channels together, so it must be a multiple of cChannels: two
    // channels of three samples make 6.
    DWORD cSamples;
    LONG* rglForceData;
};
// The pointers belong to the caller. Translation reads what they point at while the effect is
// created and copies custom samples, so the arrays need not outlive that call.
struct DIEFFECT {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwDuration;
    DWORD dwSamplePeriod;
    DWORD dwGain;
    DWORD dwTriggerButton;
    DWORD dwTriggerRepeatInterval;
    DWORD cAxes;
    DWORD* rgdwAxes;
    LONG* rglDirection;
    // Null means no envelope.
    DIENVELOPE* lpEnvelope;
    // Must match the parameter record's size exactly, since this is how the translation tells one
    // condition from one per axis.
    DWORD cbTypeSpecificParams;
    void* lpvTypeSpecificParams;
    DWORD dwStartDelay;
};

struct DIFILEEFFECT {
    DWORD dwSize;
    GUID GuidEffect;
    const DIEFFECT* lpDiEffect;
    char szFriendlyName[MAX_PATH];
};

using LPDIENUMDEVICESCALLBACKA = BOOL (*)(const DIDEVICEINSTANCEA* instance, void* context);
using LPDIENUMDEVICEOBJECTSCALLBACKA = BOOL (*)(const DIDEVICEOBJECTINSTANCEA* object,
                                                void* context);
using LPDIENUMEFFECTSINFILECALLBACK = BOOL (*)(const DIFILEEFFECT* effect, void* context);

// Releasing the last reference also removes the effect from the device, so a caller must hold on
// to it for as long as it should play.
class IDirectInputEffect : public IUnknown {
public:
    virtual HRESULT Start(DWORD iterations, DWORD flags) = 0;
    virtual HRESULT Stop() = 0;
};

class IDirectInputDevice8A : public IUnknown {
public:
    virtual HRESULT GetCapabilities(DIDEVCAPS* caps) = 0;
    virtual HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA callback, void* context,
                                DWORD flags) = 0;
    // Takes the address of the diph member; the property number tells which record surrounds it.
    virtual HRESULT SetProperty(DIPROPID property, const DIPROPHEADER* header) = 0;
    virtual HRESULT Acquire() = 0;
    virtual HRESULT Unacquire() = 0;
    virtual HRESULT GetDeviceState(DWORD size, void* data) = 0;
    // Buffered events; `data` null removes up to *count entries without copying.
    virtual HRESULT GetDeviceData(DWORD objectSize, DIDEVICEOBJECTDATA* data, DWORD* count,
                                  DWORD flags) = 0;
    virtual HRESULT SetDataFormat(const DIDATAFORMAT* format) = 0;
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
    virtual HRESULT Poll() = 0;
    virtual HRESULT CreateEffect(REFGUID effect, const DIEFFECT* parameters,
                                 IDirectInputEffect** out, IUnknown* outer) = 0;
    virtual HRESULT SendForceFeedbackCommand(DWORD command) = 0;
    virtual HRESULT GetForceFeedbackState(DWORD* state) = 0;
    virtual HRESULT EnumEffectsInFile(const char* fileName, LPDIENUMEFFECTSINFILECALLBACK callback,
                                      void* context, DWORD flags) = 0;
};

class IDirectInput8A : public IUnknown {
public:
    virtual HRESULT CreateDevice(REFGUID instance, IDirectInputDevice8A** device,
                                 IUnknown* outer) = 0;
    virtual HRESULT EnumDevices(DWORD deviceClass, LPDIENUMDEVICESCALLBACKA callback, void* context,
                                DWORD flags) = 0;
};

using IDirectInput8 = IDirectInput8A;
using IDirectInputDevice8 = IDirectInputDevice8A;

// Starts SDL's event and joystick services and returns the input object.
HRESULT DirectInput8Create(HINSTANCE instance, DWORD version, REFIID iid, void** out,
                           IUnknown* outer);

// Keyboard scan codes.
constexpr BYTE DIK_ESCAPE = 0x01;
// Codes follow the position of keys on the keyboard. The digit row runs 1 to 9 and then 0, so
// DIK_1 + n - 1 works for 1 to 9 but not for 0.
constexpr BYTE DIK_1 = 0x02;
constexpr BYTE DIK_2 = 0x03;
constexpr BYTE DIK_3 = 0x04;
constexpr BYTE DIK_4 = 0x05;
constexpr BYTE DIK_5 = 0x06;
constexpr BYTE DIK_6 = 0x07;
constexpr BYTE DIK_7 = 0x08;
constexpr BYTE DIK_8 = 0x09;
constexpr BYTE DIK_9 = 0x0A;
constexpr BYTE DIK_0 = 0x0B;
constexpr BYTE DIK_MINUS = 0x0C;
constexpr BYTE DIK_EQUALS = 0x0D;
constexpr BYTE DIK_BACK = 0x0E;
constexpr BYTE DIK_TAB = 0x0F;
// Letters follow the keyboard rows, not the alphabet, so a code cannot be computed from a
// character.
constexpr BYTE DIK_Q = 0x10;
constexpr BYTE DIK_W = 0x11;
constexpr BYTE DIK_E = 0x12;
constexpr BYTE DIK_R = 0x13;
constexpr BYTE DIK_T = 0x14;
constexpr BYTE DIK_Y = 0x15;
constexpr BYTE DIK_U = 0x16;
constexpr BYTE DIK_I = 0x17;
constexpr BYTE DIK_O = 0x18;
constexpr BYTE DIK_P = 0x19;
constexpr BYTE DIK_LBRACKET = 0x1A;
constexpr BYTE DIK_RBRACKET = 0x1B;
constexpr BYTE DIK_RETURN = 0x1C;
constexpr BYTE DIK_LCONTROL = 0x1D;
constexpr BYTE DIK_A = 0x1E;
constexpr BYTE DIK_S = 0x1F;
constexpr BYTE DIK_D = 0x20;
constexpr BYTE DIK_F = 0x21;
constexpr BYTE DIK_G = 0x22;
constexpr BYTE DIK_H = 0x23;
constexpr BYTE DIK_J = 0x24;
constexpr BYTE DIK_K = 0x25;
constexpr BYTE DIK_L = 0x26;
constexpr BYTE DIK_SEMICOLON = 0x27;
constexpr BYTE DIK_APOSTROPHE = 0x28;
constexpr BYTE DIK_GRAVE = 0x29;
constexpr BYTE DIK_LSHIFT = 0x2A;
constexpr BYTE DIK_BACKSLASH = 0x2B;
constexpr BYTE DIK_Z = 0x2C;
constexpr BYTE DIK_X = 0x2D;
constexpr BYTE DIK_C = 0x2E;
constexpr BYTE DIK_V = 0x2F;
constexpr BYTE DIK_B = 0x30;
constexpr BYTE DIK_N = 0x31;
constexpr BYTE DIK_M = 0x32;
constexpr BYTE DIK_COMMA = 0x33;
constexpr BYTE DIK_PERIOD = 0x34;
constexpr BYTE DIK_SLASH = 0x35;
constexpr BYTE DIK_RSHIFT = 0x36;
constexpr BYTE DIK_MULTIPLY = 0x37;
constexpr BYTE DIK_LMENU = 0x38;
constexpr BYTE DIK_SPACE = 0x39;
constexpr BYTE DIK_CAPITAL = 0x3A;
constexpr BYTE DIK_F1 = 0x3B;
constexpr BYTE DIK_F2 = 0x3C;
constexpr BYTE DIK_F3 = 0x3D;
constexpr BYTE DIK_F4 = 0x3E;
constexpr BYTE DIK_F5 = 0x3F;
constexpr BYTE DIK_F6 = 0x40;
constexpr BYTE DIK_F7 = 0x41;
constexpr BYTE DIK_F8 = 0x42;
constexpr BYTE DIK_F9 = 0x43;
constexpr BYTE DIK_F10 = 0x44;
constexpr BYTE DIK_NUMLOCK = 0x45;
constexpr BYTE DIK_SCROLL = 0x46;
// The keypad block runs row by row with minus and plus in between: 7 8 9 - 4 5 6 + 1 2 3 0.
constexpr BYTE DIK_NUMPAD7 = 0x47;
constexpr BYTE DIK_NUMPAD8 = 0x48;
constexpr BYTE DIK_NUMPAD9 = 0x49;
constexpr BYTE DIK_SUBTRACT = 0x4A;
constexpr BYTE DIK_NUMPAD4 = 0x4B;
constexpr BYTE DIK_NUMPAD5 = 0x4C;
constexpr BYTE DIK_NUMPAD6 = 0x4D;
constexpr BYTE DIK_ADD = 0x4E;
constexpr BYTE DIK_NUMPAD1 = 0x4F;
constexpr BYTE DIK_NUMPAD2 = 0x50;
constexpr BYTE DIK_NUMPAD3 = 0x51;
constexpr BYTE DIK_NUMPAD0 = 0x52;
constexpr BYTE DIK_DECIMAL = 0x53;
constexpr BYTE DIK_OEM_102 = 0x56;
constexpr BYTE DIK_F11 = 0x57;
constexpr BYTE DIK_F12 = 0x58;
constexpr BYTE DIK_F13 = 0x64;
constexpr BYTE DIK_F14 = 0x65;
constexpr BYTE DIK_F15 = 0x66;
constexpr BYTE DIK_NUMPADEQUALS = 0x8D;
// Many of the codes from here on are a base key's code plus 0x80: this is DIK_RETURN 0x1C + 0x80,
// and DIK_UP 0xC8 is DIK_NUMPAD8 0x48 + 0x80. A signed char cannot hold them.
constexpr BYTE DIK_NUMPADENTER = 0x9C;
constexpr BYTE DIK_RCONTROL = 0x9D;
constexpr BYTE DIK_DIVIDE = 0xB5;
constexpr BYTE DIK_SYSRQ = 0xB7;
constexpr BYTE DIK_RMENU = 0xB8;
constexpr BYTE DIK_PAUSE = 0xC5;
constexpr BYTE DIK_HOME = 0xC7;
constexpr BYTE DIK_UP = 0xC8;
constexpr BYTE DIK_PRIOR = 0xC9;
constexpr BYTE DIK_LEFT = 0xCB;
constexpr BYTE DIK_RIGHT = 0xCD;
constexpr BYTE DIK_END = 0xCF;
constexpr BYTE DIK_DOWN = 0xD0;
constexpr BYTE DIK_NEXT = 0xD1;
constexpr BYTE DIK_INSERT = 0xD2;
constexpr BYTE DIK_DELETE = 0xD3;
constexpr BYTE DIK_LWIN = 0xDB;
constexpr BYTE DIK_RWIN = 0xDC;
// The highest code listed, still inside the 256 bytes of the keyboard format.
constexpr BYTE DIK_APPS = 0xDD;
