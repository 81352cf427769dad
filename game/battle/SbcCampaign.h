// The sandbox campaign: a war of two armies on the campaign map, kept in one
// record and its ".camp" file. The record holds the armies, their battles,
// one carried-over record per unit name, the objective's bookkeeping and the
// campaign's order of battle; its operations find and fill them, settle
// fought battles, rest and train the regiments and decide the objective.
#pragma once

#include "game/foundation/fixed/FixedVec.h"
#include "game/foundation/oob/OobKey.h"
#include "game/units/OrderOfBattle.h"
#include "platform/win32/WinTypes.h"
#include "plugins/include/vux_ai.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

struct CampaignTown;
class CUnit;
struct GfxSprite;
class SaveArchive;

struct CampaignArmy {
    // Roster index of the army's commanding unit; negative until found by
    // the key.
    int32_t unitIndex = -1;
    // The campaign AI's word; the file keeps it only when it fits 32 bits.
    intptr_t aiData = 0;
    // The army commander's key.
    OobKey key;

    // Frees the entry for another army; the AI's word stays.
    void Reset() {
        unitIndex = -1;
        key = OobKey{};
    }
};

// A town of the campaign's list, by name.
struct SbcTownEntry {
    std::string name;
};

// Kind and state bits of CampaignBattle::flags.
enum CampaignBattleFlag : uint32_t {
    kBattleOpenField = 0x1,
    kBattleTownA = 0x2,
    kBattleTownB = 0x4,
    kBattleOpenField2 = 0x8,
    kBattleDecided = 0x10,
    kBattlePending = 0x20,
    kBattleAvoided = 0x40,
    kBattleClosed = 0x200,
    kBattleLost = 0x400,
    kBattleWon = 0x800,
    kBattleDrawn = 0x1000,
    kBattleAnnounced = 0x2000,
    kBattleResultMask = 0x1C00,
};

// A side's answer to a battle it was asked about.
inline constexpr int32_t kAnswerFight = 248;
inline constexpr int32_t kAnswerRetreat = 249;

struct CampaignBattle {
    int32_t time = 0;
    // Unit indexes: A is on the player's side (or the first army), B opposes.
    int32_t armyA = 0;
    int32_t armyB = 0;
    // The battle's index in the campaign's battle list.
    int32_t number = 0;
    // -1 not asked, 0 asked, 248 fight, 249 retreat.
    int32_t answerA = -1;
    int32_t answerB = -1;
    uint32_t flags = 0;
    // "<campaign>_<nnn>.sav" once the battle was first fought, else empty.
    std::array<char, 256> saveName{};

    // The sandbox battle type handed to the generator: 4 for the second open
    // field kind, the side of the army not at the town for a town battle,
    // else 3.
    int32_t AttackSetting() const;
};

// The campaign map's sprites: side 1, side 2, battle, settled battle.
inline constexpr size_t kCampaignSprites = 4;

// Values of a CampaignUnitRecord.
inline constexpr int kRecMen = 0;
inline constexpr int kRecWounded = 1;
inline constexpr int kRecDeserted = 2;
inline constexpr int kRecKilled = 3;
inline constexpr int kRecInflicted = 4;
inline constexpr int kRecSurrendered = 5;
inline constexpr int kRecLevelPoints = 6;
inline constexpr int kRecVictoryPoints = 7;
inline constexpr int kRecExperienceAtBattle = 8;
inline constexpr int kRecAmmo = 9;
inline constexpr int kRecRestClock = 10;
inline constexpr int kRecFlags = 11;
inline constexpr int kRecRaw = 12;        // raw values of attributes 0-8
inline constexpr int kRecLevel = 21;      // levels of attributes 0-8
inline constexpr int kRecReserved = 30;   // nine values kept as they are
inline constexpr int kRecSkillLevel = 39; // levels of attributes 9-16
inline constexpr int kRecValues = 47;

// Bits of the record flags value.
enum CampaignRecordFlag : int32_t {
    kRecOfficer = 0x1,
    kRecFought = 0x4,
    kRecResting = 0x8,
    kRecUnseen = 0x20,
    kRecCombat = 0x40,
    kRecCourier = 0x80,
    kRecWagon = 0x100,
    kRecTypeMask = 0x1C1,
};

using CampaignUnitRecord = std::array<int32_t, kRecValues>;

// Bits of SbcCampaign::stateFlags.
enum SbcStateFlag : uint32_t {
    kSbcAiStarted = 0x1,
    kSbcDecided = 0x2,
};

