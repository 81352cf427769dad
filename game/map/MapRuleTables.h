// The rule tables that load and free with the battlefield map: the artillery
// munitions and fire tables, then the arsenal, kept in the application.
#pragma once

// Reads munitions.csv and artytables.csv into the application's tables.
void LoadArtyTables();
// Reads rifles.csv and artillery.csv into the application's arsenal.
void LoadArsenal();
// Empties the munitions; the fire tables stay for the program's run.
void FreeMunitions();
void FreeArsenal();
