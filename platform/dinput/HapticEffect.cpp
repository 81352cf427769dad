/*
 * Turns DirectInput force-feedback effects into SDL haptic effects and plays them on an actuator.
 * CreateHapticEffect has TranslateEffect check the parameters and fill a description, asks the
 * device whether it can play it, uploads it and wraps the returned id in a COM object. Force
 * levels out of range make the translation fail, while short times are capped to what SDL can
 * hold. Effects share ownership of the actuator, which keeps the haptic device open while one of
 * them exists, and its list holds the ids of the living effects.
 */
#include "platform/dinput/HapticEffect.h"

#include "platform/win32/Log.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace plat {
namespace {

// Held in 64 bits because the scaling multiplies level, gain and 32767: at full force that is
// 3276700000000, far beyond 32 bits.
constexpr int64_t kNominal = DI_FFNOMINALMAX;
constexpr DWORD kFullCircle = 36000; // hundredths of a degree

// A force level of -10000..10000 times gain/10000 as SDL's signed level.
std::optional<Sint16> SignedLevel(LONG value, DWORD gain) {
    if (value < -kNominal || value > kNominal) {
        return std::nullopt;
    }
    // At full gain 10000 becomes 32767 and 5000 becomes 16383, the fraction being dropped; -10000
    // becomes -32767. The result fits because TranslateEffect has already limited the gain to
    // 10000.
    return static_cast<Sint16>(int64_t{value} * gain * 32767 / (kNominal * kNominal));
}

// A level of 0..10000 times gain/10000 on SDL's positive range.
std::optional<Uint16> Level(DWORD value, DWORD gain) {
    if (value > kNominal) {
        return std::nullopt;
    }
    // The top is 32767 and not 65535, so Periodic can store the result in a signed field.
    return static_cast<Uint16>(int64_t{value} * gain * 32767 / (kNominal * kNominal));
}

// A saturation or dead band of 0..10000 on SDL's full unsigned range.
std::optional<Uint16> Span(int64_t value) {
    if (value < 0 || value > kNominal) {
        return std::nullopt;
    }
    // 10000 gives 65535 and 5000 gives 32767. No gain is applied, as these are limits and widths
    // rather than forces.
    return static_cast<Uint16>(value * 65535 / kNominal);
}

// Microseconds as SDL's 16-bit milliseconds.
Uint16 ShortTime(DWORD microseconds) {
    // Rounds down, so 1999 microseconds become 1 ms and less than 1000 become 0. Anything above
    // 65.535 seconds is held at 65535 ms.
    return static_cast<Uint16>(std::min<DWORD>(microseconds / 1000, 65535));
}

// Copies the direction in whichever coordinate system the flags name. The limit of three axes
// matches the three entries of SDL's dir array, which the copies below would otherwise overrun.
bool SetDirection(const DIEFFECT& p, SDL_HapticDirection& direction) {
    if (p.cAxes < 1 || p.cAxes > 3 || !p.rgdwAxes || !p.rglDirection) {
        return false;
    }
    const DWORD kinds = p.dwFlags & (DIEFF_CARTESIAN | DIEFF_POLAR | DIEFF_SPHERICAL);
    // Comparing the masked bits for equality also refuses flags that name two systems at once.
    if (kinds == DIEFF_CARTESIAN) {
        direction.type = SDL_HAPTIC_CARTESIAN;
        std::copy_n(p.rglDirection, p.cAxes, direction.dir);
        return true;
    }
    if (kinds == DIEFF_POLAR && p.cAxes == 2) {
        direction.type = SDL_HAPTIC_POLAR;
        direction.dir[0] = p.rglDirection[0];
        // Polar directions hold one angle for exactly two axes, from 0 to 35999; the sign is
        // tested before the cast, which would turn a negative angle into a large one.
        return p.rglDirection[0] >= 0 && static_cast<DWORD>(p.rglDirection[0]) < kFullCircle;
    }
    if (kinds == DIEFF_SPHERICAL) {
        direction.type = SDL_HAPTIC_SPHERICAL;
        // Spherical directions have one angle fewer than axes: three axes copy two angles, and a
        // single axis copies none.
        std::copy_n(p.rglDirection, p.cAxes - 1, direction.dir);
        return true;
    }
    return false;
}

// The trigger as SDL's button number (the first button 1, none 0): a
// button's object id, or its offset in the joystick state; none for an
// object that is no button.
std::optional<Uint16> TriggerButton(const DIEFFECT& p) {
    if (p.dwTriggerButton == DIEB_NOTRIGGER) {
        return 0;
    }
    constexpr DWORD kFirst = offsetof(DIJOYSTATE2, rgbButtons);
    constexpr DWORD kButtons = sizeof(DIJOYSTATE2::rgbButtons);
    DWORD button = 0;
    if (p.dwFlags & DIEFF_OBJECTIDS) {
        // The type is checked first because axes and hats have instance numbers too; 0x304 passes
        // as a button and gives instance 3, which is SDL's button 4.
        if (!(DIDFT_GETTYPE(p.dwTriggerButton) & DIDFT_BUTTON)) {
            return std::nullopt;
        }
        button = DIDFT_GETINSTANCE(p.dwTriggerButton);
    } else {
        // Without this test an offset before the buttons would wrap round in the unsigned
        // subtraction. The buttons start at 48, so offset 50 is button 2 and SDL's button 3.
        if (p.dwTriggerButton < kFirst) {
            return std::nullopt;
        }
        button = p.dwTriggerButton - kFirst;
    }
    if (button >= kButtons) {
        return std::nullopt;
    }
    return static_cast<Uint16>(button + 1);
}

// The trigger button and how soon it may fire the effect again.
template <class Effect> bool SetTrigger(const DIEFFECT& p, Effect& e) {
    const auto button = TriggerButton(p);
    // A bad trigger stores 0, meaning no button, but the false result still makes the whole effect
    // fail.
    e.button = button.value_or(0);
    e.interval = ShortTime(p.dwTriggerRepeatInterval);
    return button.has_value();
}

// The envelope fields every kind with one shares.
template <class Effect> bool SetTiming(const DIEFFECT& p, Effect& e) {
    // The endless value is mapped before the division; other durations go from microseconds to
    // milliseconds, 1500000 to 1500. The length field is 32 bits wide and needs no cap.
    e.length = p.dwDuration == INFINITE ? SDL_HAPTIC_INFINITY : p.dwDuration / 1000;
    e.delay = ShortTime(p.dwStartDelay);
    if (!SetDirection(p, e.direction) || !SetTrigger(p, e)) {
        return false;
    }
    if (!p.lpEnvelope) {
        return true;
    }
    const DIENVELOPE& envelope = *p.lpEnvelope;
    const auto attack = Level(envelope.dwAttackLevel, p.dwGain);
    const auto fade = Level(envelope.dwFadeLevel, p.dwGain);
    // The envelope's own size field is checked along with both levels, before any of its values
    // reach the effect. Attack and fade levels are scaled by the same gain as the main force.
    if (envelope.dwSize != sizeof(DIENVELOPE) || !attack || !fade) {
        return false;
    }
    e.attack_level = *attack;
    e.attack_length = ShortTime(envelope.dwAttackTime);
    e.fade_level = *fade;
    e.fade_length = ShortTime(envelope.dwFadeTime);
    return true;
}

// Returns the parameter block as the wanted record if its size matches count records exactly,
// otherwise null. The size is the sole check on the type, so the effect kind must have been used
// to choose Params.
template <class Params> const Params* Specific(const DIEFFECT& p, DWORD count = 1) {
    return p.lpvTypeSpecificParams && p.cbTypeSpecificParams == sizeof(Params) * count
               ? static_cast<const Params*>(p.lpvTypeSpecificParams)
               : nullptr;
}

bool Constant(const DIEFFECT& p, SDL_HapticEffect& out) {
    const auto* force = Specific<DICONSTANTFORCE>(p);
    // A missing parameter block and a level out of range both end as an empty optional, which the
    // return below turns into a failure.
    const auto level = force ? SignedLevel(force->lMagnitude, p.dwGain) : std::nullopt;
    out.type = SDL_HAPTIC_CONSTANT;
    out.constant.level = level.value_or(0);
    return level && SetTiming(p, out.constant);
}

bool Ramp(const DIEFFECT& p, SDL_HapticEffect& out) {
    const auto* ramp = Specific<DIRAMPFORCE>(p);
    const auto start = ramp ? SignedLevel(ramp->lStart, p.dwGain) : std::nullopt;
    const auto end = ramp ? SignedLevel(ramp->lEnd, p.dwGain) : std::nullopt;
    out.type = SDL_HAPTIC_RAMP;
    out.ramp.start = start.value_or(0);
    out.ramp.end = end.value_or(0);
    // A ramp runs from its start to its end once: it cannot last forever.
    return start && end && p.dwDuration != INFINITE && SetTiming(p, out.ramp);
}

bool Periodic(Uint16 wave, const DIEFFECT& p, SDL_HapticEffect& out) {
    const auto* periodic = Specific<DIPERIODIC>(p);
    // SDL also counts the phase in hundredths of a degree, so it is copied without scaling; below
    // 36000 it fits the 16-bit field.
    if (!periodic || periodic->dwPhase >= kFullCircle) {
        return false;
    }
    const auto magnitude = Level(periodic->dwMagnitude, p.dwGain);
    const auto offset = SignedLevel(periodic->lOffset, p.dwGain);
    out.type = wave;
    out.periodic.type = wave;
    out.periodic.period = ShortTime(periodic->dwPeriod);
    out.periodic.magnitude = static_cast<Sint16>(magnitude.value_or(0));
    out.periodic.offset = offset.value_or(0);
    out.periodic.phase = static_cast<Uint16>(periodic->dwPhase);
    return magnitude && offset && SetTiming(p, out.periodic);
}

bool SetCondition(const DICONDITION& c, DWORD gain, SDL_HapticCondition& out, int axis) {
    // Full gain is passed on purpose: the centre is a position, so turning the effect down must
    // not move it. The coefficients are forces and do follow the gain.
    const auto centre = SignedLevel(c.lOffset, DI_FFNOMINALMAX);
    const auto right = SignedLevel(c.lPositiveCoefficient, gain);
    const auto left = SignedLevel(c.lNegativeCoefficient, gain);
    const auto rightSat = Span(c.dwPositiveSaturation);
    const auto leftSat = Span(c.dwNegativeSaturation);
    const auto deadBand = Span(c.lDeadBand);
    // Values are checked before the first one is stored, so an axis is written completely or not
    // at all.
    if (!centre || !right || !left || !rightSat || !leftSat || !deadBand) {
        return false;
    }
    out.center[axis] = *centre;
    out.right_coeff[axis] = *right;
    out.left_coeff[axis] = *left;
    out.right_sat[axis] = *rightSat;
    out.left_sat[axis] = *leftSat;
    out.deadband[axis] = *deadBand;
    return true;
}

// One condition for every axis, or one per axis.
bool Condition(Uint16 kind, const DIEFFECT& p, SDL_HapticEffect& out) {
    // With two axes, 48 bytes select one condition per axis and 24 bytes a shared one. On a single
    // axis both match and mean the same.
    const auto* each = Specific<DICONDITION>(p, p.cAxes);
    const auto* all = Specific<DICONDITION>(p);
    out.type = kind;
    out.condition.type = kind;
    out.condition.length = p.dwDuration == INFINITE ? SDL_HAPTIC_INFINITY : p.dwDuration / 1000;
    out.condition.delay = ShortTime(p.dwStartDelay);
    // SetDirection also makes sure that there are one to three axes, so it must succeed before the
    // loop uses the axis number as an index into SDL's three-entry arrays.
    if ((!each && !all) || !SetDirection(p, out.condition.direction) ||
        !SetTrigger(p, out.condition)) {
        return false;
    }
    for (DWORD axis = 0; axis < p.cAxes; ++axis) {
        const DICONDITION& c = each ? each[axis] : *all;
        if (!SetCondition(c, p.dwGain, out.condition, static_cast<int>(axis))) {
            return false;
        }
    }
    return true;
}

// Samples of -10000..10000 as SDL's signed levels in unsigned words.
bool Custom(const DIEFFECT& p, HapticEffectDescription& out) {
    const auto* custom = Specific<DICUSTOMFORCE>(p);
    // SDL stores the channel count in 8 bits and the sample count in 16, hence the limits. The
    // divisibility test comes after the zero test, so it cannot divide by zero.
    if (!custom || !custom->rglForceData || custom->cChannels < 1 || custom->cChannels > 255 ||
        custom->cSamples < 1 || custom->cSamples > 65535 ||
        custom->cSamples % custom->cChannels != 0) {
        return false;
    }
    out.samples.clear();
    for (DWORD i = 0; i < custom->cSamples; ++i) {
        const auto level = SignedLevel(custom->rglForceData[i], p.dwGain);
        if (!level) {
            return false;
        }
        // Keeps the signed bit pattern: -32767 is stored as 32769.
        out.samples.push_back(static_cast<Uint16>(*level));
    }
    SDL_HapticCustom& c = out.effect.custom;
    out.effect.type = SDL_HAPTIC_CUSTOM;
    c.channels = static_cast<Uint8>(custom->cChannels);
    c.period = ShortTime(custom->dwSamplePeriod);
    // SDL counts samples per channel, DirectInput over the channels together: 6 samples on 2
    // channels become 3.
    c.samples = static_cast<Uint16>(custom->cSamples / custom->cChannels);
    // Taken after the last push_back, as growing the vector could move its storage and leave this
    // pointer stale.
    c.data = out.samples.data();
    return SetTiming(p, c);
}

struct PeriodicKind {
    const GUID* guid;
    Uint16 wave;
};
constexpr PeriodicKind kPeriodic[] = {{&GUID_Sine, SDL_HAPTIC_SINE},
                                      {&GUID_Triangle, SDL_HAPTIC_TRIANGLE},
                                      {&GUID_SawtoothUp, SDL_HAPTIC_SAWTOOTHUP},
                                      {&GUID_SawtoothDown, SDL_HAPTIC_SAWTOOTHDOWN}};
constexpr PeriodicKind kConditions[] = {{&GUID_Spring, SDL_HAPTIC_SPRING},
                                        {&GUID_Damper, SDL_HAPTIC_DAMPER},
                                        {&GUID_Inertia, SDL_HAPTIC_INERTIA},
                                        {&GUID_Friction, SDL_HAPTIC_FRICTION}};

// Picks the translator by kind. A kind added here must be added to Known too, or TranslateEffect
// turns it away before it gets this far.
bool Translate(REFGUID kind, const DIEFFECT& p, HapticEffectDescription& out) {
    if (kind == GUID_ConstantForce) {
        return Constant(p, out.effect);
    }
    if (kind == GUID_RampForce) {
        return Ramp(p, out.effect);
    }
    if (kind == GUID_CustomForce) {
        return Custom(p, out);
    }
    for (const PeriodicKind& k : kPeriodic) {
        if (kind == *k.guid) {
            return Periodic(k.wave, p, out.effect);
        }
    }
    for (const PeriodicKind& k : kConditions) {
        if (kind == *k.guid) {
            return Condition(k.wave, p, out.effect);
        }
    }
    return false;
}

// Lets TranslateEffect tell a kind that cannot be played (DIERR_UNSUPPORTED) from one whose
// parameters are bad (DIERR_INVALIDPARAM).
bool Known(REFGUID kind) {
    const GUID* kinds[] = {&GUID_ConstantForce, &GUID_RampForce,  &GUID_CustomForce,  &GUID_Sine,
                           &GUID_Triangle,      &GUID_SawtoothUp, &GUID_SawtoothDown, &GUID_Spring,
                           &GUID_Damper,        &GUID_Inertia,    &GUID_Friction};
    return std::any_of(std::begin(kinds), std::end(kinds),
                       [&](const GUID* known) { return kind == *known; });
}

// One effect made on the actuator; released, it is destroyed there.
class HapticEffect : public IDirectInputEffect {
public:
    HapticEffect(std::shared_ptr<HapticActuator> actuator, int id,
                 HapticEffectDescription description)
        : actuator_(std::move(actuator)), id_(id), description_(std::move(description)) {}

