/*
 * Plays DirectSound secondary buffers through OpenAL sources. Lock hands out pointers into the
 * shared sample bytes, Unlock uploads those bytes as a fresh OpenAL buffer, and Play or
 * SetCurrentPosition attaches the latest upload to this voice's source. Duplicates share one
 * SampleData but have their own source, volume, pan and frequency. Each voice registers with the
 * SoundWorld, which reaches it for deferred 3-D settings, roll-off and reverb.
 */
#include "platform/dsound/SoundBuffer.h"

#include "platform/dsound/Gain.h"

#include <AL/al.h>
#include <AL/efx.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace plat {
namespace {

// Any channel count but 1 is taken as stereo and any width but 8 as 16 bits, so only those formats
// may be passed in.
ALenum AlFormat(const WAVEFORMATEX& format) {
    if (format.nChannels == 1)
        return format.wBitsPerSample == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
    return format.wBitsPerSample == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
}

DS3DBUFFER Default3D() {
    DS3DBUFFER p{};
    p.dwSize = sizeof(p);
    // Two full-circle cones make the sound equally loud in all directions.
    p.dwInsideConeAngle = 360;
    p.dwOutsideConeAngle = 360;
    p.vConeOrientation = {0.0f, 0.0f, 1.0f};
    p.flMinDistance = DS3D_DEFAULTMINDISTANCE;
    p.flMaxDistance = DS3D_DEFAULTMAXDISTANCE;
    p.dwMode = DS3DMODE_NORMAL;
    return p;
}

// Tests by subtraction, so a huge size cannot wrap round. With 100 bytes and p at offset 60, a
// size of 40 passes and 41 fails. An empty span at the very end also passes.
bool Inside(const std::vector<uint8_t>& bytes, const void* p, DWORD size) {
    const auto begin = reinterpret_cast<uintptr_t>(bytes.data());
    const auto at = reinterpret_cast<uintptr_t>(p);
    return at >= begin && at - begin <= bytes.size() && size <= bytes.size() - (at - begin);
}

} // namespace

// Makes a new OpenAL buffer each time instead of refilling the old one, which OpenAL does not
// allow while a source has it attached. Voices still using the old upload keep it alive through
// attached_.
void SampleData::Upload() {
    ALuint id = 0;
    alGenBuffers(1, &id);
    // OpenAL wants whole sample frames: 10 bytes with a block of 4 upload as 8.
    const DWORD usable = static_cast<DWORD>(bytes.size()) / format.nBlockAlign * format.nBlockAlign;
    alBufferData(id, AlFormat(format), bytes.data(), static_cast<ALsizei>(usable),
                 static_cast<ALsizei>(format.nSamplesPerSec));
    uploaded = std::shared_ptr<unsigned>(new unsigned(id), [](unsigned* held) {
        alDeleteBuffers(1, held);
        delete held;
    });
}

// Makes the source before the object, so running out of voices gives null and leaves nothing to
// undo.
SoundBuffer* SoundBuffer::Create(std::shared_ptr<SoundWorld> world,
                                 std::shared_ptr<SampleData> data, DWORD flags) {
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR)
        return nullptr;
    return new SoundBuffer(std::move(world), std::move(data), flags, source);
}

SoundBuffer::SoundBuffer(std::shared_ptr<SoundWorld> world, std::shared_ptr<SampleData> data,
                         DWORD flags, unsigned source)
    : world_(std::move(world)), data_(std::move(data)), flags_(flags), source_(source),
      params_(Default3D()), pending_(params_) {
    world_->Register(this);
    if (Is3D())
        Apply3D();
    else
        ApplyPan();
    // Only a reverb that exists already is joined here; one made later connects the registered
    // voices itself.
    if (world_->ReverbSlot())
        ConnectReverb(world_->ReverbSlot());
}

SoundBuffer::~SoundBuffer() {
    // Leaves the list first, so the world stops handing out this voice before its source goes.
    world_->Unregister(this);
    alSourceStop(source_);
    // OpenAL will not delete a buffer that a source still holds. The source lets go here, before
    // the members attached_ and data_ drop their shares after this body.
    alSourcei(source_, AL_BUFFER, 0);
    alDeleteSources(1, &source_);
    if (reverbFilter_)
        alDeleteFilters(1, &reverbFilter_);
}

SoundBuffer* SoundBuffer::Duplicate() const {
    SoundBuffer* copy = Create(world_, data_, flags_);
    if (!copy)
        return nullptr;
    copy->volume_ = volume_;
    copy->pan_ = pan_;
    copy->frequency_ = frequency_;
    alSourcef(copy->source_, AL_GAIN, GainOfAttenuation(volume_));
    // The control flags are copied too, so a rate that this buffer was allowed to set is also
    // accepted by the copy.
    if (frequency_ != DSBFREQUENCY_ORIGINAL)
        copy->SetFrequency(frequency_);
    // Panning writes the source position, which on a 3-D voice belongs to Apply3D.
    if (!Is3D())
        copy->ApplyPan();
    return copy;
}

