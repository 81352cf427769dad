#include "game/net/MpSession.h"

MultiplayerSession* MpSession = nullptr;
