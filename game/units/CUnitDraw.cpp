// A line unit on the map: its figures as sprites seen from the camera's
// side, and while the flags display is on its flags above the lead figure,
// the marks that show how it relates to the current unit, and for the
// selected unit its destination and way points. Units are picked by their
// flag.
#include "game/app/shared/GameApp.h"
#include "game/app/shared/MapSettings.h"
#include "game/app/shared/Options.h"
#include "game/app/shared/WorldFrame.h"
#include "game/foundation/fixed/FixedConvert.h"
#include "game/foundation/log/GameLog.h"
#include "game/map/BattleMap.h"
#include "game/map/GfxSprite.h"
#include "game/map/GroundHeight.h"
#include "game/map/MapCells.h"
#include "game/map/MapDecals.h"
#include "game/map/MapTypes.h"
#include "game/map/SpriteViewFrame.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/CUnit.h"
#include "game/units/CUnitBrig.h"
#include "game/units/UnitDraw.h"
#include "game/units/UnitList.h"
#include "game/units/UnitServices.h"
#include "game/units/UnitTypes.h"

#include <algorithm>
#include <cmath>

namespace {

// Limit along either axis, not along the straight line, beyond which FigureImage gives up on a
// view and returns image 0.
constexpr double kFarFromCamera = 60000.0;
// These are frame numbers in the unit's flag effect sprite, as passed to DrawMark.
constexpr int32_t kSelectedMark = 0;
constexpr int32_t kTargetMark = 3;
constexpr int32_t kSuperiorMark = 2;
constexpr int32_t kSubCommanderMark = 4;
constexpr int32_t kInRadiusMark = 14;

// Where the flags stand and how big the figures and flags are.
struct FlagParams {
    float heightOffset = 0.0f;
    float flagScale = 1.0f;
    float figureScale = 0.0f;
    bool leadOnly = false;
    bool atFort = false;
};

int32_t PlayerSide() {
    return App.playerKey.levels[0];
}

// With no player side this is false for every unit, unlike ShownToPlayer, which is then true for
// every unit.
bool OfPlayerSide(const CUnit& unit) {
    return PlayerSide() != 0 && unit.m_key.levels[0] == PlayerSide();
}

// With no player side every unit shows; else the player's own and the seen.
bool ShownToPlayer(const CUnit& unit) {
    return PlayerSide() == 0 || unit.m_key.levels[0] == PlayerSide() || unit.m_seen;
}

// Returns null before the map is loaded and for points off the square grid. Cells are stored with
// x as the major index: at a grid width of 256, cell (2, 5) is entry 2 * 256 + 5 = 517.
MapBrush* BrushAt(FixedVec2 point) {
    if (TheMap.cells.empty() || GridWidth <= 0)
        return nullptr;
    CellXY cell;
    PosToCell(cell, point);
    if (cell.x < 0 || cell.y < 0 || cell.x >= GridWidth || cell.y >= GridWidth)
        return nullptr;
    const size_t index =
        static_cast<size_t>(cell.x) * static_cast<size_t>(GridWidth) + static_cast<size_t>(cell.y);
    return index < TheMap.cells.size() ? TheMap.Brush(TheMap.cells[index].brush) : nullptr;
}

bool OnFort(FixedVec2 point) {
    const MapBrush* brush = BrushAt(point);
    return brush && brush->IsFort();
}

double YardsSq(FixedVec2 a, FixedVec2 b) {
    // Without a valid scale the distance comes out as 0, which LeadOnlyByDistance takes as near.
    const double perYard = FixedPos::ToDouble(UnitsPerYard);
    if (perYard <= 0.0)
        return 0.0;
    const double dx = FixedPos::ToDouble(a.x - b.x) / perYard;
    const double dy = FixedPos::ToDouble(a.y - b.y) / perYard;
    return dx * dx + dy * dy;
}

bool LeadOnlyByDistance(const CUnit& unit) {
    // The limit is already a square, so it is compared with the squared distance and no root is
    // needed.
    const double limit = FixedPos::ToDouble(OptionLimits.unitClipSq);
    return YardsSq(TheMap.cameraGround, unit.Location()) > limit;
}

FlagParams ChooseFlagParams(const CUnit& unit) {
    FlagParams params;
    params.leadOnly = LeadOnlyByDistance(unit);
    // The first case that fits wins. A unit that belongs to a player keeps normal scales even on
    // the campaign map, and the fort case comes before the campaign one.
    if (MpFindPlayerByKey(unit.m_key)) {
        params.heightOffset = 200.0f;
    } else if (OnFort(unit.m_destination.position)) {
        // The test looks at where the unit is bound, not where it stands. Flags are raised and
        // enlarged only once it holds the fort, while atFort alone already suppresses the
        // destination mark.
        params.atFort = true;
        if (unit.m_flags & kWorkHoldingFort) {
            params.heightOffset = 1000.0f;
            params.flagScale = 2.0f;
        }
    } else if (IsCampaignMap) {
        params.flagScale = 4.0f;
        params.figureScale = 2.0f;
        params.heightOffset = 1000.0f;
        params.leadOnly = true;
    }
    return params;
}

// The model of the figure's sprite set; a set outside -1..5 has none.
const UnitModel* FigureModel(const CUnit& unit, const ManRecord& man) {
    const UnitClassType* type = unit.m_classType;
    const int set = man.spriteSet;
    const UnitModel* model = nullptr;
    // Unlike CUnit::FigureSprite, a set above the range is not turned into set 0 here; it has no
    // model, and that is logged.
    if (type && set == -1)
        model = type->flagBearerModel;
    else if (type && set >= 0 && set < static_cast<int>(type->spriteSets.size()))
        model = type->spriteSets[static_cast<size_t>(set)];
    if (!model)
        Log("Error UnitGlobal:%s Sprite Index:%d", unit.ClassName(), set);
    return model;
}

GfxSprite* FigureSprites(const UnitModel& model, uint8_t state, GfxSprite* extras[2]) {
    // A state the model lacks returns null and leaves extras as the caller set them, so the caller
    // clears them first.
    if (state >= model.sprites.size())
        return nullptr;
    for (size_t i = 0; i < model.subModels.size(); ++i) {
        const UnitModel* sub = model.subModels[i];
        extras[i] = sub ? sub->sprites[state] : nullptr;
    }
    return model.sprites[state];
}

float FrameWidth(const GfxSprite* sprite) {
    return sprite ? static_cast<float>(sprite->frameWidth) : 0.0f;
}

float FrameHeight(const GfxSprite* sprite) {
    return sprite ? static_cast<float>(sprite->frameHeight) : 0.0f;
}

// The point moved to the right as seen from the camera.
FixedVec2 RightOfCamera(FixedVec2 point, float shift) {
    // The direction from camera to point serves as the facing, so the right of that pose is the
    // right on the screen wherever the camera stands.
    FixedVec2 d = point - TheMap.cameraGround;
    FixedVec2::Normalize(d);
    return FixedPose::PointRight(FixedPose{point, d}, FixedPos::FromFloat(shift));
}

SpritePlacement PlaceAt(FixedVec2 point) {
    SpritePlacement at;
    at.x = point.x;
    // The second map coordinate goes into the placement's z; height is set apart from it.
    at.z = point.y;
    return at;
}

// Draws frame n of the mark sprite at the unit's location at that height.
void DrawMark(const CUnit& unit, int32_t n, float height) {
    // The effect sprite is not tested here; DrawMarks returns before any mark when the unit has
    // none.
    SpritePlacement at = PlaceAt(unit.Location());
    at.height = height;
    UnitDraw.drawAt(unit.m_flagEffectSprite, n, at);
}

bool InCommandRadius(const CUnit& commander, const CUnit& unit) {
    // A commander that is not a CUnitBrig has no radius, so nothing is inside it. Squares are
    // compared, and a unit exactly on the edge counts as inside.
    const auto* hq = dynamic_cast<const CUnitBrig*>(&commander);
    if (!hq)
        return false;
    const FixedPos radius = CUnitBrig::CommandRadius(*hq);
    return FixedVec2::DistanceSq(hq->Location(), unit.Location()) <= FixedMul(radius, radius);
}

int32_t FlagImage(const GfxSprite* sprite, int32_t frame, bool selected) {
    // Each frame fills one image per direction, and the selected look is the image after the plain
    // one. Frame 3 with 2 directions gives image 6, or 7 when selected.
    return frame * std::max<int32_t>(sprite->directions, 1) + (selected ? 1 : 0);
}

// Lives for one Render call. The constructor settles scales and offsets once, and drawing the lead
// figure leaves its sprite behind for placing the flags.
class UnitPainter {
public:
    UnitPainter(CUnit& unit, bool selected)
        : unit_(unit), selected_(selected), params_(ChooseFlagParams(unit)) {}

