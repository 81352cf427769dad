// The text variables that are computed when read rather than stored.
#include "game/app/shared/VariableStore.h"

#include "game/app/shared/GameApp.h"
#include "game/app/shared/GuiServices.h"
#include "game/app/shared/LayoutRegistry.h"
#include "game/foundation/files/PathText.h"
#include "game/foundation/fixed/FixedConvert.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/foundation/text/GameTime.h"
#include "game/screens/ScreenManager.h"
#include "game/units/CUnit.h"
#include "game/units/UnitList.h"
#include "game/units/UnitServices.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <cstdio>
#include <functional>
#include <unordered_map>

namespace {

using Computed = std::function<std::string(VariableStore&, const std::string&)>;

// With no unit selected, the variable's own name comes back, so the reader sees the name as it was
// asked for.
std::string PlayerName(VariableStore&, const std::string& name) {
    const CUnit* unit = TheUnitList.GetSelectedUnit();
    return unit ? unit->Name() : name;
}

std::string PlayerGrade(VariableStore&, const std::string& name) {
    const CUnit* unit = TheUnitList.GetSelectedUnit();
    if (!unit)
        return name;
    // In a session the points are scaled by 200 minus the player's percentage: 80 percent gives a
    // factor of 120, 130 percent gives 70. Outside one the factor of 100 leaves them unchanged.
    const int32_t factor =
        ActiveGuiServices().InMultiplayerSession() ? 200 - MpGetPlayerPercent(unit->m_key) : 100;
    FixedPos grade = FixedPos::FromInt(factor);
    FixedMulFloatInPlace(grade, unit->m_points);
    // Dividing by 100 undoes the percent factor: 50 points at factor 120 are held as 6000 and come
    // out as 60. The text is padded to five places, so it can begin with blanks.
    const double points = static_cast<double>(grade.raw / 100) / static_cast<double>(FixedPos::One);
    char text[64];
    std::snprintf(text, sizeof text, "%5.0f", points);
    return text;
}

// The first IPv4 address of an interface that is up and not the loopback.
std::string LocalAddress(VariableStore&, const std::string&) {
    // The loopback address is the answer when the interfaces cannot be listed or none qualifies.
    std::string address = "127.0.0.1";
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return address;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        // An interface without an address has a null ifa_addr, so this test must come before the
        // family is read.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        const auto* ip = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        // The top byte in host order is compared, which skips the whole 127.x.x.x range.
        if (ntohl(ip->sin_addr.s_addr) >> 24 == 127)
            continue;
        char text[INET_ADDRSTRLEN] = {};
        if (inet_ntop(AF_INET, &ip->sin_addr, text, sizeof text)) {
            address = text;
            break;
        }
    }
    // The list belongs to the caller of getifaddrs; the break above also ends here, so it is
    // released on both ways out of the loop.
    freeifaddrs(list);
    return address;
}

// Two blanks follow each pending name, the last one included; with nothing pending the text is
// empty.
std::string MessageMeat(VariableStore& store, const std::string&) {
    std::string text;
    for (const std::string& pending : store.PendingNames())
        text += pending + "  ";
    return text;
}

std::string MessageTime(VariableStore&, const std::string&) {
    return FormatGameTime(CurrentGameTime, true);
}

// The unit the open screen, or else the top layout window, shows.
std::string MessageSender(VariableStore&, const std::string& name) {
    const ScrScreen* screen = TheScreens.Current();
    // The id is -1 when there is neither an open screen nor a layout registry.
    const int32_t id = screen               ? screen->subjectUnit
                       : App.layoutRegistry ? App.layoutRegistry->UpdateTopLayoutUnit()
                                            : -1;
    const CUnit* unit = TheUnitList.GetUnit(id);
    return unit ? unit->Name() : name;
}

// The keys must be written in upper case, because GetTextOrComputed upper-cases a name before
// looking it up here.
const std::unordered_map<std::string, Computed>& ComputedNames() {
    static const std::unordered_map<std::string, Computed> names = {
        {"$PLAYERNAME", PlayerName}, {"$PLAYERGRADE", PlayerGrade}, {"$MYLOCALIP", LocalAddress},
        {"$MSGMEAT", MessageMeat},   {"$MSGTIME", MessageTime},     {"$MSGSENDER", MessageSender},
    };
    return names;
}

} // namespace

// Computed names win over stored variables of the same name. The function gets the name in the
// caller's spelling, which is what the fallbacks return.
std::string VariableStore::GetTextOrComputed(const std::string& name) {
    const auto found = ComputedNames().find(UpperText(name));
    if (found != ComputedNames().end())
        return found->second(*this, name);
    std::string text;
    return GetText(name, text);
}
