// The texts of the high-score lists and score variables that the screens
// show: items are columns separated by a backslash.
#pragma once
#include "game/scenario/BuiltinScenarios.h"

#include <array>
#include <string>
#include <vector>

class VariableStore;

// Target scores of the built-in scenarios, in table order.
extern const std::array<float, kBuiltinScenarioCount> kBuiltinTargetScores;

// "&listhighscore": per built-in scenario its best score, its best per
// difficulty and a line on the target.
void FillHighScoreList(std::vector<std::string>& items);
// "&listcusthighscore", or "&listaohighscore" with `addOn`; sorted.
void FillCustomHighScoreList(std::vector<std::string>& items, bool addOn);
// "&listmultihighscore"; sorted.
void FillMultiHighScoreList(std::vector<std::string>& items);
// "$high00score" ... "$high20score": the best score of each built-in
// scenario, one blank for none.
void SetHighScoreVars(VariableStore& variables);