    void DrawFigures() {
        // The lead has index 0, so limiting the count to 1 still draws the figure that carries the
        // flags and marks.
        const int count = params_.leadOnly ? std::min<int>(unit_.m_figureCount, 1)
                                           : static_cast<int>(unit_.m_figureCount);
        for (int i = 0; i < count && i < static_cast<int>(unit_.m_men.size()); ++i)
            DrawFigure(i);
    }

    void DrawDestination() {
        static constexpr uint8_t kShownStates[] = {0, 5, 9, 10, 11};
        if (!UnitDisplay.flagsOn || !unit_.m_flagSprite)
            return;
        // With a player side, destinations of other sides stay hidden even when the unit itself is
        // seen.
        if (PlayerSide() != 0 && !OfPlayerSide(unit_))
            return;
        if (std::find(std::begin(kShownStates), std::end(kShownStates), unit_.m_state) ==
            std::end(kShownStates))
            return;
        // The selected unit shows its full route. Another unit shows just a flag, and only if it
        // reports directly to the current unit and the goal is in view.
        if (selected_)
            DrawOwnDestination();
        else if (unit_.m_superior && unit_.m_superior == TheUnitList.CurrentUnit() &&
                 IsInViewQuad(TheMap, unit_.m_destination.position))
            DrawDestinationFlag(false);
    }

private:
    void DrawFigure(int i) {
        ManRecord& man = unit_.m_men[static_cast<size_t>(i)];
        // The mark is taken and cleared before any early return, so a figure that is out of view
        // does not show its effect later, when it comes back into view.
        const bool fired = (man.flags & kManFired) != 0;
        man.flags &= static_cast<uint8_t>(~kManFired);
        if (i >= unit_.m_figureSlots || man.men <= 0)
            return;
        // The campaign map skips the view test. Elsewhere a lead figure out of view also means no
        // flags and no marks for the unit.
        if (!IsCampaignMap && !PointInQuad(man.pose.position, TheMap.viewQuad))
            return;
        GfxSprite* sprite = DrawFigureSprite(man);
        if (i == 0) {
            // Has to be set before DrawFlags, which uses the sprite's width to set the flags
            // aside.
            leadSprite_ = sprite;
            if (UnitDisplay.flagsOn) {
                DrawFlags(man);
                DrawMarks();
            }
        }
        if (fired)
            CUnit::ShowCasualtyEffect(man, unit_);
    }