HRESULT SoundBuffer::QueryInterface(REFIID riid, void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // Each cast selects a different base subobject. IUnknown goes through IDirectSoundBuffer so
    // that its pointer is the same on every query, as COM identity requires.
    if (riid == IID_IUnknown || riid == IID_IDirectSoundBuffer)
        *object = static_cast<IDirectSoundBuffer*>(this);
    else if (riid == IID_IDirectSound3DBuffer && Is3D())
        *object = static_cast<IDirectSound3DBuffer*>(this);
    else if (riid == IID_IKsPropertySet && world_->HasEffects())
        *object = static_cast<IKsPropertySet*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG SoundBuffer::AddRef() {
    return refs_.Increment();
}

ULONG SoundBuffer::Release() {
    // A local holds the count because the object may be gone by the time it is returned.
    ULONG left = 0;
    if (refs_.Decrement(&left))
        delete this;
    return left;
}

HRESULT SoundBuffer::GetCaps(DSBCAPS* caps) {
    if (!caps || caps->dwSize != sizeof(DSBCAPS))
        return DSERR_INVALIDPARAM;
    *caps = {sizeof(DSBCAPS), flags_ | DSBCAPS_LOCSOFTWARE, static_cast<DWORD>(data_->bytes.size()),
             0, 0};
    return DS_OK;
}

// One offset serves as both play and write cursor. It is 0 until data has been attached.
HRESULT SoundBuffer::GetCurrentPosition(DWORD* play, DWORD* write) {
    ALint offset = 0;
    if (attached_)
        alGetSourcei(source_, AL_BYTE_OFFSET, &offset);
    if (play)
        *play = static_cast<DWORD>(offset);
    if (write)
        *write = static_cast<DWORD>(offset);
    return DS_OK;
}

HRESULT SoundBuffer::GetVolume(LONG* volume) {
    if (!volume)
        return DSERR_INVALIDPARAM;
    *volume = volume_;
    return (flags_ & DSBCAPS_CTRLVOLUME) ? DS_OK : DSERR_CONTROLUNAVAIL;
}

HRESULT SoundBuffer::GetPan(LONG* pan) {
    if (!pan)
        return DSERR_INVALIDPARAM;
    *pan = pan_;
    return (flags_ & DSBCAPS_CTRLPAN) ? DS_OK : DSERR_CONTROLUNAVAIL;
}

HRESULT SoundBuffer::GetFrequency(DWORD* frequency) {
    if (!frequency)
        return DSERR_INVALIDPARAM;
    *frequency = frequency_ == DSBFREQUENCY_ORIGINAL ? data_->format.nSamplesPerSec : frequency_;
    return (flags_ & DSBCAPS_CTRLFREQUENCY) ? DS_OK : DSERR_CONTROLUNAVAIL;
}

HRESULT SoundBuffer::GetStatus(DWORD* status) {
    if (!status)
        return DSERR_INVALIDPARAM;
    ALint state = AL_INITIAL;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    *status = state == AL_PLAYING ? DSBSTATUS_PLAYING | (looping_ ? DSBSTATUS_LOOPING : 0) : 0;
    if (lost_)
        *status |= DSBSTATUS_BUFFERLOST;
    return DS_OK;
}

void SoundBuffer::Lose(int failedRestores) {
    alSourceStop(source_);
    lost_ = true;
    failedRestores_ = failedRestores;
}

// Counts down the failures requested through Lose: with 2, two calls answer DSERR_BUFFERLOST and
// the third succeeds. The old samples do not come back; the bytes are zeroed and uploaded, and the
// caller has to fill them again.
HRESULT SoundBuffer::Restore() {
    if (!lost_)
        return DS_OK;
    if (failedRestores_ > 0) {
        --failedRestores_;
        return DSERR_BUFFERLOST;
    }
    lost_ = false;
    std::fill(data_->bytes.begin(), data_->bytes.end(), uint8_t{0});
    data_->Upload();
    return DS_OK;
}

// Treats the bytes as a ring. In a buffer of 1000, locking 300 bytes at 900 gives 100 bytes at the
// end and 200 at the start. DSBLOCK_FROMWRITECURSOR replaces the given offset and
// DSBLOCK_ENTIREBUFFER the given length, both before the range check.
HRESULT SoundBuffer::Lock(DWORD offset, DWORD bytes, void** first, DWORD* firstBytes, void** second,
                          DWORD* secondBytes, DWORD flags) {
    if (lost_)
        return DSERR_BUFFERLOST;
    const DWORD size = static_cast<DWORD>(data_->bytes.size());
    if (flags & DSBLOCK_FROMWRITECURSOR)
        GetCurrentPosition(nullptr, &offset);
    if (flags & DSBLOCK_ENTIREBUFFER)
        bytes = size;
    if (!first || !firstBytes || offset >= size || bytes == 0 || bytes > size)
        return DSERR_INVALIDPARAM;
    *first = data_->bytes.data() + offset;
    *firstBytes = std::min(bytes, size - offset);
    const DWORD wrapped = bytes - *firstBytes;
    // A caller that passes no second pointer gets just the part up to the end, and a second length
    // of 0.
    if (second)
        *second = wrapped ? data_->bytes.data() : nullptr;
    if (secondBytes)
        *secondBytes = second ? wrapped : 0;
    return DS_OK;
}

// The spans are only checked to lie within the bytes; the upload then covers the whole buffer, not
// just what was written.
HRESULT SoundBuffer::Unlock(void* first, DWORD firstBytes, void* second, DWORD secondBytes) {
    if (!Inside(data_->bytes, first, firstBytes) ||
        (second && !Inside(data_->bytes, second, secondBytes)))
        return DSERR_INVALIDPARAM;
    data_->Upload();
    return DS_OK;
}

void SoundBuffer::AttachCurrentData() {
    if (!data_->uploaded)
        data_->Upload();
    // Equal pointers mean the source already has the newest upload, so its position and state stay
    // as they are.
    if (attached_ == data_->uploaded)
        return;
    // OpenAL refuses to change the buffer of a playing or paused source. Stopping also puts the
    // position back to the start.
    alSourceStop(source_);
    alSourcei(source_, AL_BUFFER, static_cast<ALint>(*data_->uploaded));
    // Assigned last: this may free the previous OpenAL buffer, which the source must no longer
    // hold.
    attached_ = data_->uploaded;
}

HRESULT SoundBuffer::Play(DWORD reserved, DWORD, DWORD flags) {
    if (reserved != 0)
        return DSERR_INVALIDPARAM;
    if (lost_)
        return DSERR_BUFFERLOST;
    alGetError();
    AttachCurrentData();
    looping_ = (flags & DSBPLAY_LOOPING) != 0;
    alSourcei(source_, AL_LOOPING, looping_ ? AL_TRUE : AL_FALSE);
    ALint state = AL_INITIAL;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    // A playing voice is not restarted, only its looping changes; a paused one goes on from where
    // it stopped.
    if (state != AL_PLAYING)
        alSourcePlay(source_);
    return alGetError() == AL_NO_ERROR ? DS_OK : DSERR_GENERIC;
}

HRESULT SoundBuffer::Stop() {
    ALint state = AL_INITIAL;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING)
        alSourcePause(source_); // keeps the position, as a stopped buffer does
    return DS_OK;
}

