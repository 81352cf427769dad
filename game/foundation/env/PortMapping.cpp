#include "game/foundation/env/PortMapping.h"

int MapGamePort(uint16_t port) {
    Log("Port %u not mapped: the UPnP client is not available", unsigned{port});
    return kPortNetworkDown;
}
