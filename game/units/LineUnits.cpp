/*
 * Defaults the courier pool's constructor and destructor; destroying a pool frees its riders.
 */
#include "game/units/LineUnits.h"

#include "game/app/core/GameApp.h"
#include "game/foundation/fixed/FixedPos.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/units/UnitTypes.h"

#include <algorithm>

CSoldCour::CSoldCour() = default;
CSoldCour::~CSoldCour() = default;
