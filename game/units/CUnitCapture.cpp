// Taking an enemy battery or ammunition wagon: the taker stops, and the
// piece lives on as a new unit of the taker's side, copied from the old one,
// with its own name, key and commander.
#include "game/app/shared/CommandVocabulary.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/GameCommand.h"
#include "game/app/shared/Highlights.h"
#include "game/app/shared/LanguageTags.h"
#include "game/foundation/log/LoggedRand.h"
#include "game/map/GfxSprite.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/CArty.h"
#include "game/units/CUnit.h"
#include "game/units/CUnitBrig.h"
#include "game/units/CombatServices.h"

namespace {

constexpr int kBatteryPoints = 30;
constexpr int kWagonPoints = 20;
constexpr int kWagonFleeTicks = 1080;
// Index of the one byte in the key's levels that StartCopy replaces after taking over the
// commander's key.
constexpr size_t kRegimentByte = 5;

// Runs the command at once on the unit itself and passes back the result of ExecuteCommand. An
// order that needs no place carries the default point.
bool Order(CUnit& unit, int code, FixedVec2 point = {}) {
    GameCommand command = FreshGameCommand();
    command.code = code;
    command.unitId = unit.m_id;
    command.point = point;
    return unit.ExecuteCommand(command);
}

// The taker drops the piece from its lists and stops.
bool StopAtPiece(CUnit& piece, CUnit& taker) {
    taker.m_targets.Remove(piece);
    taker.m_enemiesSeen.Remove(piece);
    taker.m_meleeTarget = nullptr;
    return Order(taker, CmdStop);
}

std::string Text(const char* tag) {
    std::string text = tag;
    TranslateTags(text, false);
    return text;
}

// The level count itself serves as the level, so with 10 levels this asks for the value of level
// 10, not 9.
int TopValue(int attribute) {
    return App.unitAttributes->LevelValue(attribute, App.unitAttributes->LevelCount(attribute));
}

// The copy takes the old piece's place on the taker's side.
void StartCopy(CUnit& copy, CUnit& piece, CUnit& taker, CUnit& commander) {
    // The copy must not start with contacts that belong to the old side. CompactFigures also moves
    // no figures while m_enemiesSeen has entries, so the later state change relies on this list
    // being empty.
    copy.m_targets.Clear();
    copy.m_enemiesSeen.Clear();
    copy.m_friendsNear.Clear();
    copy.m_unitFlags |= kUnitCaptured;
    // Both capture methods refuse a piece that is out of play, so this mark keeps the same piece
    // from being taken twice.
    piece.m_outOfPlay = true;
    taker.m_offshootId = copy.m_id;
    CombatServices.leaveCommander(piece);
    copy.m_superior = &commander;
    copy.m_flagSprite = taker.m_flagSprite;
    copy.m_flagFrame = copy.m_flagSprite ? RandRange(0, copy.m_flagSprite->variants - 1) : 0;
    copy.m_flag2Frame =
        copy.m_flagEffectSprite ? RandRange(0, copy.m_flagEffectSprite->variants - 1) : 0;
    // The whole key is copied first and its sub index written second; in the other order the copy
    // would wipe out the new index.
    copy.m_key = commander.m_key;
    copy.m_key.levels[kRegimentByte] = static_cast<uint8_t>(CombatServices.nextSubIndex(commander));
    // The levels are the taker's, not the old crew's. CaptureBattery zeroes experience afterwards,
    // so that step has to stay behind this one.
    copy.m_attrLevel = taker.m_attrLevel;
    copy.m_attrValue = taker.m_attrValue;
    copy.m_points = 0.0f;
    copy.m_losses = 0;
    copy.m_kills = 0;
}

// Takes up to n men from the taker's figures past the lead, from the last
// one down, round again while any still hold men; the men taken.
int32_t TakeCrew(CUnit& taker, int32_t n) {
    // With 2, 1 and 3 men in figures 1 to 3 and n = 5, the first pass takes one from each and the
    // second one each from figures 3 and 1, leaving 0, 0 and 1. The lead, figure 0, is not
    // touched.
    int32_t taken = 0;
    const int last = static_cast<int>(taker.m_men.size()) - 1;
    while (taken < n) {
        bool any = false;
        for (int i = last; i >= 1 && taken < n; --i) {
            ManRecord& man = taker.m_men[static_cast<size_t>(i)];
            if (man.men <= 0)
                continue;
            --man.men;
            ++taken;
            any = true;
        }
        // A pass that finds no men ends the search; without this a request for more men than there
        // are would loop forever. The result can therefore be less than n.
        if (!any)
            break;
    }
    return taken;
}

} // namespace