    HRESULT QueryInterface(REFIID riid, void** object) override {
        if (!object) {
            return E_POINTER;
        }
        *object = nullptr;
        if (!(riid == IID_IUnknown)) {
            return E_NOINTERFACE;
        }
        AddRef();
        *object = static_cast<IUnknown*>(this);
        return S_OK;
    }
    ULONG AddRef() override { return refs_.Increment(); }
    ULONG Release() override {
        ULONG left = 0;
        if (refs_.Decrement(&left)) {
            delete this;
        }
        return left;
    }
    // Zero iterations are refused. With DIES_SOLO the other effects are stopped first, and if that
    // fails this one is not started.
    HRESULT Start(DWORD iterations, DWORD flags) override {
        if (iterations == 0) {
            return DIERR_INVALIDPARAM;
        }
        if ((flags & DIES_SOLO) && SDL_HapticStopAll(actuator_->Get()) != 0) {
            return DIERR_GENERIC;
        }
        const Uint32 times = iterations == INFINITE ? SDL_HAPTIC_INFINITY : iterations;
        return SDL_HapticRunEffect(actuator_->Get(), id_, times) == 0 ? DI_OK : DIERR_GENERIC;
    }
    HRESULT Stop() override {
        return SDL_HapticStopEffect(actuator_->Get(), id_) == 0 ? DI_OK : DIERR_GENERIC;
    }

private:
    // Private, so the object ends through Release and not by an outside delete. The effect is
    // destroyed while actuator_ still holds the device open, and its id then leaves the actuator's
    // list.
    ~HapticEffect() override {
        SDL_HapticDestroyEffect(actuator_->Get(), id_);
        std::erase(actuator_->effects, id_);
    }

