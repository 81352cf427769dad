// The battle's message-text table: the scenario's texts and the texts made
// while the battle runs, whose generated keys commands and couriers carry.
#pragma once

#include "game/foundation/text/MessageTextTable.h"

MessageTextTable& GameMessageTexts();