    GfxSprite* DrawFigureSprite(const ManRecord& man) {
        const UnitModel* model = FigureModel(unit_, man);
        if (!model)
            return nullptr;
        GfxSprite* extras[2] = {};
        GfxSprite* sprite = FigureSprites(*model, man.state, extras);
        // A hidden figure still returns its sprite, so the flags stand in the same place whether
        // or not the men are drawn.
        if (!sprite || FigureHidden(man))
            return sprite;
        const int32_t image =
            CUnit::FigureImage(sprite, man.pose, man.frame, (man.flags & kManReversed) != 0);
        SpritePlacement at = PlaceAt(man.pose.position);
        at.scale = params_.figureScale;
        UnitDraw.drawAtFrame(sprite, extras, image, at);
        return sprite;
    }

    // Men in a fort are not shown unless the debug setting asks for them.
    bool FigureHidden(const ManRecord& man) const {
        if (App.showFortMen)
            return false;
        return (unit_.m_flags & kWorkHoldingFort) != 0 || OnFort(man.pose.position);
    }

    SpritePlacement FlagPlacement(FixedVec2 point, float heightOffset, float scale) const {
        // Half of each width puts the flag beside the figure instead of over it: widths of 20 and
        // 30 shift it by 25. A missing sprite adds 0.
        const float shift =
            FrameWidth(unit_.m_flagEffectSprite) / 2.0f + FrameWidth(leadSprite_) / 2.0f;
        SpritePlacement at = PlaceAt(RightOfCamera(point, shift));
        at.force = true;
        at.standOnBase = false;
        at.heightOffset = heightOffset;
        at.scale = scale;
        // The player's own unit gets a mostly transparent flag while the camera distance is above
        // 0 and at most 30000; at 0 the flag stays solid.
        const bool faint = App.IsPlayerKey(unit_.m_key) && UnitDisplay.cameraDistance > 0 &&
                           UnitDisplay.cameraDistance <= 30000;
        at.alpha = faint ? 64 : 255;
        return at;
    }

