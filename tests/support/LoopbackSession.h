// The setup of a session on 127.0.0.1 for tests and benchmarks: a host binds
// there (port 0: any free one), a client dials the host's port there.
#pragma once

#include "game/net/MpNetSession.h"

#include <cstdint>
#include <string>

inline MpSessionSetup LoopbackSetup(bool host, const std::string& name, uint16_t port,
                                    const char* password) {
    MpSessionSetup setup;
    setup.host = host;
    setup.name = name;
    setup.serverAddress = "127.0.0.1";
    setup.port = port;
    setup.password = password;
    setup.bindAddress = "127.0.0.1";
    return setup;
}
