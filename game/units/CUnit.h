// The base of the unit class family: an infantry regiment, and everything
// every other unit (batteries, cavalry, couriers, wagons, headquarters) has
// in common: its place in the order of battle, its figures, its attributes,
// the units near it, and the operations the battle drives it through each
// tick. Cross-references between units are by id, the unit's index in the
// unit list's roster.
#pragma once

#include "game/app/shared/SoundEffects.h"
#include "game/foundation/fixed/FixedPose.h"
#include "game/foundation/fixed/FixedVec.h"
#include "game/foundation/oob/OobKey.h"
#include "game/map/CHex.h"
#include "game/units/NearUnitList.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CWFile;
struct FormationDef;
struct GameCommand;
struct GfxSprite;
struct MapBrush;
struct UnitClassType;
class SaveArchive;

// Game time in ticks of 1/360 second.
using GameTick = int32_t;
// Left, top, right, bottom.
using FixedBox = std::array<FixedPos, 4>;

// Branch types of `CUnit::BranchType`.
enum UnitBranch : int {
    kBranchInfantry = 1,
    kBranchCavalry = 2,
    kBranchArtillery = 3,
    kBranchAmmunition = 4,
    kBranchCourier = 5,
};

// Bits of `CUnit::m_unitFlags`.
enum UnitFlagBits : uint8_t {
    kUnitEliminated = 0x01,
    kUnitCaptured = 0x02,
    kUnitPlaceholder = 0x04,
    kUnitFlankMarch = 0x08,
    kUnitRecorded = 0x10,
    kUnitDetached = 0x20,
    // Also: enemies count as in sight for the flank decision.
    kUnitFireBlocked = 0x40,
    kUnitShaken = 0x80,
};

// Bits of `CUnit::m_flags` used by the unit model itself.
enum UnitWorkBits : uint32_t {
    kWorkLocked = 0x1,
    kWorkOverFriends = 0x10,
    kWorkDecideNow = 0x100,
    kWorkRouteTiles = 0x2,
    kWorkRouteRoad = 0x4,
    kWorkRouteOther = 0x8,
    kWorkRouteBits = 0xE,
    kWorkOffMarch = 0x40,
    kWorkHoldingFort = 0x4000,
    kWorkVolley = 0x8000,
    kWorkVolleyDue = 0x10000,
    kWorkFormed = 0x20000,
    kWorkUncrowded = 0x40000,
    // A detachment split off its regiment during the battle.
    kWorkSplitOff = 0x2000,
};

// Pending battle-script events, one per event type.
enum ScriptEventSlot : int {
    kEvtTime,
    kEvtGiveUp,
    kEvtCont,
    kEvtSeeTarget,
    kEvtCourier,
    kEvtObjectiveDone,
    kEvtArrived,
    kEvtDeath,
    kEvtInTrouble,
    kEvtFighting,
    kEvtGrade,
    kEvtObjectiveArmy1,
    kEvtObjectiveArmy2,
    kEvtFailCheck,
    kEvtIArrived,
    kEvtRan,
    kEvtDistTarget,
    kScriptEventSlots,
};

inline constexpr int kUnitNameSize = 256;
inline constexpr int kMinFigureSlots = 2;
inline constexpr int kMaxFigureSlots = 200;

// Bits of `ManRecord::flags`.
enum ManFlagBits : uint8_t {
    kManLastFrame = 0x01,
    kManFired = 0x02,
    kManReversed = 0x04,
    kManInMelee = 0x08,
};

// One figure: a sprite standing for `MenPerSprite` men.
struct ManRecord {
    // 0x01 animation at its last frame, 0x02 fired this cycle, 0x04 reversed,
    // 0x08 used by melee.
    uint8_t flags = 0;
    uint8_t state = 0;
    uint8_t pendingState = 0;
    int16_t men = 0;
    int16_t meleePartner = 0;
    // -1 the flag bearer's sprite set, else one of the class's.
    int16_t spriteSet = 0;
    int16_t frame = 0;
    FixedPos baseSpeed;
    int32_t animTime = 0;
    int32_t reloadTicks = 0;
    int32_t meleeTicks = 0;
    int32_t holdTicks = 0;
    FixedVec2 stepVector;
    FixedPose pose;
    // The fort line slot (0-4) the figure mans; 255 none.
    uint8_t fortSlot = 255;
};

