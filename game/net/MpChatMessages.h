// What a player sends outside the lockstep: chat lines to everybody or to
// the own side, and courier messages whose orders every peer keeps until a
// lockstep command ("multicourmsg") dispatches them in the same turn.
#pragma once

#include "game/net/MpNetSession.h"

#include <cstdint>
#include <string>

inline constexpr int32_t MpCourierIndexLimit = 100000;

// The key a courier record is stored under; -1 for an index outside
// 0..99999, whose key would collide with another player's.
int64_t MpCourierKey(uint32_t playerIndex, int32_t courierIndex);

// "<name> text" to every peer and the local list; false without a session
// or with an empty text.
bool MpSendChat(const std::string& text);
// "<TEAM-name> text" to the own side, during a battle only.
bool MpSendTeamChat(const std::string& text);

// Sends the record to every peer, keeps it and queues the lockstep command
// that dispatches it; false without a session or when the sender's courier
// indices are used up.
bool MpSendCourierMessage(const std::string& message, int32_t senderUnit, int32_t recipientUnit,
                          const std::string& orders, int32_t thirdUnit);
bool MpHasCourierMessage(int32_t courierIndex, int32_t playerIndex, const MpNetSession& session);
// Sends the stored message's orders by courier and forgets it.
void MpDispatchSessionCourier(int32_t courierIndex, int32_t playerIndex);
