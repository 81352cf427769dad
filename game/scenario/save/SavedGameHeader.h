// The head of a saved game: what identifies and configures its scenario,
// read back into the application before the scenario starts from it.
#pragma once

#include "game/foundation/fixed/FixedPos.h"
#include "game/scenario/save/SaveArchive.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct GameApp;

struct SavedGameHeader {
    std::string scenario;
    std::string versionText = "1.0106";
    int32_t gameKind = 0;
    int32_t sandBox = 0;
    int32_t mpStarted = 0;
    float radiusF = 0.0f;
    FixedPos radius;
    int32_t weather = 0;
    int32_t strategicAI = 0;
    int32_t failGrade = 0;
    int32_t sandBoxSize = 0;
    std::string mainFormation;
    std::string mapName;
    std::string campaignName;
    int32_t campaignTime = 0;
    int32_t campaignIndex = 0;
    int32_t carryOver = 0;
    // Morale, morale value, fatigue, fatigue value, dead.
    std::array<int32_t, 5> carryOverSettings{};
    float carryOverCasPct = 0.0f;
    int32_t infantryMen = 0;
    int32_t cavalryMen = 0;
    std::array<int32_t, 10> bookmarks{};
    std::vector<std::string> sources;

    // The application's values for a save; the campaign items are the
    // caller's.
    void Take(const GameApp& app);
    // Loading: the header's values become the application's.
    void Apply(GameApp& app) const;
    // Items 1 to 16 in the archive's direction.
    void SerializeIdentity(SaveArchive& archive);
    // The rest: carry-over settings, men per figure, bookmarks, sources.
    void SerializeSettings(SaveArchive& archive);
    // Loading: whether the scenario, map and campaign names are plain file
    // names (the map and campaign may be empty).
    bool NamesAreBare() const;
};

// Header items that later versions added.
inline constexpr int32_t kCampaignNameVersion = 11;
inline constexpr int32_t kCampaignIndexVersion = 13;
