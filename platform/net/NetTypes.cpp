/*
 * Writes an IPv4 address as dotted text, taking its bytes in memory order because they are stored
 * in network order.
 */
#include "platform/net/NetTypes.h"

#include <cstdio>

std::string SystemAddress::ToString(bool withPort) const {
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&binaryAddress);
    char text[32];
    if (withPort)
        std::snprintf(text, sizeof text, "%u.%u.%u.%u:%u", b[0], b[1], b[2], b[3], port);
    else
        std::snprintf(text, sizeof text, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
    return text;
}
