/*
 * Paints the unit icons, markers and outlines of a 2D map in one pass and picks the tooltip on the
 * way. The constructor settles the player's own unit, the current unit and the zoom limits, and
 * Run then calls the drawing steps from back to front. Each step works out a rectangle, tests the
 * mouse against it and sends the icon to the sink. The tooltip is shared by the steps, so the last
 * icon under the mouse wins, just as it lies on top.
 */
#include "game/battle/OrderOverlays.h"

#include "game/app/shared/GameApp.h"
#include "game/app/shared/LanguageTags.h"
#include "game/battle/MapIcons.h"
#include "game/battle/MapWidgetRect.h"
#include "game/foundation/files/Rect.h"
#include "game/foundation/fixed/FixedConvert.h"
#include "game/map/BattleMap.h"
#include "game/units/CUnitBrig.h"
#include "game/units/Couriers.h"
#include "game/units/UnitList.h"

namespace {

constexpr const char* kMarkerSuffix = " (#{IDS_Destination})";
constexpr const char* kOrdersSuffix = " (#{IDS_Orders_Dest})";
constexpr int32_t kObjectiveBoxMargin = 3;

// How a unit's entry of the units pass is drawn.
enum class Entry { kUnit, kMarker, kOwnOrders };

bool AreaShown(int32_t taskKind) {
    return taskKind >= 2 && taskKind <= 4;
}

// Holds references to the caller's request, tooltip and sink, so it must not outlive the call that
// builds it.
class OrderOverlayPass {
public:
    OrderOverlayPass(UnitList& list, const OrderOverlayRequest& request, std::string& tooltip,
                     SpriteRect& tooltipRect, MapIconSink& sink)
        : list_(list), request_(request), tooltip_(tooltip), tooltipRect_(tooltipRect), sink_(sink),
          level_(MapOverlayLevel()), rangeSq_(MapLevelDistanceSq(level_)),
          extent_(FixedPos::FromInt(GetMapExtent())) {
        own_ = list.GetSelectedUnit();
        // With no selected unit the first of the roster stands in. An empty roster leaves own_
        // null, which is why each use of it is tested.
        if (!own_ && !list.roster.empty())
            own_ = list.roster.front();
        current_ = list.CurrentUnit();
    }

    void Run() {
        // The later steps dereference the icon sheet without a test of their own, so they rely on
        // this return.
        if (!request_.icons || extent_ <= FixedPos{})
            return;
        DrawAssignedArea();
        DrawUnits();
        DrawCurrentLocation();
        DrawWaypoints();
        DrawObjectiveBox();
        // Labels are collected with their tags and translated here, once no later icon can replace
        // them.
        TranslateTags(tooltip_, false);
    }

private:
    bool Hovered(const SpriteRect& rect) const {
        const RECT r{rect.left, rect.top, rect.right, rect.bottom};
        return RectContainsPoint(request_.mouse, r);
    }
    void Tip(const SpriteRect& rect, const std::string& text) {
        tooltipRect_ = rect;
        tooltip_ = text;
    }
    bool IconRect(FixedVec2 at, SpriteRect& rect) const {
        return MapPosToWidgetRect(rect, request_.widget, at, request_.icons);
    }
    bool OnMap(FixedVec2 at) const {
        return at.x >= FixedPos{} && at.y >= FixedPos{} && at.x <= extent_ && at.y <= extent_;
    }
    bool Hidden(const CUnit& unit) const {
        // A player side of 0 means no side is set, and then no unit counts as hidden.
        const uint8_t side = App.playerKey.levels[0];
        return side != 0 && unit.m_key.levels[0] != side && !unit.m_seen;
    }

    void DrawAssignedArea() {
        const auto* hq = dynamic_cast<const CUnitBrig*>(current_);
        if (!hq || !hq->IsPlayerSide() || !AreaShown(hq->m_taskKind))
            return;
        // Passing no icon sheet makes each rectangle a bare point, so a and b are the exact
        // corners of the area, not icon frames centred on them.
        SpriteRect a;
        SpriteRect b;
        if (!MapPosToWidgetRect(a, request_.widget, {hq->m_taskArea[0], hq->m_taskArea[1]},
                                nullptr) ||
            !MapPosToWidgetRect(b, request_.widget, {hq->m_taskArea[2], hq->m_taskArea[3]},
                                nullptr))
            return;
        RECT outline{a.left, a.top, b.left, b.top};
        // The two corners may arrive in either order, so they are sorted into left, top, right and
        // bottom before the outline is drawn.
        RectNormalize(outline);
        sink_.Outline({outline.left, outline.top, outline.right, outline.bottom});
    }

    void DrawUnits() {
        // At level 4 the rest of the roster is skipped, leaving only the own unit and the current
        // unit's marker.
        if (level_ != 4) {
            // Walking backwards draws the front of the roster last, so its icons lie over those
            // further down.
            for (auto it = list_.roster.rbegin(); it != list_.roster.rend(); ++it) {
                if (!OobKey::Equals((*it)->m_key, App.playerKey))
                    DrawEntry(**it, Entry::kUnit);
            }
        }
        if (own_)
            DrawEntry(*own_, Entry::kUnit);
        if (current_ && current_->IsPlayerSide())
            DrawEntry(*current_, Entry::kMarker);
        if (own_)
            DrawEntry(*own_, Entry::kOwnOrders);
    }

