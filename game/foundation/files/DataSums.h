// The check sums that peers and the log compare: over the rule files, over a
// map's files and over the files of a scenario folder.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The sum over the first 17 rule files, each from the earliest source.
void ChecksumLogisticsFiles(uint64_t& out);
// The sum over the named files in Maps\, each from the latest source.
void ChecksumMapFiles(const std::vector<std::string>& names, uint64_t& out);
// The sum over the text lines of the files that travel with a scenario folder.
void ChecksumScenarioFolder(const std::string& folder, uint64_t& out);
