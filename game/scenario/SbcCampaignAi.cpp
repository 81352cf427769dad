// The campaign AI plug-in: found by plain name in the program's module
// folder, checked for the interface version, handed the callback table and
// asked about the campaign's events.
#include "game/battle/SbcCampaign.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/text/FormatString.h"
#include "game/scenario/CampaignFlows.h"
#include "game/units/AiCallbackTable.h"
#include "game/units/AiModules.h"
#include "game/units/UnitList.h"
#include "platform/win32/Module.h"

#include <type_traits>
#include <utility>

// BindCampaignAI casts a bare export address to this type, which the compiler cannot check against
// the library. The assertion fixes at least the signature that SendAi calls with.
static_assert(std::is_same_v<VuxCampAiFunc, int32_t (*)(int32_t, VuxUnit*, int32_t)>,
              "the campaign AI entry takes event, army and objective kind");

namespace {

constexpr const char* kLibrary = "VuxCampAI.dll";
constexpr const char* kEntry = "VuxAIFunc";
constexpr int32_t kFight = 248;

} // namespace

void LoadCampaignAI(SbcCampaign& campaign) {
    BindCampaignAI(campaign, kLibrary);
}

// A failed step is logged and the following ones still run. Without a library both exports are
// taken as null, and aiEntry then stays null, which SendAi handles.
void BindCampaignAI(SbcCampaign& campaign, const std::string& libraryName) {
    std::string library = libraryName;
    StrToUpper(library);
    // Points into `library`, so that string must stay unchanged until the last log line below.
    const char* name = library.c_str();
    const std::string path = FindAiModule(library);
    if (path.empty())
        Log("Could not find ai dll for %s", name);
    campaign.aiLibrary = LoadAiModule(path);
    if (!campaign.aiLibrary)
        Log("Could not load ai dll for %s", name);
    const auto init =
        campaign.aiLibrary
            ? reinterpret_cast<VuxInitFunc>(GetProcAddress(campaign.aiLibrary, "VuxInit"))
            : nullptr;
    // VuxInit gets the callback table before the entry is bound, so the library has it before
    // SendAi can call in. A missing VuxInit does not stop the entry from being bound.
    if (init) {
        VuxAiCallbackTable table;
        BuildAiCallbackTable(table);
        init(&table);
    } else {
        Log("Could not find VuxInit for %s", name);
    }
    campaign.aiEntry =
        campaign.aiLibrary
            ? reinterpret_cast<VuxCampAiFunc>(GetProcAddress(campaign.aiLibrary, kEntry))
            : nullptr;
    if (!campaign.aiEntry)
        Log("Could not find VuxAIFunc %s for %s", kEntry, name);
}

// Without a bound entry, event 2 is answered with kFight and other events with 0. The note about
// it is logged once per program run, since the flag is static and shared by all campaigns.
int32_t SbcCampaign::SendAi(int32_t event, int32_t unitIndex) {
    if (!aiEntry) {
        static bool noted = false;
        if (!std::exchange(noted, true))
            Log("Campaign: no campaign AI is bound; the other side answers every battle");
        return event == 2 ? kFight : 0;
    }
    auto* army = reinterpret_cast<VuxUnit*>(TheUnitList.GetUnit(unitIndex));
    return aiEntry(event, army, objectiveKind);
}
