#include "platform/win32/Cursor.h"

#include <SDL.h>

BOOL GetCursorPos(POINT* point) {
    if (!point)
        return FALSE;
    int x = 0;
    int y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    point->x = x;
    point->y = y;
    return TRUE;
}
