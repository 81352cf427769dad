// The OpenGL device's cursor: the picture given to SetCursorProperties
// becomes a window cursor, which is the current one while the device shows
// its cursor; hiding it puts back the cursor that was current before.
#pragma once

#include "platform/d3d9/D3D9.h"
#include "platform/win32/Cursor.h"

namespace plat::gld3d {

class GlCursor {
public:
    GlCursor() = default;
    ~GlCursor();
    GlCursor(const GlCursor&) = delete;
    GlCursor& operator=(const GlCursor&) = delete;

    // Takes the picture of an A8R8G8B8 surface with the hot spot inside it;
    // false, keeping the old picture, for any other surface.
    bool SetPicture(IDirect3DSurface9* image, UINT hotX, UINT hotY, bool shown);
    void Show(bool show);

private:
    HCURSOR cursor_ = nullptr;
    HCURSOR windowCursor_ = nullptr;
    bool current_ = false;
};

} // namespace plat::gld3d
