// The window messages that SDL's events stand for.
#pragma once

#include "platform/win32/WinUser.h"

#include <deque>

union SDL_Event;

namespace plat {

// Appends to `queue` the messages of one event, addressed to the platform
// window the event names, or to the default event window when it names none;
// nothing for an event no platform window takes.
void MessagesFromEvent(const SDL_Event& event, std::deque<MSG>& queue);

} // namespace plat
