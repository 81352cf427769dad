// The map widgets: the battlefield's small map picture with the units, orders
// and objectives drawn on it. "MAP" moves the camera to a clicked point;
// "CMDMAP" gives a waiting order its map point (Ctrl-clicks first collect
// waypoints); "COURMAP" picks the points of a courier message; "MAPICONS"
// loads the icon sheet the map widgets draw their markers from.
#pragma once

#include "game/foundation/fixed/FixedVec.h"
#include "game/screens/widgets/CScrObj.h"

#include <memory>
#include <vector>

class CScrMap : public CScrObj {
public:
    void ParseRow(ScrScreen& screen, std::string& row, RECT& screenRect) override;
    void DrawContents(float depth, int32_t ticks, TextStyle* style, TextStyle* varStyle) override;
    bool LoadGraphic(GfxSprite* sprite, const std::string& file) override;
    int32_t Click(int32_t x, int32_t y, bool playSound, std::string& changed) override;
    // Keeps the pointer for the tool-tips of the markers.
    int32_t MouseMove(int32_t x, int32_t y) override;
    bool GraphicName(std::string& out) override;

    // The map point under the screen point (screen down is map x, screen
    // right map y); false while no map is loaded or the widget has no area.
    bool MapPointAt(int32_t x, int32_t y, FixedVec2& point) const;

protected:
    // The units, orders and objectives; the marker under the pointer gives
    // the pending tool-tip.
    void DrawOverlays(float depth, bool commandMap, const std::vector<FixedVec2>* waypoints);

private:
    POINT pointer_{};
};

class CScrCmdMap : public CScrMap {
public:
    explicit CScrCmdMap(bool courier) : courier(courier) {}

    void ParseRow(ScrScreen& screen, std::string& row, RECT& screenRect) override;
    void DrawContents(float depth, int32_t ticks, TextStyle* style, TextStyle* varStyle) override;
    bool Update() override;
    int32_t EndHover(int32_t x, int32_t y) override;
    int32_t Click(int32_t x, int32_t y, bool playSound, std::string& changed) override;
    GameCommand* GetCommandRecord() override;
    std::string TextForName(const std::string& name) override;

    const bool courier;
    // The order waiting for its point; posted once, then dropped.
    std::unique_ptr<GameCommand> record;
    std::vector<FixedVec2> points;

private:
    void PostOrder();
    void QueueCourierPoints();
};

// Never drawn itself: it hands its sheet to the map widgets of its screen.
class CScrMapIcons : public CScrObj {
public:
    void ParseRow(ScrScreen& screen, std::string& row, RECT& screenRect) override;
    bool IsOn(int32_t ticks) override;
    bool LoadGraphic(GfxSprite* sprite, const std::string& file) override;
};