    void DrawEntry(CUnit& unit, Entry entry) {
        auto* courier = dynamic_cast<CSoldCour*>(&unit);
        if (!courier) {
            // A marker always stands at the destination; other entries do so only when the widget
            // asks for destinations.
            const bool destination = entry == Entry::kMarker || request_.showDestinations;
            DrawAt(unit, destination ? unit.Destination().position : unit.Location(), entry);
            return;
        }
        // A courier unit has no icon of its own here: each rider whose route is shown is drawn
        // where he is, whatever the entry.
        for (const auto& rider : courier->m_couriers) {
            if (rider && CSoldCour1::RouteShown(*rider))
                DrawAt(*rider, rider->Location(), entry);
        }
    }

    bool Filtered(const CUnit& unit, FixedVec2 at) const {
        if (!OnMap(at) || !unit.IsActive())
            return true;
        // A range of zero or less means no limit. The own and current units are exempt from the
        // range, but not from the map and activity test above.
        if (rangeSq_ <= FixedPos{} || !own_ || &unit == own_ || &unit == current_)
            return false;
        // Both sides are squared, which saves a root. An offset of 60 by 90 gives 11700, so it
        // falls outside a range of 100, whose square is 10000. The distance is taken to the place
        // drawn, which may be a destination.
        return FixedVec2::DistanceSq(at, own_->Location()) > rangeSq_;
    }

    void DrawAt(CUnit& unit, FixedVec2 at, Entry entry) {
        // The last seen place replaces even a destination. It must be set before the filter and
        // the rectangle, so that both judge the spot where the icon appears.
        if (level_ != 0 && Hidden(unit))
            at = unit.m_lastSeenPos;
        SpriteRect rect;
        if (Filtered(unit, at) || !IconRect(at, rect))
            return;
        if (Hovered(rect)) {
            std::string label;
            unit.FormatLabel(label);
            if (entry == Entry::kMarker)
                label += kMarkerSuffix;
            else if (entry == Entry::kOwnOrders)
                label += kOrdersSuffix;
            Tip(rect, label);
        }
        if (entry == Entry::kMarker)
            DrawFrame(unit.m_key.levels[0], kIconDestination, rect);
        else
            DrawUnitMapIcon(kIconAutomatic, unit, request_.depth, rect, request_.icons, level_ != 0,
                            sink_);
    }

    void DrawFrame(int32_t army, int32_t kind, const SpriteRect& rect) {
        const int32_t frame = MapIconFrame(*request_.icons, army, kind);
        // A negative frame means the sheet has no picture for this army and kind, so nothing is
        // drawn.
        if (frame >= 0)
            sink_.DrawIcon(request_.icons, rect, frame, request_.depth);
    }

    void DrawCurrentLocation() {
        SpriteRect rect;
        // The place is the ground point of the camera, not the unit's own position, though the
        // unit's icon is used.
        if (!own_ || !IconRect(TheMap.cameraGround, rect))
            return;
        if (Hovered(rect))
            Tip(rect, "#{IDS_Current_Location}");
        DrawUnitMapIcon(kIconAutomatic, *own_, request_.depth, rect, request_.icons, level_ != 0,
                        sink_);
    }

    void DrawWaypoints() {
        if (!request_.waypoints || !own_)
            return;
        const int32_t frame =
            MapIconFrame(*request_.icons, own_->m_key.levels[0], kIconDestination);
        for (const FixedVec2& at : *request_.waypoints) {
            SpriteRect rect;
            if (frame < 0 || !IconRect(at, rect))
                continue;
            if (Hovered(rect))
                Tip(rect, "#{IDS_WAYPOINT}");
            // ShowSelected takes no frame number and depends on the selection made just before it,
            // so the two calls must stay paired.
            if (sink_.SelectIcon(request_.icons, frame))
                sink_.ShowSelected(request_.icons, rect, request_.depth);
        }
    }

    void DrawObjectiveBox() {
        FixedVec2 at;
        if (!current_ || !current_->IsPlayerSide() || !current_->IsActive() ||
            !current_->GetObjective(at))
            return;
        SpriteRect rect;
        // Stricter than OnMap: an objective exactly on a map edge, such as one at 0, is left out
        // as well.
        if (at.x <= FixedPos{} || at.y <= FixedPos{} || at.x >= extent_ || at.y >= extent_ ||
            !IconRect(at, rect))
            return;
        if (Hovered(rect)) {
            std::string label;
            current_->FormatLabel(label);
            Tip(rect, label + kOrdersSuffix);
        }
        DrawFrame(current_->m_key.levels[0], kIconObjectiveBox, rect);
        RECT box{rect.left, rect.top, rect.right, rect.bottom};
        // Grows the box by the margin on every side, so the outline runs around the icon and not
        // across it.
        RectInflate(box, kObjectiveBoxMargin, kObjectiveBoxMargin);
        sink_.Outline({box.left, box.top, box.right, box.bottom});
    }

    UnitList& list_;
    const OrderOverlayRequest& request_;
    std::string& tooltip_;
    SpriteRect& tooltipRect_;
    MapIconSink& sink_;
    const int32_t level_;
    const FixedPos rangeSq_;
    const FixedPos extent_;
    CUnit* own_ = nullptr;
    CUnit* current_ = nullptr;
};

} // namespace

void DrawOrderOverlaysTo(UnitList& list, const OrderOverlayRequest& request, std::string& tooltip,
                         SpriteRect& tooltipRect, MapIconSink& sink) {
    OrderOverlayPass(list, request, tooltip, tooltipRect, sink).Run();
}