HRESULT SoundBuffer::SetCurrentPosition(DWORD position) {
    if (position >= data_->bytes.size())
        return DSERR_INVALIDPARAM;
    // Attaching comes first, since a change of buffer would throw away an offset set before it.
    AttachCurrentData();
    alSourcei(source_, AL_BYTE_OFFSET, static_cast<ALint>(position));
    return DS_OK;
}

HRESULT SoundBuffer::SetVolume(LONG volume) {
    if (!(flags_ & DSBCAPS_CTRLVOLUME))
        return DSERR_CONTROLUNAVAIL;
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX)
        return DSERR_INVALIDPARAM;
    volume_ = volume;
    alSourcef(source_, AL_GAIN, GainOfAttenuation(volume));
    return DS_OK;
}

HRESULT SoundBuffer::SetPan(LONG pan) {
    if (!(flags_ & DSBCAPS_CTRLPAN))
        return DSERR_CONTROLUNAVAIL;
    if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT)
        return DSERR_INVALIDPARAM;
    pan_ = pan;
    ApplyPan();
    return DS_OK;
}

// Maps pan to an angle from straight ahead: 0 gives (0, 0, -1), 10000 a quarter turn to (1, 0, 0)
// on the right, and 5000 about (0.71, 0, -0.71).
void SoundBuffer::ApplyPan() {
    // A 2-D voice sits on a unit circle around the listener.
    const double angle = pan_ / 10000.0 * std::numbers::pi / 2.0;
    // Relative to the listener and without roll-off, so moving the listener leaves a panned voice
    // unchanged.
    alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(source_, AL_ROLLOFF_FACTOR, 0.0f);
    alSource3f(source_, AL_POSITION, static_cast<float>(std::sin(angle)), 0.0f,
               static_cast<float>(-std::cos(angle)));
}

HRESULT SoundBuffer::SetFrequency(DWORD frequency) {
    if (!(flags_ & DSBCAPS_CTRLFREQUENCY))
        return DSERR_CONTROLUNAVAIL;
    if (frequency != DSBFREQUENCY_ORIGINAL &&
        (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX))
        return DSERR_INVALIDPARAM;
    frequency_ = frequency;
    const DWORD rate = data_->format.nSamplesPerSec;
    const DWORD wanted = frequency == DSBFREQUENCY_ORIGINAL ? rate : frequency;
    // Pitch is a ratio to the recorded rate: 44100 wanted from 22050 Hz data gives 2.0.
    alSourcef(source_, AL_PITCH, static_cast<float>(wanted) / static_cast<float>(rate));
    return DS_OK;
}

} // namespace plat
