// The cursor position in screen coordinates.
#pragma once

#include "platform/win32/WinTypes.h"

BOOL GetCursorPos(POINT* point);
