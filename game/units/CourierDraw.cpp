// A rider on the map: one sprite with its two layers at the lead figure,
// shown only while it is under way and, to a player with a side, only when
// it is his own or has been seen; its route on the order overlay likewise.
#include "game/app/shared/GameApp.h"
#include "game/map/CHex.h"
#include "game/map/GfxSprite.h"
#include "game/map/SpriteViewFrame.h"
#include "game/units/Couriers.h"
#include "game/units/UnitTypes.h"

bool CSoldCour1::Drawable() const {
    if (m_outOfPlay || m_hidden || m_recipientId < 0)
        return false;
    const int playerSide = App.playerKey.levels[0];
    return playerSide == 0 || playerSide == m_key.levels[0] || m_seen;
}

bool CSoldCour1::RouteShown(const CSoldCour1& rider) {
    return rider.Drawable();
}

void CSoldCour1::Render(int) {
    if (!Drawable() || !m_classType || m_men.size() < 2)
        return;
    const int set = m_men[1].spriteSet;
    if (set < 0 || set >= static_cast<int>(m_classType->spriteSets.size()))
        return;
    const UnitModel* model = m_classType->spriteSets[static_cast<size_t>(set)];
    const ManRecord& lead = m_men[0];
    if (!model || lead.state >= model->sprites.size())
        return;
    GfxSprite* sprite = model->sprites[lead.state];
    if (!sprite)
        return;
    GfxSprite* extras[2] = {};
    for (size_t i = 0; i < model->subModels.size(); ++i) {
        if (const UnitModel* sub = model->subModels[i])
            extras[i] = sub->sprites[lead.state];
    }
    const int32_t frame = lead.frame * sprite->directions +
                          SpriteViewFrame(lead.pose, sprite, (lead.flags & kManReversed) != 0);
    SpritePlacement at;
    at.x = lead.pose.position.x;
    at.z = lead.pose.position.y;
    CourierServices.drawRider(sprite, extras, frame, at);
}

void CSoldCour1::UpdateMapCells() {
    m_tiles.fill(HexXY{});
    HexXY lead;
    if (TheHex && !m_men.empty() && TheHex->TileAt(m_men[0].pose.position, &lead))
        m_tiles[0] = lead;
}