// The fields the campaign file stores (apart from the order of battle and the
// unit records), kept together so that a file is read into a copy first.
struct SbcCampaignFields {
    // Non-zero: a new campaign's opposing army matches the player's men.
    int32_t balanceFlag = 0;
    // Game time of the campaign in ticks.
    int32_t campaignTime = 7776000;
    // Ticks until the next periodic campaign-AI pass.
    int32_t aiCountdown = 648000;
    // 0 one town, 1 most towns, 2 destroy the enemy, 3 the enemy's start town.
    int32_t objectiveKind = 0;
    // Command head counts of armies 0 and 1 when the campaign map first ran.
    std::array<int32_t, 2> startStrengths{};
    // When the holder took the objective town (0) or a start town (0, 1);
    // 0 none.
    std::array<int32_t, 2> holdStartTimes{};
    // 0 the player's side, 1 the other, -1 none.
    std::array<int32_t, 2> holderSides{-1, -1};
    OobKey playerArmyKey;
    OobKey enemyArmyKey;
    uint32_t stateFlags = 0;
    std::array<std::string, 2> startTownNames;
    // Without the ".camp" extension.
    std::string name;
    std::string startPlace;
    // The master order-of-battle file, with ".csv".
    std::string oobFile;
    std::string objectiveTown;
    // Army 0 is the player's, army 1 the opposing one, then detached
    // officers.
    std::vector<CampaignArmy> armies;
    // The armies' march destinations, in army order, kept over a battle.
    std::vector<FixedVec2> keptDestinations;
    // Every battle in creation order; the index is the battle number.
    std::vector<CampaignBattle> battles;
};

class SbcCampaign : public SbcCampaignFields {
public:
    // A name holding ".camp" after its first character is cut there.
    explicit SbcCampaign(const std::string& campaignName = std::string());
    SbcCampaign(const SbcCampaign&) = delete;
    SbcCampaign& operator=(const SbcCampaign&) = delete;
    ~SbcCampaign();

    // --- The time step and the battle life cycle ---
    // Skips nights, tells the campaign AI what happened, forms and decides
    // battles, rests the armies and checks the objective.
    void Update(int32_t ticks);
    void UpdateBattles();
    // The two armies (unit ids) meet: a battle with the player's army as A;
    // null when either is already in an open battle.
    CampaignBattle* AddBattle(int32_t firstArmy, int32_t secondArmy);
    // 248 fight or 249 retreat for the army's side of its open battle.
    void SetBattleAnswer(int32_t unitIndex, int32_t answer);
    // False (and the game paused) while a pending battle is due.
    bool CanResume();
    void NoteArmyStopped(int32_t unitIndex);
    // Orders a road march; the army's open battle instead when it is in one
    // and `evenInBattle` is clear; null otherwise.
    CampaignBattle* MarchArmy(FixedVec2 destination, int32_t unitIndex, bool evenInBattle);
    void HaltArmy(int32_t unitIndex);
    // Sends the army to the safest of the four nearest towns.
    void RetreatArmy(int32_t unitIndex);
    // 0 safe; 1000 or more an enemy army near the route.
    int32_t RetreatRouteDanger(FixedVec2 from, FixedVec2 to, int32_t side) const;
    // Whether the army's side is set and differs from the player's side.
    bool IsEnemyArmy(int32_t unitIndex) const;

    // --- The campaign AI plug-in ---
    // Calls the bound AI entry with the army's unit; without one, a battle
    // question is answered 248 and nothing else is sent.
    int32_t SendAi(int32_t event, int32_t unitIndex);

    // --- Opening on the campaign map ---
    // Fills both armies' rows for the commanding officer's row.
    void BuildArmies(int32_t officerRow);
    // Writes both sides' start places into the order of battle.
    void PlaceArmies();
    // The same over the collected lines of the map's "SOUNDS" table.
    void PlaceArmiesFrom(const std::vector<std::string>& lines);
    bool PrepareScenarioFolder();
    void StartOnMap();

    // --- Armies, battles and records ---
    // The first army whose commanding unit has that roster index; null none.
    CampaignArmy* FindArmy(int32_t unitIndex);
    void SetArmyAiData(int32_t unitIndex, intptr_t value);
    intptr_t ArmyAiData(int32_t unitIndex);
    // The first battle not closed in which the unit is army A or B.
    CampaignBattle* FindBattleOf(int32_t unitIndex);
    // Makes the battle current unless it is out of range or closed; then
    // none is current and the result is null.
    CampaignBattle* SelectBattle(int32_t number);
    CampaignBattle* CurrentBattle();
    // The record of the name, made from its order-of-battle row when missing.
    CampaignUnitRecord& UnitRecordFor(const std::string& unitName, int32_t initialFlags);
    const std::map<std::string, CampaignUnitRecord>& UnitRecords() const { return unitRecords_; }
    OrderOfBattle* Oob() { return oob_.get(); }
    void SetOob(std::unique_ptr<OrderOfBattle> oob) { oob_ = std::move(oob); }

    // --- The campaign file ---
    void Serialize(SaveArchive& archive);
    // Stores or loads "<campaign folder><name>.camp"; false (shown, logged)
    // on failure, and a file that fails to load changes nothing.
    bool SerializeFile(bool storing);