// A state carried over from an earlier battle.
struct UnitStartState {
    int16_t ammo = 0;
    uint8_t fatigueLevel = 0;
    uint8_t moraleLevel = 0;
    uint8_t formationId = 0;
    uint8_t state = 0;
    int16_t menNow = 0;
    int16_t menLost = 0;
    int16_t kills = 0;
    float points = 0.0f;
    float facingX = 0.0f;
    float facingY = 0.0f;
    float positionX = 0.0f;
    float positionY = 0.0f;
};

// Kills scored on a unit by one attacker.
struct AttackerRecord {
    GameTick lastKillTime = 0;
    int32_t kills = 0;
};

class CUnit {
public:
    CUnit();
    CUnit(const CUnit&) = delete;
    CUnit& operator=(const CUnit&) = delete;

    // --- The operations every class answers, in their fixed order ---
    virtual bool Retreat(int reason);
    // 0 limbered, 1 limbering, 2 unlimbered, 3 unlimbering; batteries only.
    virtual int LimberState() const { return 0; }
    virtual ~CUnit();
    virtual bool CheckFootprint(int mode);
    // Applies a carried-over state (or none); the brush under the unit.
    virtual MapBrush* ApplyStartLocation(const UnitStartState* state);
    virtual bool IsLineUnit() const { return true; }
    // The lead figure is away from the destination (never while holding a
    // fort).
    virtual bool IsMoving(bool withSubordinates) const;
    virtual const char* Name() const { return m_name.c_str(); }
    virtual const char* SecondName() const { return m_name2.c_str(); }
    virtual void FormatLabel(std::string& out);
    virtual bool GetObjective(FixedVec2& out);
    virtual int MenPerSprite() const;
    virtual FixedPose Destination() const { return m_destination; }
    virtual FixedVec2 Facing() const;
    virtual FixedVec2 Location() const;
    virtual FixedPose FormationAnchor() const;
    virtual FixedPose OwnDestination() const { return m_destination; }
    virtual void UpdateMapCells();
    virtual void ChangeMorale(int reason, int delta);
    // Sets the unit up from its order-of-battle row.
    virtual void LoadFromOob(const std::string& row);
    virtual bool IsSteady() const;
    // Ticks to a figure's next blow against the melee target.
    virtual int MeleeBlowTicks() const;
    // The state-table row of the unit's type.
    virtual int UnitTypeParam() const;
    // The state-table index base p: kind 1 gives 2p, kind 2 gives 2p + 1.
    virtual int UnitTypeParamByKind(int kind) const;
    virtual FixedBox FormationExtent(FixedBox& out, int formationId);
    virtual FixedPos MoveSpeed(FixedPos& out, FixedPos speed, int a, int b);
    virtual bool Shoot(int figure);
    virtual void SetHidden(bool hide, int flag);
    virtual int UpdatePath(int mode);
    // Re-forms the figures from the men now; `replace` puts them in their
    // formation slots.
    virtual void ChangeSpriteState(int replace);
    virtual bool SwitchAltClass(int which);
    virtual std::string TargetingText();
    virtual bool HasUnitTypeFlag() const;
    // Every working field back to its start value.
    virtual void ResetState();
    // Not a placeholder, not out of play, not hidden.
    virtual bool IsActive() const;
    virtual void Think(int ticks, bool fullPass);
    virtual void UpdateMove(int ticks);
    virtual void UpdateState(int ticks);
    // The closest unit of the targets and its distance (the far distance
    // when the list is empty).
    virtual CUnit* CurrentTarget(FixedPos& range) const;
    virtual void DisperseStep(int ticks);
    virtual bool CheckOverrun();
    virtual bool CheckCapture();
    virtual FixedPos StrengthValue(FixedPos& out);
    virtual FixedPos EffectiveFigures(FixedPos& out);
    virtual void LoadFromReplayRow(const std::string& row, const OobKey& key);
    virtual int BranchType() const { return kBranchInfantry; }
    virtual bool WithinRange(FixedVec2 point) const;
    // Whether the screen point lies over the unit's flag, and how far the
    // unit stands from the camera then.
    virtual bool HitTest(int x, int y, int view, FixedPos& distance);
    // Rounds per man now; 0 without men.
    virtual int RoundsPerMan() const;
    // The unit's record through the archive, written or read by its
    // direction; overrides add their fields after it.
    virtual void Serialize(SaveArchive& archive);
    // The links to other units as roster ids, after every unit's record;
    // loading with `registerName` enters the identifier in the name map.
    virtual void SerializeLinks(SaveArchive& archive, int registerName);
    // The first enemy in sight that charges or fights this unit.
    virtual CUnit* FindSubordinateInState();
    // An effect of an objective or a capture (`source` names its cause).
    virtual int ApplyEffect(int source, int kind, int amount);
    virtual int AddAmmo(int rounds);
    virtual bool NeedsResupply(int& shortfall) const;
    virtual void Render(int pass);
    virtual bool IsArtillery() const { return false; }
    virtual void SetChainVariables();
    virtual void InfoPanel();
    virtual bool CanMarch() const;
    // In the fight: not routed and with men.
    virtual bool IsPresent() const;
    // Whether this unit may fight the enemy (null: the closest enemy in
    // sight); `ignoreFormation` skips the formation's hold-in-melee test.
    virtual bool CanEngageUnit(CUnit* unit, int ignoreFormation);
    virtual bool IsRouted() const;
    virtual bool IsCommander() const { return false; }
    virtual void DebugLine(std::string& out);
    virtual bool IsDeployed() const;
    virtual bool IsHoldingObjective(int flag);
    virtual bool IsEngaged() const { return !m_enemiesSeen.entries.empty(); }
    virtual bool ExecuteCommand(GameCommand& command);
    virtual FixedPos FireRange(FixedPos& out) const;
    virtual FixedPos MunitionRange(FixedPos& out) const;
    virtual FixedPos FireRangeSq(FixedPos& out) const;
    virtual void CollectTargets(NearUnitList& collector);
    virtual const char* StatusTextId() const;
    // The status key with the class's own key (null: none) taken after the
    // routed and retreating keys, and with or without the cover key.
    const char* StatusTextIdWith(const char* (*ownKey)(const CUnit&), bool coverKey) const;