    void DrawFlags(const ManRecord& lead) {
        if (GfxSprite* second = unit_.m_flag2Sprite) {
            // The second flag is drawn first and stands two yards behind the lead. The main one
            // follows, 50 higher and a little larger.
            const FixedVec2 behind = FixedPose::PointBehind(lead.pose, YardDistance(2));
            UnitDraw.drawAt(second, FlagImage(second, unit_.m_flag2Frame, selected_),
                            FlagPlacement(behind, params_.heightOffset, params_.flagScale));
        }
        if (GfxSprite* flag = unit_.m_flagSprite) {
            // The height that drawAt returns is kept on the unit: DrawMarks stacks its marks on it
            // right afterwards, and HitTest uses it for picking.
            unit_.m_flagHeight =
                UnitDraw.drawAt(flag, FlagImage(flag, unit_.m_flagFrame, selected_),
                                FlagPlacement(unit_.Location(), params_.heightOffset + 50.0f,
                                              params_.flagScale + 0.1f));
        }
        // Render resets m_drawnMark to 0, so it equals the current frame mark only if this unit's
        // flags were drawn this frame without it being selected.
        if (selected_)
            MarkRequests.selMark = lead.pose.position;
        else
            unit_.m_drawnMark = UnitDisplay.frameMark;
    }

    void DrawMarks() {
        if (UnitDisplay.marksHidden || OptionValue("showtarget") == 0 || !unit_.m_flagEffectSprite)
            return;
        const float frameHeight = FrameHeight(unit_.m_flagEffectSprite);
        // Marks are stacked in steps of the frame height. A flag height of 100 and frames 8 high
        // put relation marks at 140 and the radius or player mark at 156.
        const float h = unit_.m_flagHeight + 5.0f * frameHeight;
        if (selected_) {
            if (App.IsPlayerKey(unit_.m_key))
                DrawMark(unit_, kSelectedMark, h);
            return;
        }
        CUnit* current = TheUnitList.CurrentUnit();
        // Being in the current commander's radius comes before being the player's own unit, since
        // both marks would take the same place.
        if (InCurrentCommand(current))
            DrawMark(unit_, kInRadiusMark, h + 2.0f * frameHeight);
        else if (App.IsPlayerKey(unit_.m_key))
            DrawMark(unit_, kSelectedMark, h + 2.0f * frameHeight);
        if (current)
            DrawRelationMark(*current, h);
    }

    bool InCurrentCommand(const CUnit* current) const {
        // Needs a current commander on the player's side and a unit of that side that is not
        // itself a commander. Who the unit reports to does not matter, only the distance.
        if (!current || !OfPlayerSide(unit_) || unit_.IsCommander())
            return false;
        if (!current->IsCommander() || current->m_key.levels[0] != PlayerSide())
            return false;
        return InCommandRadius(*current, unit_);
    }

    void DrawRelationMark(const CUnit& current, float h) {
        if (!unit_.IsCommander() && !OfPlayerSide(unit_)) {
            // With a chosen target, that one unit is marked; a negative id means none is chosen,
            // and then the enemies the current unit has seen are marked.
            const bool target = current.m_targetUnitId >= 0 ? current.m_targetUnitId == unit_.m_id
                                                            : current.m_enemiesSeen.Contains(unit_);
            if (target)
                DrawMark(unit_, kTargetMark, h);
            return;
        }
        if (!OfPlayerSide(unit_))
            return;
        // Only direct links count: the current unit's own superior, or units that report straight
        // to it. Their places also go into MarkRequests.
        if (current.m_superior == &unit_) {
            DrawMark(unit_, kSuperiorMark, h);
            MarkRequests.leadMark = unit_.Location();
        } else if (unit_.m_superior == &current) {
            DrawMark(unit_, unit_.IsCommander() ? kSubCommanderMark : MoraleMark(), h);
            MarkRequests.subMarks.push_back(unit_.Location());
        }
    }

    int32_t MoraleMark() const {
        // A missing morale entry counts as level 0. Levels 7 and up give frame 6, 5 and 6 give 8,
        // 2 to 4 give 10, and 0 and 1 give 12.
        const int level =
            unit_.m_attrLevel.size() > kAttrMorale ? unit_.m_attrLevel[kAttrMorale] : 0;
        if (level >= 7)
            return 6;
        if (level >= 5)
            return 8;
        if (level >= 2)
            return 10;
        return 12;
    }

    void DrawDestinationFlag(bool selected) {
        // The flag sprite must exist here, because FlagImage reads it; DrawDestination has already
        // turned away units without one.
        SpritePlacement at = PlaceAt(unit_.m_destination.position);
        at.force = true;
        at.alpha = 255;
        UnitDraw.drawAt(unit_.m_flagSprite,
                        FlagImage(unit_.m_flagSprite, unit_.m_flagFrame, selected), at);
    }

