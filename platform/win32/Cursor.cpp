#include "platform/win32/Cursor.h"

#include <SDL.h>

BOOL GetCursorPos(POINT* point) {
    // Without video there is no pointer to ask about.
    if (!point || !SDL_WasInit(SDL_INIT_VIDEO))
        return FALSE;
    int x = 0;
    int y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    point->x = x;
    point->y = y;
    return TRUE;
}
