/*
 * Builds the shared message-text table on first use, with engine random numbers as its source.
 */
#include "game/app/shared/MessageTexts.h"

#include "engine/core/QVEngine.h"

MessageTextTable& GameMessageTexts() {
    static MessageTextTable table([] { return QV.math.GetRand(); });
    return table;
}