    void DrawOwnDestination() {
        if (IsCampaignMap || IsInViewQuad(TheMap, unit_.m_destination.position))
            DrawDestinationFlag(true);
        const FixedPose own = unit_.OwnDestination();
        // No mark once the formation's anchor is at the destination, or when the goal is a fort.
        if (unit_.FormationAnchor().position != own.position && !params_.atFort)
            MarkRequests.destMark = own;
        // The campaign map shows way points whatever the option says, and below it keeps points
        // outside the view as well.
        if (unit_.m_waypoints.empty() || (OptionValue("showpath") == 0 && !IsCampaignMap))
            return;
        for (const FixedVec2& point : unit_.m_waypoints) {
            if (IsCampaignMap || PointInQuad(point, TheMap.viewQuad))
                MarkRequests.pathMarks.push_back(point);
        }
    }

    CUnit& unit_;
    bool selected_;
    FlagParams params_;
    GfxSprite* leadSprite_ = nullptr;
};

} // namespace

void CUnit::FlagAnimStep() {
    GfxSprite* flag = m_flagSprite;
    if (!flag)
        return;
    // Called from Render after the visibility test, so the flag of a unit that is not shown stands
    // still.
    double period = static_cast<double>(flag->value) * UnitAnimSlowdown;
    const int branch = BranchType();
    if (!IsCommander() && branch >= kBranchInfantry && branch <= kBranchArtillery) {
        // Lower morale waves the flag more slowly: a period of 100 becomes 90 at level 10, stays
        // 100 from 7 to 9, and is 120 at level 5 and 140 at level 3. A missing entry counts as
        // level 7 and changes nothing.
        const int level = m_attrLevel.size() > kAttrMorale ? m_attrLevel[kAttrMorale] : 7;
        period *= level >= 10  ? 0.9
                  : level == 6 ? 1.1
                  : level == 5 ? 1.2
                  : level == 4 ? 1.3
                  : level < 4  ? 1.4
                               : 1.0;
    }
    const int32_t ticks = App.frameTicks;
    // Time adds up until it passes the period; then the flag moves on one frame and the surplus is
    // dropped, so a long frame does not skip images.
    if (static_cast<double>(m_flagAnimTime) + ticks <= period) {
        m_flagAnimTime += ticks;
        return;
    }
    m_flagFrame = (m_flagFrame + 1) % std::max<int32_t>(flag->variants, 1);
    // The second flag has no timer of its own and steps along with the main one.
    if (m_flag2Sprite)
        m_flag2Frame = (m_flag2Frame + 1) % std::max<int32_t>(m_flag2Sprite->variants, 1);
    m_flagAnimTime = 0;
}

int32_t CUnit::FigureImage(const GfxSprite* sprite, const FixedPose& pose, int frame,
                           bool reversed) {
    const FixedVec2 d = pose.position - TheMap.cameraGround;
    if (std::abs(FixedPos::ToDouble(d.x)) > kFarFromCamera ||
        std::abs(FixedPos::ToDouble(d.y)) > kFarFromCamera)
        return 0;
    const int32_t last = std::max<int32_t>(sprite->variants, 1) - 1;
    // A frame past the end is held at the last one. With 4 variants and 8 directions, frame 9
    // becomes 3, and view 2 then gives image 3 * 8 + 2 = 26.
    const int32_t shown = std::clamp<int32_t>(frame, 0, last);
    return shown * std::max<int32_t>(sprite->directions, 1) +
           SpriteViewFrame(pose, sprite, reversed);
}

void CUnit::Render(int selected) {
    // Reset before the visibility test, so a unit that is no longer shown does not keep an old
    // mark.
    m_drawnMark = 0;
    if (selected)
        InfoPanel();
    // The info panel of a selected unit is already handled by now, even if the unit itself is not
    // drawn.
    if (!ShownToPlayer(*this))
        return;
    FlagAnimStep();
    UnitPainter painter(*this, selected != 0);
    painter.DrawFigures();
    painter.DrawDestination();
}

bool CUnit::HitTest(int x, int y, int, FixedPos& distance) {
    // Set on every path, so the caller gets 0 when the unit cannot be picked.
    distance = FixedPos{};
    if (!m_flagSprite || !ShownToPlayer(*this))
        return false;
    float height = m_flagHeight;
    // A height of 0 is taken as no flag drawn yet, and the ground at the unit's location stands in
    // for it.
    if (height == 0.0f) {
        FixedPos ground;
        GroundHeightAt(TheMap, ground, Location());
        height = FixedPos::ToFloat(ground);
    }
    return UnitDraw.hitTest(m_flagSprite, height, POINT{x, y}, Location(), distance);
}
