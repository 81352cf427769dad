// The battle script of a sandbox battle: its time limit, the player's give-up
// and death, the grades of both sides and the rout checks.
#pragma once
#include "game/scenario/SandboxSetup.h"

#include <string>

struct GameApp;

// The whole battlescript.csv text, header first.
std::string SandboxBattleScript(const GameApp& app, const SandboxSetup& setup, bool campaignBattle);
