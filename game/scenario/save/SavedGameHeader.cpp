/*
 * Copies the battle's settings between the running application and a header struct, and moves that
 * struct through the save archive. For a store, Take fills the struct before the two Serialize
 * methods write it, identity first; for a load, the same two methods read it and Apply then hands
 * the values to the application. One sequence of calls serves both directions, so the order of the
 * calls is the file layout, and changing it breaks existing saves.
 */
#include "game/scenario/save/SavedGameHeader.h"

#include "game/app/shared/GameApp.h"
#include "game/app/shared/MpSession.h"
#include "game/app/shared/PanelVariables.h"
#include "game/app/shared/ScenarioGlobals.h"
#include "game/app/shared/VariableStore.h"
#include "game/foundation/files/ContentSources.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/scenario/save/SaveFields.h"
#include "platform/win32/Path.h"

using namespace SaveFields;

namespace {

// A source name is its text: a length and the characters.
constexpr uint32_t kSourceBytes = 4;

// Ten words packed as one 40-byte raw block, bookmark 9 at bytes 36 to 39. Both loops run in both
// directions: loading overwrites the packed values in between, while storing unpacks what it has
// just packed and so changes nothing.
void Bookmarks(SaveArchive& archive, std::array<int32_t, 10>& bookmarks) {
    uint8_t block[40];
    for (size_t i = 0; i < bookmarks.size(); ++i)
        PutWord(block + 4 * i, static_cast<uint32_t>(bookmarks[i]));
    archive.Bytes(block, sizeof block, 0);
    for (size_t i = 0; i < bookmarks.size(); ++i)
        bookmarks[i] = static_cast<int32_t>(GetWord(block + 4 * i));
}

void Sources(SaveArchive& archive, std::vector<std::string>& sources) {
    auto count = static_cast<int32_t>(sources.size());
    if (!archive.storing) {
        sources.clear();
        // The count is checked before the resize, so that a damaged one does not size the list. A
        // source takes at least its four-byte length, and a refused count leaves the list empty.
        if (!Count(archive, count, INT32_MAX, kSourceBytes))
            return;
        sources.resize(static_cast<size_t>(count));
    } else {
        archive.Int(count, 0);
    }
    for (std::string& source : sources) {
        if (archive.Failed())
            return;
        archive.Text(source, 0);
    }
}

bool BareOrEmpty(const std::string& name) {
    return name.empty() || plat::IsBareFileName(name);
}

} // namespace

void SavedGameHeader::Take(const GameApp& app) {
    gameKind = app.scenarioKind;
    sandBox = app.sandBox;
    mpStarted = MpSession && MpSession->allArrived ? 1 : 0;
    radiusF = PlayerRadiusF;
    radius = PlayerRadius;
    weather = app.variables ? app.variables->GetNumberByIndex(kVarWeather, 0) : 0;
    strategicAI = app.strategicAI;
    failGrade = app.failGrade;
    sandBoxSize = app.sandboxSize;
    mainFormation = app.mainFormation;
    carryOver = app.carryOver;
    // This order is also the order in the file and the one Apply unpacks by index, so all three
    // must change together.
    carryOverSettings = {app.carryOverMorale, app.carryOverMoraleValue, app.carryOverFatigue,
                         app.carryOverFatigueValue, app.carryOverDead};
    carryOverCasPct = app.carryOverCasPct;
    infantryMen = app.infantryMenPerFigure;
    cavalryMen = app.cavalryMenPerFigure;
    bookmarks = app.unitHotkeys;
    sources.resize(static_cast<size_t>(CountModSources()));
    for (size_t i = 0; i < sources.size(); ++i)
        GetContentSource(static_cast<int>(i), sources[i], false);
}

// The scenario, version text, campaign time and sources are not copied; a caller reads them from
// the header. The names are copied as they stand, so NamesAreBare has to be asked beforehand.
void SavedGameHeader::Apply(GameApp& app) const {
    app.scenarioKind = gameKind;
    app.sandBox = sandBox;
    if (MpSession)
        MpSession->allArrived = mpStarted != 0;
    PlayerRadiusF = radiusF;
    PlayerRadius = radius;
    app.strategicAI = strategicAI;
    app.failGrade = failGrade;
    app.sandboxSize = sandBoxSize;
    if (app.variables)
        app.variables->SetNumberByIndex(kVarWeather, weather);
    app.mainFormation = mainFormation;
    CurrentMapName = mapName;
    app.campaignName = campaignName;
    app.campaignBattleIndex = campaignIndex;
    app.carryOver = carryOver;
    app.carryOverMorale = carryOverSettings[0];
    app.carryOverMoraleValue = carryOverSettings[1];
    app.carryOverFatigue = carryOverSettings[2];
    app.carryOverFatigueValue = carryOverSettings[3];
    app.carryOverDead = carryOverSettings[4];
    app.carryOverCasPct = carryOverCasPct;
    app.infantryMenPerFigure = infantryMen;
    app.cavalryMenPerFigure = cavalryMen;
    app.unitHotkeys = bookmarks;
}

void SavedGameHeader::SerializeIdentity(SaveArchive& archive) {
    Name(archive, scenario);
    archive.Text(versionText, 0);
    for (int32_t* value : {&gameKind, &sandBox, &mpStarted})
        archive.Int(*value, 0);
    Float(archive, radiusF);
    Fixed(archive, radius);
    for (int32_t* value : {&weather, &strategicAI, &failGrade, &sandBoxSize})
        archive.Int(*value, 0);
    archive.Text(mainFormation, 0);
    archive.Text(mapName, 0);
    // A version 12 file has the campaign name and time but no index, which came with version 13.
    archive.Text(campaignName, kCampaignNameVersion);
    archive.Int(campaignTime, kCampaignNameVersion);
    archive.Int(campaignIndex, kCampaignIndexVersion);
}

void SavedGameHeader::SerializeSettings(SaveArchive& archive) {
    archive.Int(carryOver, 0);
    for (int32_t& value : carryOverSettings)
        archive.Int(value, 0);
    Float(archive, carryOverCasPct);
    // A word stored as zero and dropped on loading. It must stay, because the items after it are
    // found by position alone.
    int32_t reserved = 0;
    archive.Int(reserved, 0);
    archive.Int(infantryMen, 0);
    // Cleared because loading has just put the file's word into it.
    reserved = 0;
    archive.Int(reserved, 0);
    archive.Int(cavalryMen, 0);
    Bookmarks(archive, bookmarks);
    Sources(archive, sources);
}

bool SavedGameHeader::NamesAreBare() const {
    const bool bare =
        plat::IsBareFileName(scenario) && BareOrEmpty(mapName) && BareOrEmpty(campaignName);
    if (!bare)
        Log("Saved game names scenario %s, map %s, campaign %s: not plain names", scenario.c_str(),
            mapName.c_str(), campaignName.c_str());
    return bare;
}