    // --- Orders ---
    // Whether the unit takes the order now (morale, charge, standing-order
    // and hidden tests); clears the halt range when it does.
    bool AcceptsCommand(const GameCommand& command);
    // Runs a fresh order of this unit at once; `allFlag` sets the pass-down
    // flag.
    bool IssueCommand(int code, int arg, bool allFlag);
    void Halt();
    void StopUnlessEngaged();
    // Not in one of the moving states (0, 5, 6, 9-12).
    bool IsActiveState() const;
    // This unit has no side or shares the other's.
    bool IsSameSide(const CUnit& other) const;

    // --- Manoeuvres ---
    void GetAway(int yards);
    void JustRun();
    void FallBack(bool withEffect);
    void Advance();
    void Rout();
    void Charge();
    // Angles in degrees; 0 means 11.25.
    void Wheel(bool left, FixedPos degrees);
    void WheelInPlace(bool left, bool turnLeft, FixedPos degrees);
    void WheelTo(const GameCommand& command);
    void AboutFace();
    void FlankMarch(int code, int yards);
    void ToggleCover();
    void GoResupply(bool forced);
    // Empty on success, else the warning text; a negative count is a
    // percentage of the men now.
    std::string Split(int men);
    std::string Unsplit(bool select);
    // The point `yards` ahead of the lead figure; with `walk` it stops short
    // at the map edge, impassable ground or higher cover.
    void AdvancePoint(FixedVec2& out, FixedPos yards, bool walk);

    // --- Set-up helpers ---
    // Figure records: kind 0 a new array for the men at start, 1 a new array
    // for the figures in use, 2 grows keeping the records; the lead stands at
    // `lead`.
    void AllocMen(int kind, const FixedPose& lead);
    // Makes the pose a usable destination: a fort's position, a free spot
    // near a blocked one, or the unit's own place; reserves it on the AI grid
    // for deployed infantry facing enemies.
    void PlaceDestination(const FixedPose& pose, bool strict = false);
    void SetDestinationPlacement(const FixedPose& pose) { PlaceDestination(pose, false); }

