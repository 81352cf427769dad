// The battle menu's sandbox choices over the demo master and map: an hour's
// battle from 8 o'clock, two objectives, balanced sides.
#pragma once

#include "game/app/shared/VariableStore.h"

#include <initializer_list>
#include <utility>

inline void SetDemoSandboxMenu(VariableStore& store,
                               std::initializer_list<std::pair<const char*, const char*>> more) {
    for (const auto& [name, value] : {std::pair{"$ranoobID", "OOB_SB_Demo"},
                                      {"$ranmapID", "demo"},
                                      {"#ranscore", "3000"},
                                      {"#ranobjnumber", "2"},
                                      {"#ranobjpoint", "500"},
                                      {"#rantime", "60"},
                                      {"#balance", "1"},
                                      {"#ranstart", "8"}})
        store.SetLocal(name, value);
    for (const auto& [name, value] : more)
        store.SetLocal(name, value);
}
