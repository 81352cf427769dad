/*
 * Walks a gateway's XML description down to the service that can map ports. FindWanService strips
 * the HTTP header, parses the rest, settles the base URL, then lets FindServiceList descend from
 * gateway to WAN device to connection device. The lookup helpers accept an empty node and return
 * an empty result, so lookups can be chained and only the final result tested. The first usable
 * service supplies the type and control URL.
 */
#include "game/foundation/env/UpnpDescription.h"

#include "game/foundation/xml/XmlReader.h"

#include <cstring>
#include <strings.h>
#include <vector>

namespace {

constexpr const char* kGatewayType = "urn:schemas-upnp-org:device:InternetGatewayDevice:1";
constexpr const char* kWanDeviceType = "urn:schemas-upnp-org:device:WANDevice:1";
constexpr const char* kConnectionType = "urn:schemas-upnp-org:device:WANConnectionDevice:1";
constexpr const char* kWanIp = "urn:schemas-upnp-org:service:WANIPConnection:1";
constexpr const char* kWanPpp = "urn:schemas-upnp-org:service:WANPPPConnection:1";

// Children of that name, compared without regard to letter case.
std::vector<XmlNodeRef> Children(const XmlNodeRef& node, const char* name) {
    std::vector<XmlNodeRef> found;
    for (int i = 0; node && i < node->ChildCount(); ++i) {
        XmlNodeRef child = node->ChildByIndex(i);
        if (child && child->Name() && strcasecmp(child->Name(), name) == 0)
            found.push_back(child);
    }
    return found;
}

XmlNodeRef Child(const XmlNodeRef& node, const char* name) {
    std::vector<XmlNodeRef> found = Children(node, name);
    return found.empty() ? XmlNodeRef() : found.front();
}

std::string TextOf(const XmlNodeRef& node) {
    return node && node->Text() ? node->Text() : "";
}

// The first "device" child of that type, else the last one; `current` when
// there is no "device" child.
XmlNodeRef ChooseDevice(const XmlNodeRef& list, const char* type, const XmlNodeRef& current) {
    const std::vector<XmlNodeRef> devices = Children(list, "device");
    for (const XmlNodeRef& device : devices)
        if (TextOf(Child(device, "deviceType")) == type)
            return device;
    return devices.empty() ? current : devices.back();
}

std::string DeviceListError(const char* type) {
    return std::string(" Fail to find deviceList of device \"") + type + " \"\n";
}

bool FindBaseUrl(const XmlNodeRef& root, const std::string& describeUrl, std::string& base) {
    base = TextOf(Child(root, "URLBase"));
    if (!base.empty())
        return true;
    const size_t slash = describeUrl.size() > 7 ? describeUrl.find('/', 7) : std::string::npos;
    if (slash == std::string::npos)
        return false;
    base = describeUrl.substr(0, slash);
    return true;
}

// The WAN connection device's service list, or the empty reference with `error` set.
XmlNodeRef FindServiceList(const XmlNodeRef& root, std::string& error) {
    if (Children(root, "device").empty()) {
        error = std::string("Fail to find device \"") + kGatewayType + " \"\n";
        return {};
    }
    // The test above ensures at least one "device" child, so the empty fallback is not returned
    // here.
    const XmlNodeRef gateway = ChooseDevice(root, kGatewayType, {});
    const XmlNodeRef gatewayList = Child(gateway, "deviceList");
    if (!gatewayList) {
        error = DeviceListError(kGatewayType);
        return {};
    }
    // If the list holds no "device", the gateway itself is kept. The next lookup then finds the
    // same list again, and the service list is sought in the gateway.
    const XmlNodeRef wan = ChooseDevice(gatewayList, kWanDeviceType, gateway);
    const XmlNodeRef wanList = Child(wan, "deviceList");
    if (!wanList) {
        error = DeviceListError(kWanDeviceType);
        return {};
    }
    const XmlNodeRef services = Child(ChooseDevice(wanList, kConnectionType, wan), "serviceList");
    if (!services)
        error = std::string(" Fail to find serviceList of device \"") + kWanDeviceType + " \"\n";
    return services;
}

} // namespace

// The base URL in `service` may be set even when the result is false; the type and control URL are
// written only on success.
bool FindWanService(const std::string& answer, const std::string& describeUrl, UpnpService& service,
                    std::string& error) {
    const size_t headerEnd = answer.find("\r\n\r\n");
    // The 4 skips the blank line that ends the HTTP header. An answer without one is parsed whole.
    const std::string body = headerEnd == std::string::npos ? answer : answer.substr(headerEnd + 4);
    const XmlNodeRef root = XmlParseString(body.c_str(), "root", nullptr);
    if (!root || !root->Name() || strcasecmp(root->Name(), "root") != 0) {
        error = "The device descripe XML file is not a valid XML file. Cann't find root "
                "element.\n";
        return false;
    }
    if (!FindBaseUrl(root, describeUrl, service.baseUrl)) {
        error = "Fail to get base_URL from XMLNode \"URLBase\" or describe_url.\n";
        return false;
    }
    const XmlNodeRef services = FindServiceList(root, error);
    if (!services)
        return false;
    for (const XmlNodeRef& entry : Children(services, "service")) {
        const std::string type = TextOf(Child(entry, "serviceType"));
        const std::string control = TextOf(Child(entry, "controlURL"));
        // Other services, and WAN services without a control URL, are passed over, so a later
        // entry can still match.
        if ((type != kWanIp && type != kWanPpp) || control.empty())
            continue;
        service.type = type;
        const bool absolute = control.find("http://") != std::string::npos ||
                              control.find("HTTP://") != std::string::npos;
        // A relative control URL is appended to the base as it stands, with no slash added between
        // them.
        service.controlUrl = absolute ? control : service.baseUrl + control;
        return true;
    }
    error = "can't find  \" SERVICE_WANIP \" or \" SERVICE_WANPPP \" service.\n";
    return false;
}