    // --- Movement ---
    // Mode 1 keeps the destination's facing.
    void SetDestination(int mode, bool forced, bool planPath, const FixedPose& pose);
    void BeginMove(int mode);
    // Drops the way points and the route bits.
    void DropRoute();
    // False when the unit did not move.
    bool MoveStep(int ticks);
    // True when it set the destination facing.
    bool FlankDecision(FixedVec2 target, bool again);
    void CountermarchFigures();
    // Moves one figure by `step` along its facing, sliding along walls;
    // `blocked` is set when its slot pose lies where the unit may not stand.
    void StepFigure(int figure, const FixedPose* slotPose, bool* blocked, FixedPos step);
    // The step of a figure following its anchor round a wheel.
    static FixedPos WheelArcPoint(FixedVec2 figure, FixedVec2 anchor, FixedVec2 slot,
                                  FixedPos depth);
    // Folds one point into the leftmost, lowest, rightmost and highest.
    static void UpdateExtremes(std::array<FixedVec2, 4>& extremes, FixedVec2 point);
    // The empty box the movement step grows from the figures.
    static void ResetFootprintBox(std::array<FixedVec2, 4>& box);
    // The "screen" order: leave or rejoin the brigade; true when it acted.
    bool ToggleDetach();
    bool PlanRoadRoute(bool forced);
    // Way points along the roads from the lead figure to the destination;
    // with `limitLength` none when the road is over ten times the straight
    // line.
    void PlanRoadWaypoints(bool limitLength);
    bool PlanGridPath();

    // --- Placement and ground use ---
    // The footprint test of the given quad: standable ground and either a
    // fort the unit may use or no blocking object in the quad.
    bool CheckFootprintQuad(const FixedVec2 (&quad)[4]);
    bool CanAboutFace() const;
    bool IsSurrounded() const;
    // 0..3: the quarter of the compass the other unit (or the ground ahead)
    // lies in.
    int CompassQuarterOf(const CUnit* other) const;
    void MoveToCommander();
    void EnterFort();
    // Puts men on a fort line (or, with no men, takes them all off it).
    bool ManFort(int32_t men, FixedPose& start, FixedPos step, FixedVec2 facing, MapBrush& fort,
                 int slot);
    // Resets the figures as when the unit leaves its fort line.
    void ResetFortFigures();
    int32_t ManCover(int figure) const;
    int32_t CoverValue() const;
    void DamageFort(int figure, int32_t amount);

    // --- State step, figure states and melee ---
    // Switches the unit to a state; `reason` only goes to the trace.
    void ChangeState(int reason, int state);
    // Switches one figure; a lying figure past the lead may hold the state
    // as pending instead (unless `noHold`).
    void SetFigureState(int reason, int state, int figure, bool force, bool noHold);
    // The light change of the retreat orders: state, time stamp and sound.
    void SetStateIfChanged(int state);
    // (Re)starts or stops the looping sound of the unit's state.
    void UpdateStateSound();
    // Closes the gaps of emptied figures (not while engaged).
    void CompactFigures();
    void FigureAnimStep(const UnitClassType* type, int figure, int ticks);
    void MeleeBlow(int figure);
    bool FindMeleePartner(int figure);
    // Pairs the figures with those of the melee target.
    void PairMeleeFigures();
    void MeleeStep(int ticks, int figure);
    void AdvanceStep(int ticks, int figure);
    void RetreatStep(int ticks, int figure);
    void RoutStep(int ticks, int figure);
    // The sprite a figure shows in its state; null (logged when `report`)
    // when the set or the sprite is missing.
    GfxSprite* FigureSprite(int figure, bool report) const;

    // --- Fire ---
    // The enemy unit (and its figure) in the figure's fire zone; arm filter
    // -1 any, 1 infantry and cavalry, else that branch.
    CUnit* FindFireTarget(int figure, FixedPos& distanceSq, int& targetFigure, FixedPos minimumSq,
                          FixedPos range, int armFilter);
    CUnit* PickTargetFigure(int figure, CUnit* target, const FixedVec2 zone[4], FixedPos minimumSq,
                            FixedPos& bestSq, int& targetFigure);

    // --- Morale, losses, surrender and capture ---
    void AddAttribute7(int delta);
    int Attribute8Level() const;
    int EffectiveMorale() const;
    bool IsRecovered() const;
    bool FlankHitRecently() const;
    bool FiredFromHeightRecently() const;
    FixedPos AttrRangeSquared() const;
    int OwnModifierSum(int column) const;
    void AddPoints(float points);
    void AddLossesUpChain(int32_t n);
    void AddKillsUpChain(int32_t n);
    // Removes one man of the figure; false when the unit or figure has none.
    bool KillMan(int figure, int attackerId, FixedPos bearing);
    void ApplyEventEffect(int attackerId, int kind);
    // Gives the unit up (to `taker`, or to nobody).
    void Surrender(CUnit* taker);
    static bool CaptureBattery(CUnit* battery, CUnit* taker);
    static bool CaptureWagon(CUnit* wagon, CUnit* taker);
    void SplitLosses(int32_t& deserted, int32_t& killed, int32_t& wounded) const;
    bool HasCover() const;
    // Figures holding at least one man, the lead included.
    int LiveFigureCount() const;

