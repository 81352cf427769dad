#include "engine/core/QVEngine.h"
#include "engine/render/QVMaterial.h"
#include "game/app/shared/WorldFrame.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/map/BattleMap.h"

#include <cmath>

namespace {

// The render method of the sky dome while its alpha changes.
constexpr long kSkyRenderMethod = 72;

Quorvane::QV_GameEngineSettings& Fog() {
    return QV.gameEngine.projectSettings.settings;
}

void ApplySky(BattleMap& map, int32_t red, int32_t green, int32_t blue, float fogNear, float fogFar,
              int32_t alpha) {
    Fog().fogColour[0] = static_cast<uint8_t>(red);
    Fog().fogColour[1] = static_cast<uint8_t>(green);
    Fog().fogColour[2] = static_cast<uint8_t>(blue);
    Fog().fogNear = fogNear;
    Fog().fogFar = fogFar;
    if (map.skyMaterial) {
        map.skyMaterial->SetRenderMethod(kSkyRenderMethod);
        map.skyMaterial->SetAlpha(static_cast<uint8_t>(alpha));
    }
}

void Begin(BattleMap& map, int32_t minutes, uint8_t mode) {
    map.skyStart = CurrentGameTime;
    map.skyEnd = static_cast<int32_t>(minutes * 21600.0 + CurrentGameTime);
    map.skyMode = mode;
    map.skyStepCountdown = 180;
}

// The value a fraction f of the way between day d and night n: from day at
// sunset, from night at sunrise.
int32_t Between(int32_t day, int32_t night, float f, bool sunset) {
    const auto step = static_cast<int32_t>(std::floor(static_cast<float>(day - night) * f));
    return sunset ? day - step : night + step;
}

} // namespace

void BeginSunset(BattleMap& map) {
    Begin(map, map.sunsetMinutes, 1);
}

void BeginSunrise(BattleMap& map) {
    Begin(map, map.sunriseMinutes, 2);
}

void SetNightSky(BattleMap& map) {
    ApplySky(map, map.nightFogColor, map.nightFogColor, map.nightFogColor,
             static_cast<float>(map.nightFogNear), static_cast<float>(map.nightFogFar), 0);
    map.skyMode = 8;
}

void SetDaySky(BattleMap& map) {
    ApplySky(map, map.dayFogColor[0], map.dayFogColor[1], map.dayFogColor[2],
             static_cast<float>(map.dayFogNear), static_cast<float>(map.dayFogFar),
             map.daySkyAlpha);
    map.skyMode = 4;
}

void StepSkyTransition(BattleMap& map) {
    if (map.skyMaterial) {
        map.skyMaterial->SetRenderMethod(kSkyRenderMethod);
    }
    if (map.skyMode != 1 && map.skyMode != 2) {
        return;
    }
    const bool sunset = map.skyMode == 1;
    if (CurrentGameTime >= map.skyEnd) {
        sunset ? SetNightSky(map) : SetDaySky(map);
        return;
    }
    const float f = static_cast<float>(CurrentGameTime - map.skyStart) /
                    static_cast<float>(map.skyEnd - map.skyStart);
    const int32_t grey = map.nightFogColor;
    ApplySky(map, Between(map.dayFogColor[0], grey, f, sunset),
             Between(map.dayFogColor[1], grey, f, sunset),
             Between(map.dayFogColor[2], grey, f, sunset),
             static_cast<float>(Between(map.dayFogNear, map.nightFogNear, f, sunset)),
             static_cast<float>(Between(map.dayFogFar, map.nightFogFar, f, sunset)),
             Between(map.daySkyAlpha, map.nightSkyAlpha, f, sunset));
    map.savedFogNear = Fog().fogNear;
    map.savedFogFar = Fog().fogFar;
}
