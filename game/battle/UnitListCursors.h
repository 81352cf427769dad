// The cursor kinds (`GameApp::SetCursorKind`) that the unit list shows over
// the battle: the plain pointer and the picks that wait for a unit.
#pragma once

#include <cstdint>

// The cursor that pointing at the battle shows.
inline constexpr int32_t kGameCursor = 2;
// Cursor kinds up to this one are plain pointers, not waiting picks.
inline constexpr int32_t kLastPlainCursor = 3;
inline constexpr int32_t kTargetCursor = 4;
inline constexpr int32_t kGuardCursor = 5;
inline constexpr int32_t kJoinCursor = 6;
