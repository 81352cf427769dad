/*
 * Runs MapGamePortWith over a UPNPNAT client that lives for one call.
 */
#include "game/foundation/env/PortMapping.h"

#include "game/foundation/env/Upnpnat.h"

int MapGamePort(uint16_t port) {
    UPNPNAT client;
    return MapGamePortWith(client, port);
}
