// The current user's protection key: read from its file, or made at random
// and stored there (owner read and write only) when the file does not exist.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace plat {

using ProtectionKey = std::array<uint8_t, 32>;

// Nothing when the file cannot be read or made, has the wrong size, or can be
// read by anyone but its owner, the current user.
std::optional<ProtectionKey> LoadProtectionKey(const std::string& path);
bool RandomBytes(uint8_t* bytes, size_t count);

} // namespace plat
