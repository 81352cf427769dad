// Recording a finished battle's score in the table it belongs to: the best
// scores of a built-in scenario per difficulty, a row per scenario and
// commander for custom and add-on scenarios, a row per player of a
// multiplayer game.
#pragma once
#include <string>

struct GameApp;

// Records the battle; true when a score was stored (and its file written).
// Nothing is recorded under the debug switches "AlphaOmega" and "NoAI".
bool RecordHighScore(GameApp& app, float score);
// The custom table, or the add-on table with `addOn`.
bool RecordCustomHighScore(GameApp& app, float score, bool addOn);
// One row for every player of the multiplayer game whose commander is found.
bool RecordMultiHighScore();
// Whether an add-on package holds a scenario folder of that name, compared
// without regard to ASCII case.
bool IsAddOnScenario(const std::string& scenarioName);
