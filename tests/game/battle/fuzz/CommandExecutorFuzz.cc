// Command records made from arbitrary bytes, run through the battle command
// executor of a small battle (a side, a division with two brigades of
// regiments, a wagon and a courier, and an enemy regiment), in single play
// and as two peers of a multiplayer game whose lockstep hands the queued
// orders back: whatever the records ask, nothing crashes or hangs and no
// unit but the current one is selected.
#include "game/app/shared/GameApp.h"
#include "game/app/shared/MpCourierMessages.h"
#include "game/app/shared/MpQueueCommand.h"
#include "game/app/shared/MpSession.h"
#include "game/app/shared/Options.h"
#include "game/battle/BrigadeServices.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/units/CSoldAmmo.h"
#include "game/units/CUnitBrig.h"
#include "game/units/Couriers.h"
#include "game/units/HqClasses.h"
#include "game/units/UnitList.h"
#include "game/units/UnitServices.h"
#include "tests/game/battle/fuzz/FuzzRoster.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

using fuzzroster::Add;
using fuzzroster::Link;
using fuzzroster::Quiet;

// Bytes of input per command record.
constexpr size_t kRecordBytes = 24;
constexpr int32_t kCodeSpan = 300;

void Build() {
    TheUnitList.Clear();
    auto* side = Add<CUnitSide>("1,0,0,0,0,0", 1600, 0);
    auto* division = Add<CUnitDiv>("1,1,1,1,0,0", 1600, 400);
    auto* brigade = Add<CUnitBrig>("1,1,1,1,1,0", 1600, 1600);
    auto* second = Add<CUnitBrig>("1,1,1,1,2,0", 4800, 1600);
    division->m_superior = side;
    Link(*division, {brigade, second});
    Link(*brigade, {Add<Quiet<CUnit>>("1,1,1,1,1,1", 1300, 1900),
                    Add<Quiet<CUnit>>("1,1,1,1,1,2", 1600, 1900),
                    Add<Quiet<CSoldAmmo>>("1,1,1,1,1,8", 1600, 900),
                    Add<Quiet<CSoldCour>>("1,1,1,1,1,9", 1600, 1400)});
    Link(*second, {Add<Quiet<CUnit>>("1,1,1,1,2,1", 4500, 1900)});
    Add<Quiet<CUnit>>("2,1,1,1,1,1", 1600, 6000);
}

int32_t Read32(const uint8_t* at) {
    int32_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// The sender key a record carries: none, the host's, the peer's, or any.
void StampSender(GameCommand& command, uint8_t choice, const uint8_t* any) {
    const int32_t ids[] = {-1, 0, 1};
    const CUnit* unit = TheUnitList.GetUnit(ids[choice % 3]);
    if (choice % 4 == 3)
        std::memcpy(command.senderKey, any, sizeof command.senderKey);
    else if (unit)
        std::memcpy(command.senderKey, unit->m_key.levels, sizeof command.senderKey);
}

// One record from 24 bytes: code, unit, argument, flags, amount, sender and
// a text, which may fill its whole field.
GameCommand Record(const uint8_t* at) {
    GameCommand command = FreshGameCommand();
    command.code = static_cast<int32_t>(at[0] | (at[1] << 8)) % kCodeSpan - 10;
    const int32_t roster = static_cast<int32_t>(TheUnitList.roster.size());
    command.unitId = at[2] % 16 == 0 ? Read32(at + 3) : at[2] % (roster + 2) - 1;
    command.arg = at[7] % 8 == 0 ? Read32(at + 3) : at[7] % 6 - 1;
    command.flags = at[8];
    command.amount = FixedPos::FromRaw(static_cast<int64_t>(Read32(at + 9)) << 20);
    StampSender(command, at[13], at + 14);
    const char* texts[] = {"2", "-7", "99999999999", "donequad", "donevp", "help", "advance"};
    if (at[20] % 3 == 0) {
        std::memset(command.text, at[21], sizeof command.text);
    } else {
        const char* text = texts[at[20] % 7];
        std::memcpy(command.text, text, std::strlen(text));
    }
    return command;
}

void InstallServices() {
    BrigadeServices.addTimedCommand = [](int32_t, const GameCommand&) {};
    BrigadeServices.courierOnWay = [](CUnit&, CUnitBrig&, CUnit&) { return false; };
    BrigadeServices.sendCourierText = [](CUnit&, CUnitBrig&, CUnit&, const std::string&) {};
    BrigadeServices.sendCourierData = [](CUnit&, CUnitBrig&, CUnit&, int, const GameCommand*) {};
    BrigadeServices.sendCourierOrders = [](CUnitBrig&, CUnit&, const std::string&, int32_t, CUnit&,
                                           const std::vector<GameCommand>&) {};
    BrigadeServices.startPickCommand = [](const GameCommand&) {};
}

// No unit but the current one carries the selected flag.
void CheckSelection() {
    for (const CUnit* unit : TheUnitList.roster)
        if (unit->m_selected && unit->m_id != TheUnitList.currentUnitId)
            std::abort();
}

std::vector<GameCommand> Lockstep;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool logOpen = (OpenGameLog("/dev/null"), true);
    (void)logOpen;
    if (size < 2)
        return 0;
    App = GameApp{};
    UnitsPerYard = FixedPos::FromInt(16);
    CurrentGameTime = 0;
    ResetUnitServices();
    InstallServices();
    Build();
    FindOption("difficulty")->value = data[0] % 8;
    FindOption("courierlvl")->value = data[1] % 7 - 1;
    DebugAlphaOmega = data[0] & 0x80;
    const CUnit* player = TheUnitList.GetUnit(1 + data[1] % 3);
    App.playerKey = player->m_key;
    TheUnitList.currentUnitId = player->m_id;
    TheUnitList.GetUnit(player->m_id)->m_selected = true;
    MultiplayerPlayer local{(data[1] & 0x40) != 0};
    MultiplayerSession session;
    session.localPlayer = &local;
    session.players = {{"host", 100, TheUnitList.GetUnit(0)->m_key},
                       {"peer", 100, TheUnitList.GetUnit(1)->m_key}};
    const bool twoPeers = (data[1] & 0x80) != 0;
    MpSession = twoPeers ? &session : nullptr;
    Lockstep.clear();
    InstallMpCommandSink([](MultiplayerSession&, const GameCommand& c) { Lockstep.push_back(c); });
    InstallMpCourierDispatch([](int32_t, int32_t) {});
    for (size_t at = 2; at + kRecordBytes <= size; at += kRecordBytes) {
        GameCommand record = Record(data + at);
        // Records of odd bytes come in as the player's, through the battle
        // view's command handler with its ownership check.
        if (data[at + 22] & 1)
            TheUnitList.HandleUserCommand(record, true);
        else
            TheUnitList.ExecuteCommand(record);
        std::vector<GameCommand> turn;
        turn.swap(Lockstep);
        for (GameCommand& queued : turn) {
            const OobKey& sender = session.players[local.host ? 0 : 1].key;
            std::memcpy(queued.senderKey, sender.levels, sizeof queued.senderKey);
            TheUnitList.ExecuteCommand(queued);
        }
        CheckSelection();
        App.commandQueue.RunCommandQueue(false, false, 0);
        CurrentGameTime += 360;
    }
    MpSession = nullptr;
    DebugAlphaOmega = 0;
    InstallMpCommandSink({});
    InstallMpCourierDispatch({});
    ResetBrigadeServices();
    TheUnitList.Clear();
    return 0;
}
