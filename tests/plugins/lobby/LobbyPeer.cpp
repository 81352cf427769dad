/*
 * Lets a single-threaded test play several lobby users at once. Peers enter a shared set when
 * constructed and leave it when destroyed; AwaitEvent services the whole set, because the event
 * one peer waits for may depend on another peer's traffic. Delivered events pile up in each peer
 * until a test clears them.
 */
#include "LobbyPeer.h"
#include "vux_lobby.h"

#include <chrono>
#include <cstdio>
#include <poll.h>
#include <set>

namespace {

std::set<LobbyPeer*> living;

} // namespace

LobbyPeer::LobbyPeer() {
    living.insert(this);
}

LobbyPeer::~LobbyPeer() {
    living.erase(this);
}

// Matches all three values exactly and consumes nothing, so an old event also satisfies a later
// wait.
bool LobbyPeer::Has(int event, int status, const std::string& text) const {
    for (const lobby::LobbyEvent& e : events)
        if (e.event == event && e.status == status && e.text == text)
            return true;
    return false;
}

bool AwaitEvent(const LobbyPeer& peer, int event, int status, const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        std::vector<pollfd> sockets;
        for (LobbyPeer* p : living) {
            p->service.Process();
            if (p->service.Descriptor() >= 0)
                sockets.push_back({p->service.Descriptor(), POLLIN, 0});
        }
        // Checked before the deadline, so an event delivered by the last pass still counts.
        if (peer.Has(event, status, text))
            return true;
        if (std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "waited for %d/%d \"%s\"\n", event, status, text.c_str());
            for (const LobbyPeer* p : living) {
                std::fprintf(stderr, "%s delivered:", p == &peer ? "it" : "another");
                for (const lobby::LobbyEvent& e : p->events)
                    std::fprintf(stderr, " %d/%d \"%s\"", e.event, e.status, e.text.c_str());
                std::fprintf(stderr, "\n");
            }
            return false;
        }
        // The 100 ms cap keeps peers without a descriptor serviced and the deadline checked even
        // when no socket has data.
        poll(sockets.data(), sockets.size(), 100);
    }
}

// Each wait accepts status 0 only, so a refusal is not noticed early: it runs out the ten seconds
// and then returns false.
bool MakeAccountAndLogOn(LobbyPeer& peer, const std::string& host, const std::string& name) {
    peer.service.Connect(host);
    if (!AwaitEvent(peer, kLobbyConnected, 0))
        return false;
    peer.service.CreateAccount(name, name + "-pw", name + "-pw");
    if (!AwaitEvent(peer, kLobbyAccountMade, 0))
        return false;
    peer.service.Logon(name, name + "-pw", "VuxKT");
    return AwaitEvent(peer, kLobbyLoggedOn, 0);
}
