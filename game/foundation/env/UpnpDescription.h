// Reading a UPnP gateway's device description: the WAN IP or WAN PPP
// connection service of its WAN connection device and that service's absolute
// control URL.
#pragma once
#include <string>

struct UpnpService {
    std::string type;
    std::string baseUrl;
    std::string controlUrl;
};

// `answer` is the whole HTTP answer to the description request, `describeUrl`
// the URL it came from. On failure `error` gets the reason, ending in '\n'.
bool FindWanService(const std::string& answer, const std::string& describeUrl, UpnpService& service,
                    std::string& error);
