// The hub fields that input and sound read and that the hub object does not
// carry yet: the host's instance handle, the windowed and active switches and
// the active camera. The host writes them; they move into the hub object with
// its window and frame code, and then this record forwards to it.
#pragma once

#include "platform/win32/WinTypes.h"

#include <cstdint>

namespace Quorvane {

class QVCamera;

struct QVHostLink {
    HINSTANCE hInstance = nullptr;
    int32_t windowed = 0;
    int32_t appActive = 0;
    QVCamera* activeCamera = nullptr;
};

QVHostLink& HostLink();

} // namespace Quorvane