    // --- Arms: batteries, cavalry, wagons ---
    // The reach of the commander's guns in hold: modifier column 28 at the
    // commander's levels in yards; 200 yards without a commander.
    FixedPos CommanderRange() const;
    // The supplier hands the unit what it lacks of a full load (or takes
    // back an excess), within its own stock.
    static void Resupply(int amount, CUnit& unit, CUnit& supplier);
    // Whether the unit can count for an objective it stands on.
    bool CanHoldObjective() const;

    // --- Queries ---
    int32_t AttributeLevel(int i) const;
    int32_t AttributeValue(int i) const;
    bool IsAvailable() const;
    bool IsInPlay() const;
    bool IsPlaceholder() const { return (m_unitFlags & kUnitPlaceholder) != 0; }
    // The player (or, with `takeCommand`, the player's own take-command
    // order) commands the unit.
    bool IsHumanCommanded() const;
    bool PlayerCanCommand() const;
    // No side is the player's, or the unit is on it.
    bool IsPlayerSide() const;
    bool PlayerCommandsNow() const { return PlayerCanCommand() && m_takeCommand; }
    // The brush under the lead figure; null without a map.
    MapBrush* BrushUnder() const;
    const char* ClassName() const;
    // The unit's officer's last name, or its display name.
    std::string LastName() const;
    // Appends the unit's line of the battle recording to `text`.
    void FormatLogRow(std::string& text);
    // Writes that line to the recording file when it is open.
    void WriteLogRow(CWFile& file);

    // The formation the unit keeps now (a moving unit may march in its
    // class's movement formation).
    const FormationDef* EffectiveFormation() const;

    // Seen by the player's side; unseen keeps where it was last seen.
    static void SetSeen(CUnit& unit, bool seen);
    // The puff of a figure's fall (a second one higher up in a fort).
    static void ShowCasualtyEffect(const ManRecord& figure, const CUnit& unit);

    // --- Drawing and the info panel ---
    // Advances the flags by the frame's ticks at the flag sprite's pace.
    void FlagAnimStep();
    // The image of a sprite showing `frame` (clamped to its frames) from the
    // camera's side; image 0 for a pose far from the camera.
    static int32_t FigureImage(const GfxSprite* sprite, const FixedPose& pose, int frame,
                               bool reversed);
    // The panel variables every unit class sets.
    void PublishUiVars();

