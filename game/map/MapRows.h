// The rows of the map definition's sections and of the replacement roster.
// Each reader takes one row (titles, empty and comment rows already left
// out); a row it cannot use is logged and skipped.
#pragma once

#include <string>

void ReadBrushRow(std::string row);
void ReadObjectiveRow(std::string row);
// A fort, or a "FIRING LINE" of an existing fort.
void ReadFortRow(std::string row);
// Every copy of Logistics\replroster.csv replaces the whole roster.
void LoadReplacementRoster();
