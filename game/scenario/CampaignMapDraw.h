// The campaign map's battles and armies at towns, drawn as sprites after the
// world.
#pragma once

class SbcCampaign;

// Battles not yet closed or announced at army A; armies standing at a town
// with their side's sprite. Marching armies have no sprite.
void DrawCampaignMap(SbcCampaign& campaign);