    // --- Fields ---
    std::string m_name;
    std::string m_name2;
    std::string m_idName;
    int16_t m_id = 0;
    int16_t m_figureCount = 0;
    int16_t m_offshootId = -1;
    int16_t m_figureSlots = 0;
    int32_t m_ammo = 0;
    int32_t m_primaryId = -1;
    int32_t m_targetUnitId = -1;
    int32_t m_ammoStart = 0;
    int32_t m_fortMen = 0;
    std::vector<ManRecord> m_men;
    std::array<FixedVec2, 4> m_extremes{};
    bool m_takeCommand = false;
    // The current unit of the unit list.
    bool m_selected = false;
    // The player or, in multiplayer, a human player commands the unit as
    // his own.
    bool m_humanControlled = false;
    int8_t m_pictFirst = 0;
    int8_t m_pictLast = 0;
    int32_t m_moraleLevel = 0;
    int32_t m_moraleLevelPrev = 0;
    bool m_wasEngaged = false;
    bool m_engaged = false;
    int32_t m_guardMode = 0;
    FixedVec2 m_guardTarget;
    CUnit* m_followUnit = nullptr;
    int32_t m_kills = 0;
    int32_t m_losses = 0;
    int32_t m_menTransferred = 0;
    int32_t m_menNow = 0;
    int32_t m_menStart = 0;
    int32_t m_flagFrame = 0;
    int32_t m_flag2Frame = 0;
    uint8_t m_state = 0;
    uint8_t m_unitFlags = 0;
    uint32_t m_flags = 0;
    float m_points = 0.0f;
    float m_flagHeight = 0.0f;
    FixedPos m_orderCover;
    FixedPos m_haltRange;
    int32_t m_aiCountdown = 0;
    int32_t m_reloadTicks = 0;
    int32_t m_flagAnimTime = 0;
    int32_t m_blockedTicks = 0;
    int32_t m_aiInterval = 3600;
    GameTick m_lastShockTime = 0;
    GameTick m_lastFlankHitTime = 0;
    int32_t m_fleeCountdown = 0;
    GameTick m_stateTime = 0;
    GameTick m_lastHeightFireTime = 0;
    int32_t m_aiValue = 0;
    FixedVec2 m_lastSeenPos;
    FixedPose m_destination;
    FixedVec2 m_playerDestination;
    int32_t m_leaderBonus = 0;
    int32_t m_supportBonus = 0;
    HexTileList m_tiles{};
    HexTileList m_tilesPrev{};
    int32_t m_weapon = -1;
    OobKey m_key;
    std::array<int32_t, kScriptEventSlots> m_scriptEvent{};
    bool m_hidden = false;
    bool m_outOfPlay = false;
    bool m_seen = false;
    bool m_seenByPlayer = false;
    // m_seen as it stood when the running sight pass began: what the other
    // units' sight jobs read, so that the pass gives the same bits whatever
    // order the jobs run in.
    bool m_seenAtPass = false;
    bool m_hitFlag = false;
    std::array<float, 3> m_soundPos{};
    std::vector<int16_t> m_attrLevel;
    std::vector<int16_t> m_attrValue;
    const FormationDef* m_formation = nullptr;
    MapBrush* m_cell = nullptr;
    UnitClassType* m_classType = nullptr;
    CUnit* m_superior = nullptr;
    std::vector<FixedVec2> m_waypoints;
    GfxSprite* m_flagSprite = nullptr;
    GfxSprite* m_flag2Sprite = nullptr;
    GfxSprite* m_flagEffectSprite = nullptr;
    std::map<int16_t, AttackerRecord> m_attackers;
    NearUnitList m_targets;
    NearUnitList m_enemiesSeen;
    NearUnitList m_friendsNear;
    int32_t m_figureRefreshTicks = 0;
    uint8_t m_drawnMark = 0;
    FixedPos m_height;
    SfxHandle m_loopSfxSlot;
    SfxHandle m_stateSfxSlot;
    CUnit* m_meleeTarget = nullptr;

protected:
    // The row's fields after the key and the parent name, shared by the
    // scenario loader of every class.
    void ReadOobNames(std::string& line);
    void ReadOobPose(std::string& line, FixedPose& lead, int32_t& roundsPerMan);
    void ReadOobFlags(std::string& line);
    void ReadAttributes(std::string& line, bool fromRow);
    void UseFormation(const std::string& name);
    // The set-up steps after the figures exist: destination, flag frames,
    // formed state, morale levels, reload time, script events.
    void FinishSetUp(bool secondFlag);
    void StartThinkTrace(int ticks) const;
    void EndThinkTrace(bool afterPlugin) const;
    void RunScriptTriggers();
    void ApplyFatigue();
    void ThinkSound();
    // True when the unit decided this step and the plug-in handled it.
    bool Decide(int ticks, bool fullPass);
    void HaltOnApproach();
    // Sound of the state step.
    void StartStateSound();
    void StopStateSound();

private:
    // Parts of the state step, one figure at a time.
    void FigureStateStep(const FormationDef* formation, int figure, int ticks, bool released);
    void FireCycleStep(int figure, bool released);
    void MovingStateStep(int figure, int ticks);
    // Marks the volley when every figure is ready and the enemy in range.
    void VolleyCheck();
    void EndStateTrace() const;
    // The casualty sprite of a man falling from the figure.
    void LeaveCasualty(int figure);
    // Re-forming: the men dealt to the figures, the figures to their slots.
    void DealMen(FixedPos lowSpeed, FixedPos highSpeed);
    void PlaceFigures();
};

// Animation slowdown of flags and figures: 1, or 4 on the campaign map; set
// by every new unit.
extern int32_t UnitAnimSlowdown;

// The same name cut to the unit's name fields.
std::string CutToNameField(const std::string& text);
