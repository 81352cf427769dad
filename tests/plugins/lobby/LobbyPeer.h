// A lobby service under test with the events it delivered, and the pump that
// drives every living one until an expected event arrives.
#pragma once
#include "LobbyService.h"

#include <string>
#include <vector>

struct LobbyPeer {
    LobbyPeer();
    ~LobbyPeer();
    LobbyPeer(const LobbyPeer&) = delete;
    LobbyPeer& operator=(const LobbyPeer&) = delete;

    std::vector<lobby::LobbyEvent> events;
    lobby::LobbyService service{[this](int event, int status, const char* text) {
        events.push_back({event, status, text});
    }};

    bool Has(int event, int status, const std::string& text) const;
};

// Pumps every peer (waiting on their connections) until `peer` has delivered
// that event, for at most ten seconds.
bool AwaitEvent(const LobbyPeer& peer, int event, int status, const std::string& text = "");

// Connects the peer to the server at `host`, makes the account `name` (its
// password the name and "-pw") and logs on; false at the first step that
// fails.
bool MakeAccountAndLogOn(LobbyPeer& peer, const std::string& host, const std::string& name);
