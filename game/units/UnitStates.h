// The unit states (`CUnit::m_state`) that the battle's rules test by name.
#pragma once

#include <cstdint>

inline constexpr uint8_t kStateWalking = 0;
inline constexpr uint8_t kStateFiring = 4;
inline constexpr uint8_t kStateRunning = 5;
inline constexpr uint8_t kStateFallingBack = 9;
inline constexpr uint8_t kStateRetreating = 10;
inline constexpr uint8_t kStateRouted = 12;
