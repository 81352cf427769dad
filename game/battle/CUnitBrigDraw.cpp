// What a headquarters shows beyond its figures: the objective marker of the
// player's own command, trouble and objective marks over its flag, its
// status key, its information panel, its targeting line and its debug line.
#include "game/app/shared/GameApp.h"
#include "game/app/shared/LocalizeText.h"
#include "game/app/shared/PanelVariables.h"
#include "game/app/shared/VariableStore.h"
#include "game/battle/MapLocation.h"
#include "game/battle/MapLocationViews.h"
#include "game/map/BattleMap.h"
#include "game/map/GfxSprite.h"
#include "game/map/GroundHeight.h"
#include "game/map/SpriteTables.h"
#include "game/map/SpriteViewFrame.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/CUnitBrig.h"
#include "game/units/FormationTable.h"
#include "game/units/OrderTable.h"
#include "game/units/Personalities.h"
#include "game/units/UnitDraw.h"
#include "game/units/UnitPanelText.h"
#include "plugins/include/vux_ai.h"

namespace {

// Render draws marks on the map, InfoPanel and PublishLeaderVars write values into the variable
// store for the panel, and the remaining methods return short texts. Render runs the base drawing
// first and then adds its marks, each behind its own condition. The status key and the panel use
// the same FriendInRadius test, so they agree on whether a headquarters is rallying. Most of it
// reads state that other code keeps, such as m_targets, m_friendsNear, m_order and m_offshootId.
constexpr int32_t kTroubleFrame = 1;
constexpr int32_t kObjectiveFrame = 15;
constexpr int kPastEveryLevel = 10000;

// Attribute, the variable of its level name and raw value, and of its top.
struct LeaderAttribute {
    int attribute;
    int current;
    int top;
};
constexpr LeaderAttribute kLeaderAttributes[] = {
    {6, kVarExpcur, kVarExpmax}, {2, kVarLeadcur, kVarLeadmax}, {4, kVarAbilcur, kVarAbilmax},
    {3, kVarLoycur, kVarLoymax}, {1, kVarInitcur, kVarInitmax},
};

// Returns 0 when the map scale is not positive, so a caller never divides by zero.
double Yards(FixedPos distance) {
    const double perYard = FixedPos::ToDouble(UnitsPerYard);
    return perYard > 0.0 ? FixedPos::ToDouble(distance) / perYard : 0.0;
}

// An attribute level without a name gives an empty string, since a std::string must not be built
// from null.
std::string LevelText(const CUnit& unit, int attribute) {
    const char* name =
        App.unitAttributes->LevelName(unit.AttributeLevel(attribute), attribute, false);
    std::string text = name ? name : "";
    LocalizeText(text, false, true);
    return text;
}

// The nearest friend (kept by its squared distance) is within the radius.
bool FriendInRadius(const CUnitBrig& hq) {
    if (!hq.m_friendsNear.ClosestUnit())
        return false;
    // closestDistance is already squared, so the radius is squared to match: with a radius of 30,
    // a friend at distance 25 passes as 625 <= 900.
    const FixedPos radius = CUnitBrig::CommandRadius(hq);
    return hq.m_friendsNear.closestDistance <= FixedMul(radius, radius);
}

} // namespace

// Does nothing without a flag effect sprite. The map's y becomes the placement's z, because height
// is a separate field here.
void CUnitBrig::DrawHqMark(int32_t frame) {
    if (!m_flagEffectSprite)
        return;
    SpritePlacement at;
    at.x = Location().x;
    at.z = Location().y;
    // The mark rises with the sprite's own frame height: a frame 16 high over a flag height of 20
    // gives 5 * 16 + 20 + 50 = 150.
    at.height = 5.0f * static_cast<float>(m_flagEffectSprite->frameHeight) + m_flagHeight + 50.0f;
    UnitDraw.drawAt(m_flagEffectSprite, frame, at);
}

void CUnitBrig::DrawObjectiveMarker(FixedVec2 objective) {
    if (GfxSprite* sprite = GetDestinationSprite()) {
        SpritePlacement at;
        at.x = objective.x;
        at.z = objective.y;
        UnitDraw.drawAt(sprite, SpriteViewFrame(FormationAnchor(), sprite, false), at);
    }
    // The decal does not depend on the sprite, so the objective is still marked on the ground when
    // no destination sprite exists.
    UnitDraw.placeDecal(objective);
}

void CUnitBrig::PublishLeaderVars() {
    VariableStore& store = *App.variables;
    store.SetTextByIndex(kVarDisposition, LevelText(*this, 5));
    store.SetTextByIndex(kVarExplvl, LevelText(*this, kAttrExperience));
    for (const LeaderAttribute& a : kLeaderAttributes) {
        store.SetTextByIndex(a.current, LevelText(*this, a.attribute));
        // Text and number are stored under the same index, so the level's name and its raw value
        // can both be read from one variable.
        store.SetNumberByIndex(a.current, AttributeValue(a.attribute));
        store.SetNumberByIndex(a.top, App.unitAttributes->LevelValue(a.attribute, kPastEveryLevel));
    }
}

