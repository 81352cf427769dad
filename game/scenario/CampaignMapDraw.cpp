/*
 * Draws the open battles first and then the armies that stand at towns, each at its unit's place
 * on the map. The sprites are kept in the campaign and looked up on the first draw.
 */
#include "game/scenario/CampaignMapDraw.h"

#include "game/battle/SbcCampaign.h"
#include "game/map/GfxSprite.h"
#include "game/map/SpriteViewFrame.h"
#include "game/units/CUnit.h"
#include "game/units/UnitList.h"

namespace {

constexpr const char* kMiscSpriteFolder = "Graphics\\Misc\\";
// Drawing picks sprites by index, so the order matters: the two sides at 0 and 1, the battle at 2.
constexpr const char* kSpriteNames[kCampaignSprites] = {
    "GFX_Obj_SBC_SIDE1", "GFX_Obj_SBC_SIDE2", "GFX_Obj_SBC_BATTLE", "GFX_Obj_SBC_BATTLE_DONE"};
constexpr size_t kBattleSprite = 2;

void DrawUnitSprite(GfxSprite* sprite, const CUnit& unit) {
    if (!sprite)
        return;
    SpritePlacement at;
    at.x = unit.Location().x;
    // The map's y coordinate becomes the placement's z.
    at.z = unit.Location().y;
    at.alpha = 255;
    GfxSprite::DrawAt(sprite, SpriteViewFrame(unit.FormationAnchor(), sprite, false), at);
}

} // namespace

void DrawCampaignMap(SbcCampaign& campaign) {
    if (!campaign.spritesLoaded) {
        for (size_t i = 0; i < campaign.sprites.size(); ++i)
            campaign.sprites[i] = FindSprite(kMiscSpriteFolder, kSpriteNames[i], false);
        // Set even when a sprite was not found, so the search is not repeated on each draw;
        // DrawUnitSprite skips the null ones.
        campaign.spritesLoaded = true;
    }
    for (const CampaignBattle& battle : campaign.battles) {
        const CUnit* a = TheUnitList.GetUnit(battle.armyA);
        if (a && !(battle.flags & (kBattleClosed | kBattleAnnounced)))
            DrawUnitSprite(campaign.sprites[kBattleSprite], *a);
    }
    for (const CampaignArmy& army : campaign.armies) {
        const CUnit* unit = TheUnitList.GetUnit(army.unitIndex);
        if (unit && campaign.TownAtArmy(army.unitIndex, false))
            DrawUnitSprite(campaign.sprites[unit->m_key.levels[0] == 1 ? 0 : 1], *unit);
    }
}
