// Force-feedback effects translated into SDL haptic effects: levels, times,
// gain, envelope and direction of every kind SDL plays; what SDL cannot play
// and malformed parameters are refused; a controller without an actuator
// makes no effect.
#include "platform/dinput/HapticEffect.h"
#include "tests/support/ScriptedInput.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>

namespace {

using plat::HapticEffectDescription;
using plat::TranslateEffect;

// A one-second effect on one axis at full gain, with the kind's parameters.
struct Effect {
    // Byte offsets of the first three LONG axes in the joystick state, lX, lY and lZ. They are
    // read as offsets because the default flags include DIEFF_OBJECTOFFSETS.
    DWORD axes[3] = {0, 4, 8};
    LONG direction[3] = {1, 0, 0};
    // Filled in but not attached: lpEnvelope starts null, so a test that wants the envelope must
    // point the effect at it.
    DIENVELOPE envelope{sizeof(DIENVELOPE), 0, 0, 0, 0};
    // Durations are in microseconds, so 1000000 is one second. The structure points into this
    // object's own axes and direction arrays, so a test can change those in place.
    DIEFFECT effect{sizeof(DIEFFECT),
                    DIEFF_CARTESIAN | DIEFF_OBJECTOFFSETS,
                    1000000,
                    0,
                    DI_FFNOMINALMAX,
                    DIEB_NOTRIGGER,
                    0,
                    1,
                    axes,
                    direction,
                    nullptr,
                    0,
                    nullptr,
                    0};
    // Only the address of the parameters is kept. They must outlive this object, and later changes
    // to them are seen by the next translation.
    template <class Params> explicit Effect(Params& params) { Use(params); }
    // A copy's effect would still point at the arrays of the original, so copying is forbidden.
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;
    // Replaces the kind's parameters. The count states how many records follow one another from
    // params, which condition effects use to give one record per axis.
    template <class Params> void Use(Params& params, DWORD count = 1) {
        effect.cbTypeSpecificParams = static_cast<DWORD>(sizeof(Params)) * count;
        effect.lpvTypeSpecificParams = &params;
    }
};

HRESULT Translate(REFGUID kind, const Effect& e, HapticEffectDescription& out) {
    return TranslateEffect(kind, e.effect, out);
}

TEST(HapticEffectTest, KindsTranslateTheirLevelsTimesAndDirections) {
    HapticEffectDescription out;

    DICONSTANTFORCE constant{5000};
    Effect c(constant);
    c.effect.dwStartDelay = 250000;
    ASSERT_EQ(Translate(GUID_ConstantForce, c, out), DI_OK);
    EXPECT_EQ(out.effect.type, SDL_HAPTIC_CONSTANT);
    // DirectInput's 10000 maps to SDL's 32767 and the fraction is dropped: 5000 * 32767 / 10000 =
    // 16383.5 becomes 16383.
    EXPECT_EQ(out.effect.constant.level, 16383);
    // Microseconds become milliseconds: 1000000 gives 1000, and the start delay of 250000 gives
    // 250.
    EXPECT_EQ(out.effect.constant.length, 1000u);
    EXPECT_EQ(out.effect.constant.delay, 250);
    EXPECT_EQ(out.effect.constant.direction.type, SDL_HAPTIC_CARTESIAN);
    EXPECT_EQ(out.effect.constant.direction.dir[0], 1);

    // Half gain halves the force and the envelope's levels; infinite lasts.
    constant.lMagnitude = -10000;
    // Gain is also out of 10000, so 5000 turns the magnitude of -10000 into -5000, which scales to
    // -16383, cut towards zero.
    c.effect.dwGain = 5000;
    c.effect.dwDuration = INFINITE;
    // Size, attack level, attack time, fade level, fade time. At half gain the fade level 2000
    // counts as 1000 and gives 3276. The fade time of 100000000 is 100000 ms, more than SDL's
    // 16-bit field can hold.
    c.envelope = {sizeof(DIENVELOPE), 10000, 200000, 2000, 100000000};
    c.effect.lpEnvelope = &c.envelope;
    ASSERT_EQ(Translate(GUID_ConstantForce, c, out), DI_OK);
    EXPECT_EQ(out.effect.constant.level, -16383);
    EXPECT_EQ(out.effect.constant.length, SDL_HAPTIC_INFINITY);
    EXPECT_EQ(out.effect.constant.attack_level, 16383);
    EXPECT_EQ(out.effect.constant.attack_length, 200);
    EXPECT_EQ(out.effect.constant.fade_level, 3276);
    EXPECT_EQ(out.effect.constant.fade_length, 65535) << "a long fade is clamped";

    DIRAMPFORCE ramp{-10000, 10000};
    Effect r(ramp);
    ASSERT_EQ(Translate(GUID_RampForce, r, out), DI_OK);
    // The scale is symmetric, so full negative force is -32767 and not -32768.
    EXPECT_EQ(out.effect.ramp.start, -32767);
    EXPECT_EQ(out.effect.ramp.end, 32767);

    DIPERIODIC periodic{10000, -2500, 9000, 50000};
    Effect p(periodic);
    // A polar direction needs two axes, so cAxes is raised along with the flag. The angle stays in
    // hundredths of a degree, 27000 being 270 degrees.
    p.effect.dwFlags = DIEFF_POLAR | DIEFF_OBJECTOFFSETS;
    p.effect.cAxes = 2;
    p.direction[0] = 27000;
    ASSERT_EQ(Translate(GUID_SawtoothDown, p, out), DI_OK);
    EXPECT_EQ(out.effect.type, SDL_HAPTIC_SAWTOOTHDOWN);
    EXPECT_EQ(out.effect.periodic.magnitude, 32767);
    // -2500 * 32767 / 10000 is -8191.75, cut to -8191. The phase needs no conversion, as both
    // sides count hundredths of a degree, while the period goes from 50000 microseconds to 50 ms.
    EXPECT_EQ(out.effect.periodic.offset, -8191);
    EXPECT_EQ(out.effect.periodic.phase, 9000);
    EXPECT_EQ(out.effect.periodic.period, 50);
    EXPECT_EQ(out.effect.periodic.direction.type, SDL_HAPTIC_POLAR);
    EXPECT_EQ(out.effect.periodic.direction.dir[0], 27000);
}

TEST(HapticEffectTest, TriggerButtonsReachTheEffectByOffsetOrObjectId) {
    DICONSTANTFORCE constant{5000};
    Effect c(constant);
    // With object offsets the trigger is named by its place in the joystick state: two bytes into
    // rgbButtons is button index 2, which SDL numbers 3.
    c.effect.dwTriggerButton = offsetof(DIJOYSTATE2, rgbButtons) + 2;
    c.effect.dwTriggerRepeatInterval = 300000;
    HapticEffectDescription out;
    ASSERT_EQ(Translate(GUID_ConstantForce, c, out), DI_OK);
    EXPECT_EQ(out.effect.constant.button, 3) << "SDL counts buttons from 1";
    EXPECT_EQ(out.effect.constant.interval, 300);

    DICONDITION spring{};
    Effect s(spring);
    s.effect.dwFlags = DIEFF_CARTESIAN | DIEFF_OBJECTIDS;
    // With object ids the trigger is a type combined with an instance number, so instance 0
    // becomes SDL's button 1.
    s.effect.dwTriggerButton = DIDFT_PSHBUTTON | DIDFT_MAKEINSTANCE(0);
    ASSERT_EQ(Translate(GUID_Spring, s, out), DI_OK);
    EXPECT_EQ(out.effect.condition.button, 1);
    EXPECT_EQ(out.effect.condition.interval, 0);

    // Zero is SDL's value for no trigger button, which is why real buttons have to start from 1.
    c.effect.dwTriggerButton = DIEB_NOTRIGGER;
    ASSERT_EQ(Translate(GUID_ConstantForce, c, out), DI_OK);
    EXPECT_EQ(out.effect.constant.button, 0);
}

TEST(HapticEffectTest, ConditionsTakeOneRecordForAllAxesOrOneEach) {
    // The fields are offset, positive and negative coefficient, positive and negative saturation,
    // and dead band. The second record differs from the first in every field, so a mix-up of the
    // two shows.
    DICONDITION both[2] = {{1000, 10000, -5000, 10000, 0, 5000}, {0, 0, 0, 0, 10000, 0}};
    Effect e(both[0]);
    // Two axes but the size of only one record, so the first record must be applied to both.
    e.effect.cAxes = 2;
    HapticEffectDescription out;
    ASSERT_EQ(Translate(GUID_Damper, e, out), DI_OK);
    EXPECT_EQ(out.effect.type, SDL_HAPTIC_DAMPER);
    for (int axis = 0; axis < 2; ++axis) {
        EXPECT_EQ(out.effect.condition.center[axis], 3276);
        EXPECT_EQ(out.effect.condition.right_coeff[axis], 32767);
        EXPECT_EQ(out.effect.condition.left_coeff[axis], -16383);
        // Saturation and dead band use the unsigned range: 10000 becomes 65535 and a dead band of
        // 5000 becomes 32767. The centre and coefficients use the signed range, so 1000 gives
        // 3276.
        EXPECT_EQ(out.effect.condition.right_sat[axis], 65535);
        EXPECT_EQ(out.effect.condition.deadband[axis], 32767);
    }
    Effect each(both[0]);
    // Now the size covers both records, so axis 1 takes its values from the second: positive
    // coefficient 0 and negative saturation 10000, or 65535.
    each.Use(both[0], 2);
    each.effect.cAxes = 2;
    ASSERT_EQ(Translate(GUID_Spring, each, out), DI_OK);
    EXPECT_EQ(out.effect.condition.right_coeff[1], 0);
    EXPECT_EQ(out.effect.condition.left_sat[1], 65535);
}

TEST(HapticEffectTest, CustomSamplesStayWithTheDescription) {
    LONG samples[4] = {10000, -10000, 0, 5000};
    // Two channels, a sample period of 10000 microseconds, and 4 values in all, which makes 2 per
    // channel.
    DICUSTOMFORCE custom{2, 10000, 4, samples};
    Effect e(custom);
    HapticEffectDescription out;
    ASSERT_EQ(Translate(GUID_CustomForce, e, out), DI_OK);
    EXPECT_EQ(out.effect.custom.channels, 2);
    EXPECT_EQ(out.effect.custom.samples, 2) << "samples per channel";
    EXPECT_EQ(out.effect.custom.period, 10);
    // SDL's structure holds only a pointer, and it points into the description's own sample
    // storage. The description must therefore stay alive for as long as the SDL effect is used.
    ASSERT_EQ(out.effect.custom.data, out.samples.data());
    // The samples are stored unsigned, so the cast brings back the sign.
    EXPECT_EQ(static_cast<Sint16>(out.samples[1]), -32767);
    EXPECT_EQ(out.samples[3], 16383);
}

TEST(HapticEffectTest, WhatSdlCannotPlayAndMalformedParametersAreRefused) {
    DICONSTANTFORCE constant{1000};
    DIPERIODIC periodic{1000, 0, 0, 1000};
    DICONDITION condition{};
    LONG samples[3] = {0, 0, 0};
    // Three values cannot be shared evenly between two channels.
    DICUSTOMFORCE custom{2, 1000, 3, samples};
    struct Case {
        const char* what;
        const GUID* kind;
        std::function<void(Effect&)> change;
        HRESULT expected;
    };
    // For these cases the kind alone causes the refusal, since the parameters are left as they
    // were.
    const auto noChange = [](Effect&) {};
    // Each entry changes a fresh effect that starts as a constant force of 1000, then names the
    // expected result. Kinds SDL cannot play give DIERR_UNSUPPORTED, while bad values give
    // DIERR_INVALIDPARAM. Limits are tested one step past the end, such as a gain of 10001 or a
    // button at index 128, where the last valid one is 127.
    const Case cases[] = {
        {"square wave", &GUID_Square, noChange, DIERR_UNSUPPORTED},
        {"unknown kind", &GUID_XAxis, noChange, DIERR_UNSUPPORTED},
        {"trigger on an axis", &GUID_ConstantForce, [](Effect& e) { e.effect.dwTriggerButton = 0; },
         DIERR_INVALIDPARAM},
        {"trigger past the buttons", &GUID_ConstantForce,
         [](Effect& e) { e.effect.dwTriggerButton = offsetof(DIJOYSTATE2, rgbButtons) + 128; },
         DIERR_INVALIDPARAM},
        {"trigger id of an axis", &GUID_ConstantForce,
         [](Effect& e) {
             e.effect.dwFlags = DIEFF_CARTESIAN | DIEFF_OBJECTIDS;
             // The id is well formed but names an axis, and only a button can trigger an effect.
             e.effect.dwTriggerButton = DIDFT_ABSAXIS | DIDFT_MAKEINSTANCE(1);
         },
         DIERR_INVALIDPARAM},
        {"record size", &GUID_ConstantForce, [](Effect& e) { e.effect.dwSize = 52; },
         DIERR_INVALIDPARAM},
        {"gain", &GUID_ConstantForce, [](Effect& e) { e.effect.dwGain = 10001; },
         DIERR_INVALIDPARAM},
        {"parameter size", &GUID_ConstantForce,
         [](Effect& e) { e.effect.cbTypeSpecificParams = 8; }, DIERR_INVALIDPARAM},
        {"magnitude", &GUID_ConstantForce,
         [](Effect& e) {
             // Writes through the effect's pointer into the loop's own copy of the constant force,
             // so the other cases keep 1000.
             static_cast<DICONSTANTFORCE*>(e.effect.lpvTypeSpecificParams)->lMagnitude = 10001;
         },
         DIERR_INVALIDPARAM},
        {"no coordinates", &GUID_ConstantForce,
         [](Effect& e) { e.effect.dwFlags = DIEFF_OBJECTOFFSETS; }, DIERR_INVALIDPARAM},
        {"two coordinates", &GUID_ConstantForce, [](Effect& e) { e.effect.dwFlags |= DIEFF_POLAR; },
         DIERR_INVALIDPARAM},
        {"polar on one axis", &GUID_ConstantForce,
         [](Effect& e) { e.effect.dwFlags = DIEFF_POLAR; }, DIERR_INVALIDPARAM},
        {"no axes", &GUID_ConstantForce, [](Effect& e) { e.effect.cAxes = 0; }, DIERR_INVALIDPARAM},
        {"four axes", &GUID_ConstantForce, [](Effect& e) { e.effect.cAxes = 4; },
         DIERR_INVALIDPARAM},
        {"envelope size", &GUID_ConstantForce,
         [](Effect& e) {
             e.envelope.dwSize = 0;
             // Without this the bad envelope would never be looked at, as the effect starts with
             // none.
             e.effect.lpEnvelope = &e.envelope;
         },
         DIERR_INVALIDPARAM},
        {"envelope level", &GUID_ConstantForce,
         [](Effect& e) {
             e.envelope.dwFadeLevel = 10001;
             e.effect.lpEnvelope = &e.envelope;
         },
         DIERR_INVALIDPARAM},
        {"endless ramp", &GUID_RampForce,
         [&](Effect& e) {
             // The effect keeps only the address, so the ramp must outlive this call; a plain
             // local would be gone before the translation reads it.
             static DIRAMPFORCE ramp{0, 0};
             e.Use(ramp);
             // A ramp moves from its start to its end level over the duration, which has no
             // meaning when the duration never ends.
             e.effect.dwDuration = INFINITE;
         },
         DIERR_INVALIDPARAM},
        {"phase", &GUID_Sine,
         [&](Effect& e) {
             // 36000 is a full turn in hundredths of a degree, the first value out of range.
             periodic.dwPhase = 36000;
             e.Use(periodic);
         },
         DIERR_INVALIDPARAM},
        {"condition count", &GUID_Friction, [&](Effect& e) { e.Use(condition, 2); },
         DIERR_INVALIDPARAM},
        {"samples across channels", &GUID_CustomForce, [&](Effect& e) { e.Use(custom); },
         DIERR_INVALIDPARAM},
    };
    for (const Case& c : cases) {
        // A new copy for each case, as a change may write to the parameters.
        DICONSTANTFORCE copy = constant;
        Effect e(copy);
        c.change(e);
        HapticEffectDescription out;
        EXPECT_EQ(TranslateEffect(*c.kind, e.effect, out), c.expected) << c.what;
    }
}

TEST(HapticEffectTest, AControllerWithoutActuatorMakesNoEffect) {
    // The virtual controller is attached before DirectInput looks for devices, and it stays until
    // the end of the test.
    scripted::VirtualJoystick pad(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 0);
    void* created = nullptr;
    ASSERT_EQ(
        DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, &created, nullptr),
        DI_OK);
    auto* input = static_cast<IDirectInput8A*>(created);
    DIDEVICEINSTANCEA found{};
    input->EnumDevices(
        DI8DEVCLASS_GAMECTRL,
        [](const DIDEVICEINSTANCEA* instance, void* context) {
            *static_cast<DIDEVICEINSTANCEA*>(context) = *instance;
            // Stops at the first controller, whose record has by then been copied into found.
            return DIENUM_STOP;
        },
        &found, DIEDFL_ATTACHEDONLY);
    IDirectInputDevice8A* device = nullptr;
    ASSERT_EQ(input->CreateDevice(found.guidInstance, &device, nullptr), DI_OK);
    DICONSTANTFORCE constant{1000};
    Effect e(constant);
    // A non-null starting value that is never followed. It shows that the failed CreateEffect
    // really sets the result to null.
    IDirectInputEffect* effect = reinterpret_cast<IDirectInputEffect*>(&e);
    EXPECT_EQ(device->CreateEffect(GUID_ConstantForce, &e.effect, &effect, nullptr),
              DIERR_UNSUPPORTED);
    EXPECT_EQ(effect, nullptr);
    // A missing place for the result is a bad argument, and that is reported in preference to the
    // missing actuator.
    EXPECT_EQ(device->CreateEffect(GUID_ConstantForce, &e.effect, nullptr, nullptr),
              DIERR_INVALIDPARAM);
    device->Release();
    input->Release();
}

} // namespace
