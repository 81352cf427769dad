/*
 * Forwards to App's tables; the arsenal loads from the artillery tables, so those come first.
 */
#include "game/units/MapRuleTables.h"

#include "game/app/core/GameApp.h"

void LoadArtyTables() {
    App.artyTables.Load();
}

void LoadArsenal() {
    App.arsenal.Load(App.artyTables);
}

void FreeMunitions() {
    App.artyTables.FreeMunitions();
}

void FreeArsenal() {
    App.arsenal.Clear();
}