    // Shared ownership lets an effect outlive the device object that made it without its haptic
    // handle being closed.
    std::shared_ptr<HapticActuator> actuator_;
    int id_;
    // SDL keeps pointing at the custom samples while the effect lives.
    HapticEffectDescription description_;
    ComRefCount refs_;
};

} // namespace

// Resets out first, so nothing from an earlier effect remains. After a failure out may be partly
// filled and must not be uploaded.
HRESULT TranslateEffect(REFGUID kind, const DIEFFECT& parameters, HapticEffectDescription& out) {
    out = HapticEffectDescription{};
    if (!Known(kind)) {
        return DIERR_UNSUPPORTED;
    }
    if (parameters.dwSize != sizeof(DIEFFECT) || parameters.dwGain > DI_FFNOMINALMAX) {
        return DIERR_INVALIDPARAM;
    }
    return Translate(kind, parameters, out) ? DI_OK : DIERR_INVALIDPARAM;
}

HapticActuator::~HapticActuator() {
    SDL_HapticClose(haptic_);
}

// Writes *out on success alone, so callers must look at the result before using it.
HRESULT CreateHapticEffect(const std::shared_ptr<HapticActuator>& actuator, REFGUID kind,
                           const DIEFFECT& parameters, IDirectInputEffect** out) {
    HapticEffectDescription description;
    const HRESULT translated = TranslateEffect(kind, parameters, description);
    if (FAILED(translated)) {
        return translated;
    }
    // The query returns a bit mask of effect types. The second call is compared with SDL_TRUE
    // because it may also return a negative error, which would count as true in a plain test.
    if (!(SDL_HapticQuery(actuator->Get()) & description.effect.type) ||
        SDL_HapticEffectSupported(actuator->Get(), &description.effect) != SDL_TRUE) {
        return DIERR_UNSUPPORTED;
    }
    // SDL returns the new effect's id, or a negative number on failure; 0 is a valid id.
    const int id = SDL_HapticNewEffect(actuator->Get(), &description.effect);
    if (id < 0) {
        Log(std::string("DirectInput: the actuator refused an effect: ") + SDL_GetError());
        return DIERR_UNSUPPORTED;
    }
    actuator->effects.push_back(id);
    // Moving the description keeps the custom samples where SDL points.
    *out = new HapticEffect(actuator, id, std::move(description));
    return DI_OK;
}

} // namespace plat
