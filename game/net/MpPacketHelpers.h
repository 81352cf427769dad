// What the handlers of received messages share: reading past the id byte,
// finding the sending player, dropping a bad message with one log line.
#pragma once

#include "game/net/MpNetSession.h"

#include <cstddef>
#include <string>

namespace mp {

inline constexpr size_t MaxNameLength = 64;

// Logs once per name that a part of multiplayer is missing.
void NotAvailable(const char* what);
void Dropped(const NetPacket& packet, const char* why);
bool HasControlCharacters(const std::string& text);
// A reader over the packet past its id byte.
BitStream Body(const NetPacket& packet);
// The index of the entry bound to the packet's connection; -1 none.
int32_t SenderIndex(const MpNetSession& session, const NetPacket& packet);
// A player name: not empty, at most 64 characters, no control characters.
bool AcceptableName(const std::string& name);

// The transport's own messages (ids below 110); true once a join request was sent.
bool SystemMessage(MpNetSession& session, const NetPacket& packet);
void OnJoinRequest(MpNetSession& session, const NetPacket& packet);
void OnServerInit(MpNetSession& session, const NetPacket& packet);

} // namespace mp