    // --- Towns ---
    // The town the (unmoving) army stands at: the nearest one when `exact`,
    // else only within two grid cells.
    CampaignTown* TownAtArmy(int32_t unitIndex, bool exact) const;
    // The unit of the first army standing, not moving, within two grid
    // cells of the town; null none.
    CUnit* ArmyAtTown(const CampaignTown& town) const;
    // -1 when no army stands at the town, 1 when the army there is of the
    // other side (a player side being set), else 0; 0 off the campaign map.
    int32_t TownHolderSide(const CampaignTown& town) const;

    // --- Objectives ---
    // Keeps the objective's bookkeeping, publishes its texts and ends the
    // campaign once a side has reached it.
    void CheckObjective();
    CampaignTown* ObjectiveTown() const;
    CampaignTown* StartTown(int i) const;
    // Ticks the objective's holder has held the town (objective kinds 0 and
    // 3); 0 otherwise and off the campaign map.
    int32_t ObjectiveHoldTicks(const CampaignTown& town) const;

    // --- Officers, rest and training ---
    bool DetachOfficer(int32_t unitIndex, bool showMessages);
    bool AttachOfficer(int32_t unitIndex);
    // The unit of the campaign army the named unit belongs to; null none.
    CUnit* ArmyOfUnit(const std::string& unitName);
    void CollectRegiments(CUnit& unit, std::set<int32_t>& out);
    void RestStep(CUnit& army, int32_t ticks, bool forced);
    void RestOvernight();
    void TrainUnit(const std::string& unitName);
    // One line (and the unit's name as value) per unit under the army.
    void ListArmyUnits(std::vector<std::string>& texts, std::vector<std::string>& values,
                       CUnit& army, int32_t trainingSkill);

    // --- Battle results and battle orders of battle ---
    void RecordBattleResult(int32_t winningSide);
    void ApplyRecordsToOob();
    // The rows of the battle's two armies go to `store`; the result is the
    // row count of the player's side.
    int32_t BuildBattleOob(CampaignBattle& battle, OrderOfBattle& store);

    // The town shown by the AI's town queries.
    std::string currentTownName;
    // Towns of the campaign's list, by name.
    std::vector<SbcTownEntry> townEntries;
    // Army unit id -> the unit id of the army it lost sight of; the time
    // step reads and empties it.
    std::map<int32_t, int32_t> lostContact;
    // Officers newly detached as armies (value 1); the step empties it.
    std::map<int32_t, int32_t> attachedSet;
    // Armies whose march ended since the last step.
    std::vector<int32_t> stoppedArmies;
    // Army unit id -> the army that battle asked it about.
    std::map<int32_t, int32_t> campaignOpponents;
    // Found on the first draw of the campaign map.
    std::array<GfxSprite*, kCampaignSprites> sprites{};
    bool spritesLoaded = false;
    // The bound campaign AI; never unloaded.
    HMODULE aiLibrary = nullptr;
    VuxCampAiFunc aiEntry = nullptr;

private:
    void SkipNight(uint32_t day);
    void RunAiEvents(int32_t ticks);
    void SettleResult(CampaignBattle& battle);
    // False when the contact was lost (the battle loop then stops).
    bool AskBattle(CampaignBattle& battle);
    void DecideBattle(CampaignBattle& battle);
    void MeetAtShortRange();
    bool LoadFile(const std::string& path);
    bool StoreFile(const std::string& path);
    void SerializeHead(SaveArchive& archive);
    void SerializeArmies(SaveArchive& archive);
    void SerializeDestinations(SaveArchive& archive);
    void SerializeBattles(SaveArchive& archive, const std::string& fileName);
    void SerializeRecords(SaveArchive& archive);
    // The objective rules: the winning side (0 or 1), -1 none; `progress`
    // gets the progress text.
    int32_t CheckTakeOneTown(std::string& progress);
    int32_t CheckStartTowns(std::string& progress);
    int32_t CheckMajority(std::string& progress) const;
    int32_t CheckDestroy(std::string& progress) const;
    void EndCampaign(int32_t winner);
    void CollectRegimentsFrom(CUnit& unit, std::set<int32_t>& out, size_t depth);
    // Identifiers of every row under the regiment commander, filled once.
    const std::vector<std::string>& RegimentRows(const CUnit& regiment);
    void SettleUnit(const CUnit& unit, bool winningSide);
    void FinishRecords(const std::array<std::string, 2>& wagons);
    void CollectBattleRows(const CUnit& army, OrderOfBattle& store);
    void CollectUnitRows(const CUnit& unit, OrderOfBattle& store, std::set<const CUnit*>& seen,
                         size_t depth);

    std::unique_ptr<OrderOfBattle> oob_;
    std::map<std::string, CampaignUnitRecord> unitRecords_;
    // Index into the battles; -1 none.
    int32_t currentBattle_ = -1;
    std::unordered_map<int32_t, std::vector<std::string>> regimentRows_;
};

// The running campaign; null while none runs. Owned by whoever opened it.
extern SbcCampaign* RunningSbcCampaign;