void CUnitBrig::Render(int selected) {
    CUnit::Render(selected);
    // With flags switched off nothing below is drawn, and that includes the objective marker,
    // which is not tied to the flag.
    if (!UnitDisplay.flagsOn)
        return;
    FixedVec2 objective;
    // The objective is looked up last, only for a selected headquarters that the player can
    // command.
    if (selected && PlayerCanCommand() && GetObjective(objective))
        DrawObjectiveMarker(objective);
    if (!IsPlayerSide() || !m_flagEffectSprite)
        return;
    if (CheckTrouble())
        DrawHqMark(kTroubleFrame);
    std::string hold;
    // Only the result counts here; the text written to hold is dropped. InfoPanel is where such a
    // text is shown.
    if (TheMapLocations && ObjectiveHoldStatus(hold, *TheMapLocations, m_id))
        DrawHqMark(kObjectiveFrame);
}

// The first match wins, so trouble hides rallying, and rallying hides detached. Out of play, an
// m_offshootId of 0 or more means that LoseCommander handed the command to a copy, which reads as
// deceased; without such a successor the headquarters reads as lost.
const char* CUnitBrig::StatusTextId() const {
    if (m_outOfPlay)
        return m_offshootId >= 0 ? "IDS_Deceased" : "IDS_Lost";
    if (IsInTrouble())
        return "IDS_Trouble";
    if (FriendInRadius(*this))
        return "IDS_Rallying";
    if (m_unitFlags & kUnitDetached)
        return "IDS_Detached";
    return IsMoving(false) ? "IDS_Moving" : "IDS_Resting";
}

void CUnitBrig::InfoPanel() {
    // Runs first, so that the values set below win for any variable both of them write.
    PublishUiVars();
    VariableStore& store = *App.variables;
    store.SetTextByIndex(kVarMen,
                         FormatBounded("%d %s", m_headCount, PanelText("IDS_MEN").c_str()));
    store.SetNumberByIndex(kVarMencur, m_headCount);
    store.SetTextByIndex(kVarGrade, FormatBounded("%3.1f", static_cast<double>(m_points)));
    store.SetNumberByIndex(kVarFormnum, m_formation ? m_formation->id : 0);
    // Without an order the number is -1, whereas a missing formation gives 0.
    store.SetNumberByIndex(kVarOrdernum, m_order ? m_order->number : -1);
    std::string orders = "Reserves";
    if (m_order) {
        orders = m_order->text;
        LocalizeText(orders, false, true);
    }
    store.SetTextByIndex(kVarOrders, orders);
    store.SetNumberByIndex(kVarAttached, (m_unitFlags & kUnitDetached) ? 0 : 1);
    store.SetTextByIndex(kVarName2, SecondName());
    store.SetTextByIndex(kVarName3, m_superior ? m_superior->SecondName() : "");
    PublishLeaderVars();
    const bool rallying = FriendInRadius(*this);
    store.SetNumberByIndex(kVarRallying, rallying ? 1 : 0);
    store.SetNumberByIndex(kVarLeaderbonus, rallying ? 1 : 0);
    std::string hold;
    if (TheMapLocations)
        ObjectiveHoldStatusRange(hold, *TheMapLocations, m_id, Location());
    // Written even when hold is empty, so the timer of a headquarters shown earlier does not stay
    // on the panel.
    store.SetTextByIndex(kVarObjtimer, hold);
}

// Empty without a target, and the bare name when the distance is not positive. Distances in
// m_targets are plain, not squared like the one in m_friendsNear, so they go straight to Yards.
std::string CUnitBrig::TargetingText() {
    const CUnit* target = m_targets.closestId < 0 ? nullptr : m_targets.ClosestUnit();
    if (!target)
        return {};
    const FixedPos distance = m_targets.ClosestDistanceOrFar();
    if (distance <= FixedPos{})
        return target->Name();
    return FormatBounded("%s %0.0f %s", target->Name(), Yards(distance),
                         PanelText("IDS_YARDS").c_str());
}

void CUnitBrig::DebugLine(std::string& out) {
    const FixedVec2 at = Location();
    FixedPos ground;
    GroundHeightAt(TheMap, ground, at);
    FixedPos figures;
    EffectiveFigures(figures);
    const int stance = m_orderPersonality && m_orderPersonality->record
                           ? m_orderPersonality->Value(kPersonalityId)
                           : 0;
    // MB takes the experience modifier sum, W the effective figures and LR the command radius in
    // yards. The position is printed as x, ground height, y.
    out = FormatBounded("SEL(%.2f,%.2f,%.2f) MB:%d W:%.1f LR:%.1f Stance:%d",
                        FixedPos::ToDouble(at.x), FixedPos::ToDouble(ground),
                        FixedPos::ToDouble(at.y), OwnModifierSum(kAttrExperience),
                        FixedPos::ToDouble(figures), Yards(CommandRadius(*this)), stance);
}
