// DirectSound 8 as the engine calls it: the device, sound buffers (a duplicate
// shares the sample data and has its own voice), 3-D buffers, the listener and
// the property sets through which reverb is set. Built on OpenAL; constants
// keep DirectSound's numeric values and positions its left-handed axes.
#pragma once

#include "platform/d3d9/D3D9Types.h"
#include "platform/mmsystem/WaveFormat.h"
#include "platform/win32/Com.h"

// These names are aliases of general COM codes, so a caller cannot tell DSERR_UNSUPPORTED from
// E_NOTIMPL by value.
constexpr HRESULT DS_OK = S_OK;
constexpr HRESULT DSERR_GENERIC = E_FAIL;
constexpr HRESULT DSERR_INVALIDPARAM = E_INVALIDARG;
constexpr HRESULT DSERR_UNSUPPORTED = E_NOTIMPL;
constexpr HRESULT DSERR_OUTOFMEMORY = E_OUTOFMEMORY;
constexpr HRESULT DSERR_NOINTERFACE = E_NOINTERFACE;
// DirectSound's own codes: the top bit marks failure, 0x878 is the facility and the low word is
// the number, so 0x8878000A is error 10 and 0x8878001E error 30.
constexpr HRESULT DSERR_ALLOCATED = static_cast<HRESULT>(0x8878000A);
constexpr HRESULT DSERR_CONTROLUNAVAIL = static_cast<HRESULT>(0x8878001E);
constexpr HRESULT DSERR_INVALIDCALL = static_cast<HRESULT>(0x88780032);
constexpr HRESULT DSERR_BADFORMAT = static_cast<HRESULT>(0x88780064);
constexpr HRESULT DSERR_NODRIVER = static_cast<HRESULT>(0x88780078);
constexpr HRESULT DSERR_BUFFERLOST = static_cast<HRESULT>(0x88780096);

constexpr DWORD DSSCL_NORMAL = 1;
constexpr DWORD DSSCL_PRIORITY = 2;

// Single bits, joined with OR in DSBUFFERDESC::dwFlags. The CTRL bits ask for a control when the
// buffer is created; the primary buffer, for one, refuses SetVolume without DSBCAPS_CTRLVOLUME.
// CTRL3D and CTRLPAN exclude each other on a secondary buffer.
constexpr DWORD DSBCAPS_PRIMARYBUFFER = 0x1;
constexpr DWORD DSBCAPS_STATIC = 0x2;
constexpr DWORD DSBCAPS_LOCSOFTWARE = 0x8;
constexpr DWORD DSBCAPS_CTRL3D = 0x10;
constexpr DWORD DSBCAPS_CTRLFREQUENCY = 0x20;
constexpr DWORD DSBCAPS_CTRLPAN = 0x40;
constexpr DWORD DSBCAPS_CTRLVOLUME = 0x80;

// Looping is 0x1 when passed to Play but 0x4 in a status, so the two sets must not be mixed. A
// buffer playing in a loop has the status 0x1 | 0x4 = 0x5.
constexpr DWORD DSBPLAY_LOOPING = 0x1;
constexpr DWORD DSBSTATUS_PLAYING = 0x1;
constexpr DWORD DSBSTATUS_BUFFERLOST = 0x2;
constexpr DWORD DSBSTATUS_LOOPING = 0x4;
constexpr DWORD DSBLOCK_FROMWRITECURSOR = 0x1;
constexpr DWORD DSBLOCK_ENTIREBUFFER = 0x2;

// Hundredths of a decibel, and only attenuation: 0 is full volume, -2000 is -20 dB or a gain of
// 0.1, and -10000 counts as silence.
constexpr LONG DSBVOLUME_MIN = -10000;
constexpr LONG DSBVOLUME_MAX = 0;
constexpr LONG DSBPAN_LEFT = -10000;
constexpr LONG DSBPAN_RIGHT = 10000;
// Lies below DSBFREQUENCY_MIN, so it cannot be mistaken for a real rate; in DirectSound it asks
// for the rate of the buffer's own format.
constexpr DWORD DSBFREQUENCY_ORIGINAL = 0;
// Hertz, both ends included. A new secondary buffer's sample rate is held to the same range.
constexpr DWORD DSBFREQUENCY_MIN = 100;
constexpr DWORD DSBFREQUENCY_MAX = 200000;
constexpr DWORD DSBSIZE_MIN = 4;
constexpr DWORD DSBSIZE_MAX = 0x0FFFFFFF;

constexpr DWORD DS3DMODE_NORMAL = 0;
constexpr DWORD DS3DMODE_HEADRELATIVE = 1;
constexpr DWORD DS3DMODE_DISABLE = 2;
// Values of the `apply` arguments. A deferred change waits until the listener's
// CommitDeferredSettings, so that several changes can take effect together.
constexpr DWORD DS3D_IMMEDIATE = 0;
constexpr DWORD DS3D_DEFERRED = 1;
constexpr float DS3D_DEFAULTMINDISTANCE = 1.0f;
constexpr float DS3D_DEFAULTMAXDISTANCE = 1000000000.0f;

