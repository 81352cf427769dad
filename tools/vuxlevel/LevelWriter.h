// The level information file "terrain.lvl" of a description, chunk by
// chunk in the form the engine's loader reads, with both check words 0.
#pragma once

#include "LevelDescription.h"

#include <cstdint>
#include <vector>

namespace vuxlevel {

std::vector<uint8_t> LevelInformation(const Description& level);

} // namespace vuxlevel
