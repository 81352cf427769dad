/*
 * Passes each load and free on to the application's two tables; loading the arsenal takes the
 * artillery tables as its input.
 */
#include "game/map/MapRuleTables.h"

#include "game/app/shared/GameApp.h"
#include "game/map/Arsenal.h"
#include "game/map/ArtyTables.h"

void LoadArtyTables() {
    App.artyTables->Load();
}

void LoadArsenal() {
    App.arsenal->Load(*App.artyTables);
}

void FreeMunitions() {
    App.artyTables->FreeMunitions();
}

void FreeArsenal() {
    App.arsenal->Clear();
}