bool CUnit::CaptureBattery(CUnit* battery, CUnit* taker) {
    // The taker stops before the tests below, so a refused capture still halts it, and the refusal
    // returns how that order went.
    const bool stopped = StopAtPiece(*battery, *taker);
    if (battery->m_key.levels[0] == taker->m_key.levels[0] || battery->m_outOfPlay ||
        battery->m_hidden || (battery->m_unitFlags & kUnitEliminated))
        return stopped;
    const int32_t crew = App.artilleryMenPerFigure;
    const int live = battery->LiveFigureCount();
    CUnit* artilleryHq = taker->m_superior ? CombatServices.findArtyOffUpChain(*taker) : nullptr;
    // The taker needs a full crew for every live figure, lead included, but hands over one crew
    // less: at 4 men per figure and 5 live figures it must have 20 men and is asked for 16. Too
    // few men, cavalry, or no artillery commander up the chain turns the capture into a surrender.
    if (taker->BranchType() == kBranchCavalry || taker->m_menNow < live * crew || !artilleryHq) {
        battery->Surrender(taker);
        return true;
    }
    // Cloning comes before points and highlights, so when it fails nothing but the stop has taken
    // effect.
    CUnit* copy = CombatServices.cloneUnit(*battery);
    if (!copy)
        return stopped;
    AddHighlight(battery->m_id, 4);
    AddHighlightActor(taker->m_id);
    taker->AddPoints(kBatteryPoints);
    battery->AddPoints(-kBatteryPoints);
    StartCopy(*copy, *battery, *taker, *artilleryHq);
    const int guns = live - 1;
    // The men are moved, not created: the number really taken leaves the taker's figures, its
    // total and the counts up its chain, and becomes the copy's strength.
    const int32_t taken = TakeCrew(*taker, guns * crew);
    taker->m_menTransferred += taken;
    taker->m_menNow -= taken;
    CUnitBrig::AddHeadCountUpChain(taker->m_superior, -taken);
    copy->m_menNow = taken;
    int32_t left = taken;
    for (int i = 1; i <= guns && i < static_cast<int>(copy->m_men.size()); ++i) {
        // Fills the guns from the front, so 10 men for 3 guns at 4 each become 4, 4 and 2.
        const int32_t men = std::min(left, crew);
        copy->m_men[static_cast<size_t>(i)].men = static_cast<int16_t>(men);
        left -= men;
    }
    copy->m_unitFlags &= static_cast<uint8_t>(~kUnitDetached);
    CombatServices.joinCommander(*artilleryHq, *copy);
    copy->m_name =
        CutToNameField(CombatServices.takeRosterName(*copy) + Text("#{IDS_s_Artillery}"));
    copy->m_name2 = CutToNameField(Text("#{IDS_Captured_Artillery}"));
    for (int attribute : {kAttrExperience}) {
        if (copy->m_attrLevel.size() > static_cast<size_t>(attribute)) {
            copy->m_attrLevel[static_cast<size_t>(attribute)] = 0;
            copy->m_attrValue[static_cast<size_t>(attribute)] = 0;
        }
    }
    copy->ApplyEffect(1, 7, TopValue(kAttrFatigue));
    copy->ApplyEffect(2, 6, TopValue(kAttrMorale));
    // Starting strength is the crew just received, not that of the old battery.
    copy->m_menStart = copy->m_menNow;
    // State 0 counts as marching, so CUnit::ChangeState also closes gaps and recounts the figures;
    // the men must be dealt out before this.
    copy->ChangeState(1255, 0);
    Order(*copy, CmdStop);
    Order(*copy, CmdDetach);
    copy->SwitchAltClass(1);
    if (auto* gun = dynamic_cast<CArty*>(copy))
        gun->m_limberState = kUnlimbered;
    taker->m_meleeTarget = nullptr;
    return true;
}

bool CUnit::CaptureWagon(CUnit* wagon, CUnit* taker) {
    StopAtPiece(*wagon, *taker);
    // The wagon goes to the commander two steps above the taker. A taker without one captures
    // nothing, though it has already stopped.
    CUnit* hq = taker->m_superior ? taker->m_superior->m_superior : nullptr;
    if (!hq || wagon->m_key.levels[0] == taker->m_key.levels[0] || wagon->m_outOfPlay)
        return false;
    CUnit* copy = CombatServices.cloneUnit(*wagon);
    if (!copy)
        return false;
    AddHighlight(wagon->m_id, 4);
    AddHighlightActor(taker->m_id);
    taker->AddPoints(kWagonPoints);
    wagon->AddPoints(-kWagonPoints);
    StartCopy(*copy, *wagon, *taker, *hq);
    CombatServices.joinCommander(*hq, *copy);
    copy->m_name = CutToNameField(CombatServices.takeRosterName(*copy) + "'s Wagon");
    copy->m_name2 = "Captured Ammo Wagon";
    copy->ApplyEffect(3, 7, TopValue(kAttrFatigue));
    copy->ApplyEffect(4, 6, TopValue(kAttrMorale));
    copy->m_fleeCountdown = kWagonFleeTicks;
    copy->SwitchAltClass(0);
    // The goal is where the commander stands at this moment; the order holds a point, not the
    // unit, so it does not follow him.
    Order(*copy, CmdRoadMarch, hq->Location());
    Order(*copy, CmdRun);
    return true;
}