// Bits of the mask that QuerySupport returns; a property that can be both read and written gives
// 3.
constexpr ULONG KSPROPERTY_SUPPORT_GET = 1;
constexpr ULONG KSPROPERTY_SUPPORT_SET = 2;

// QueryInterface compares whole values. The buffer, listener and 3-D buffer ids differ only in the
// last digit of the first field (5, 4 and 6), so a slip there selects another interface.
inline constexpr IID IID_IDirectSoundBuffer = {
    0x279AFA85, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
inline constexpr IID IID_IDirectSound3DListener = {
    0x279AFA84, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
inline constexpr IID IID_IDirectSound3DBuffer = {
    0x279AFA86, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
inline constexpr IID IID_IKsPropertySet = {
    0x31EFAC30, 0x515C, 0x11D0, {0xA9, 0xAA, 0x00, 0xAA, 0x00, 0x61, 0xBE, 0x93}};
inline constexpr IID IID_IDirectSound8 = {
    0xC50A7E93, 0xF395, 0x4834, {0x9E, 0xF6, 0x7F, 0xA9, 0x9D, 0xE5, 0x09, 0x66}};

// The reverb property sets: the listener's environment and each buffer's mix.
inline constexpr GUID DSPROPSETID_EAX_ReverbProperties = {
    0x4A4E6FC1, 0xC341, 0x11D1, {0xB7, 0x3A, 0x44, 0x4E, 0x53, 0x54, 0x00, 0x00}};
// Differs from the listener's set only in the last digit of the first field, 0 here and 1 there.
inline constexpr GUID DSPROPSETID_EAXBUFFER_ReverbProperties = {
    0x4A4E6FC0, 0xC341, 0x11D1, {0xB7, 0x3A, 0x44, 0x4E, 0x53, 0x54, 0x00, 0x00}};
// The numbers follow from the order, ALL being 0 and DAMPING 4, so inserting an entry would
// renumber those after it.
enum DSPROPERTY_EAX_REVERBPROPERTY : ULONG {
    DSPROPERTY_EAX_ALL,         // EAX_REVERBPROPERTIES
    DSPROPERTY_EAX_ENVIRONMENT, // DWORD, 0 to 25
    DSPROPERTY_EAX_VOLUME,      // float, 0 to 1
    DSPROPERTY_EAX_DECAYTIME,   // float, seconds
    DSPROPERTY_EAX_DAMPING,     // float, 0 to 2
};
// These ids overlap with the listener's: 1 is the reverb mix here but the environment there. An id
// therefore means something only together with its set.
enum DSPROPERTY_EAXBUFFER_REVERBPROPERTY : ULONG {
    DSPROPERTY_EAXBUFFER_ALL,       // float
    DSPROPERTY_EAXBUFFER_REVERBMIX, // float, 0 to 1
};
// The data of DSPROPERTY_EAX_ALL, passed as raw memory with a length: one DWORD and three floats,
// 16 bytes. The fields stand in the order of the single properties.
struct EAX_REVERBPROPERTIES {
    DWORD environment;
    float fVolume;
    float fDecayTime_sec;
    float fDamping;
};
// One more than the highest environment, 25, so a valid number is below this count.
constexpr DWORD EAX_ENVIRONMENT_COUNT = 26;

// dwSize must equal the size of this struct or CreateSoundBuffer refuses it. A primary buffer
// needs a null lpwfxFormat and zero dwBufferBytes; a secondary one needs both filled in.
struct DSBUFFERDESC {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwBufferBytes;
    DWORD dwReserved;
    WAVEFORMATEX* lpwfxFormat;
    GUID guid3DAlgorithm;
};

// The caller sets dwSize before GetCaps; the primary buffer rejects any other size.
struct DSBCAPS {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwBufferBytes;
    DWORD dwUnlockTransferRate;
    DWORD dwPlayCpuOverhead;
};

// In DirectSound the cone angles are whole degrees and lConeOutsideVolume is in hundredths of a
// decibel, like SetVolume. dwMode takes one of the DS3DMODE values.
struct DS3DBUFFER {
    DWORD dwSize;
    D3DVECTOR vPosition;
    D3DVECTOR vVelocity;
    DWORD dwInsideConeAngle;
    DWORD dwOutsideConeAngle;
    D3DVECTOR vConeOrientation;
    LONG lConeOutsideVolume;
    float flMinDistance;
    float flMaxDistance;
    DWORD dwMode;
};

// The primary buffer accepts a distance factor above 0, and rolloff and Doppler factors from 0 to
// 10.
struct DS3DLISTENER {
    DWORD dwSize;
    D3DVECTOR vPosition;
    D3DVECTOR vVelocity;
    D3DVECTOR vOrientFront;
    D3DVECTOR vOrientTop;
    float flDistanceFactor;
    float flRolloffFactor;
    float flDopplerFactor;
};

class IDirectSoundBuffer : public IUnknown {
public:
    virtual HRESULT GetCaps(DSBCAPS* caps) = 0;
    virtual HRESULT GetCurrentPosition(DWORD* play, DWORD* write) = 0;
    virtual HRESULT GetVolume(LONG* volume) = 0;
    virtual HRESULT GetPan(LONG* pan) = 0;
    virtual HRESULT GetFrequency(DWORD* frequency) = 0;
    virtual HRESULT GetStatus(DWORD* status) = 0;
    // DirectSound treats the buffer as a ring, so a range past the end comes back in two parts:
    // 200 bytes from offset 900 of a 1000-byte buffer are 100 at the end and 100 at the start.
    // Both parts go back to Unlock.
    virtual HRESULT Lock(DWORD offset, DWORD bytes, void** first, DWORD* firstBytes, void** second,
                         DWORD* secondBytes, DWORD flags) = 0;
    virtual HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) = 0;
    virtual HRESULT SetCurrentPosition(DWORD position) = 0;
    virtual HRESULT SetVolume(LONG volume) = 0;
    virtual HRESULT SetPan(LONG pan) = 0;
    virtual HRESULT SetFrequency(DWORD frequency) = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT Unlock(void* first, DWORD firstBytes, void* second, DWORD secondBytes) = 0;
    virtual HRESULT Restore() = 0;
    // The mix format; the primary buffer's only.
    virtual HRESULT SetFormat(const WAVEFORMATEX* format) = 0;
};
using IDirectSoundBuffer8 = IDirectSoundBuffer;

class IDirectSound3DBuffer : public IUnknown {
public:
    virtual HRESULT GetAllParameters(DS3DBUFFER* parameters) = 0;
    virtual HRESULT SetAllParameters(const DS3DBUFFER* parameters, DWORD apply) = 0;
    virtual HRESULT SetPosition(float x, float y, float z, DWORD apply) = 0;
    virtual HRESULT SetVelocity(float x, float y, float z, DWORD apply) = 0;
    virtual HRESULT SetMinDistance(float distance, DWORD apply) = 0;
    virtual HRESULT SetMaxDistance(float distance, DWORD apply) = 0;
    virtual HRESULT SetMode(DWORD mode, DWORD apply) = 0;
};

// Reached by QueryInterface on a primary buffer that was created with DSBCAPS_CTRL3D.
class IDirectSound3DListener : public IUnknown {
public:
    virtual HRESULT GetAllParameters(DS3DLISTENER* parameters) = 0;
    virtual HRESULT SetPosition(float x, float y, float z, DWORD apply) = 0;
    virtual HRESULT SetVelocity(float x, float y, float z, DWORD apply) = 0;
    virtual HRESULT SetOrientation(float frontX, float frontY, float frontZ, float topX, float topY,
                                   float topZ, DWORD apply) = 0;
    virtual HRESULT SetDistanceFactor(float factor, DWORD apply) = 0;
    virtual HRESULT SetDopplerFactor(float factor, DWORD apply) = 0;
    virtual HRESULT SetRolloffFactor(float factor, DWORD apply) = 0;
    virtual HRESULT CommitDeferredSettings() = 0;
};

// One untyped door to many settings: the set and id together decide what `data` points to, and the
// lengths are in bytes.
class IKsPropertySet : public IUnknown {
public:
    virtual HRESULT Get(REFGUID set, ULONG id, void* instance, ULONG instanceLength, void* data,
                        ULONG dataLength, ULONG* returned) = 0;
    virtual HRESULT Set(REFGUID set, ULONG id, void* instance, ULONG instanceLength, void* data,
                        ULONG dataLength) = 0;
    virtual HRESULT QuerySupport(REFGUID set, ULONG id, ULONG* support) = 0;
};

class IDirectSound8 : public IUnknown {
public:
    // `outer` must be null, as aggregation is not supported.
    virtual HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer,
                                      IUnknown* outer) = 0;
    virtual HRESULT DuplicateSoundBuffer(IDirectSoundBuffer* original,
                                         IDirectSoundBuffer** duplicate) = 0;
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD level) = 0;
};
using IDirectSound = IDirectSound8;

// Opens the default output (OpenAL's null driver where no sound card exists).
// `device` must be null: only the default device is offered.
HRESULT DirectSoundCreate8(const GUID* device, IDirectSound8** out, IUnknown* outer);

// Loses a buffer made by the device above, as when another program takes the
// sound card: its status says lost, Lock and Play fail with DSERR_BUFFERLOST,
// and Restore answers DSERR_BUFFERLOST `failedRestores` times before it
// succeeds; a restored buffer holds silence until it is written again.
void LoseSoundBuffer(IDirectSoundBuffer* buffer, int failedRestores);
