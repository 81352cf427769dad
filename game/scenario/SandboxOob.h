// Cutting a sandbox battle's two sides out of one master order of battle:
// the player's side around the player's officer, the enemy either a command
// of the same size or a selection balanced by men, both renumbered into
// compact keys in the scenario row form and given a courier each.
#pragma once
#include "game/scenario/SandboxSetup.h"

#include <cstdint>
#include <string>
#include <vector>

struct GameApp;

// Cuts both sides from the setup's store (master-form rows with their tree)
// and puts them back into it, army 1's side first; the player key becomes
// the officer row's new key. False, with a log line, when the player's army
// is neither 1 nor 2, the officer row is unknown or missing from the cut, or
// a side gets no row; the store and the player key are then left unfinished.
bool GenerateSandboxOob(GameApp& app, SandboxSetup& setup, bool campaignBattle);

// The player's chain of command (d = the player's level) or, with d = 6, a
// random chain of army i + 1, down to a whole command at level `target`;
// level 1 takes a corps with two of its divisions. The men of the command.
int32_t PickSide(const SandboxSetup& setup, std::vector<std::string>& out, int32_t army,
                 int32_t target, int32_t depth);
// Random units of army i + 1 while at least 16 men of the budget remain,
// infantry first at each command; `entry` null on the top call.
void PickRandomUnits(const SandboxSetup& setup, std::vector<std::string>& out, int32_t army,
                     int32_t& budget, const OobEntry* entry);
// Every row below the entry, its ammunition wagons last; companies add their
// men, an artillery company the men of one piece.
void AddSubtreeRows(const SandboxSetup& setup, std::vector<std::string>& out, const OobEntry& entry,
                    int32_t& men);
// Renumbers one side's master-form rows into compact keys of army index i in
// the scenario row form and appends the side's courier; the officer's row
// (same text, any case) gives `playerKey` its new key. False when the
// officer's row is not among them.
bool RenumberSideRows(std::vector<std::string>& rows, const std::string& officerRow,
                      const OrderOfBattle& store, int32_t army, OobKey& playerKey);

// A random index below `count` from the engine's generator; 0 when there are
// fewer than two to draw from.
int32_t DrawIndex(size_t count);
