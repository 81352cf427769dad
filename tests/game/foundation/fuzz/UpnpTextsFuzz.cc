// Feeds arbitrary text to the UPnP client's readers: the search answer, the
// URL splitter and the device description.
#include "game/foundation/env/UpnpDescription.h"
#include "game/foundation/env/Upnpnat.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string url;
    if (ParseSearchAnswer(text.c_str(), url) && url.rfind("http://", 0) != 0)
        __builtin_trap();
    std::string host, path;
    uint16_t port = 0;
    if (SplitHttpUrl(text, host, port, path) && (port == 0 || path.empty() || path[0] != '/'))
        __builtin_trap();
    UpnpService service;
    std::string error;
    if (FindWanService(text, "http://10.0.0.1:5000/rootDesc.xml", service, error)
            ? service.controlUrl.empty()
            : error.empty() || error.back() != '\n')
        __builtin_trap();
    return 0;
}
