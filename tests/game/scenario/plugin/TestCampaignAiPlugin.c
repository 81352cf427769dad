/* A campaign AI plug-in for the tests only: it records every call and
 * answers battle questions from a script the test sets. */
#include "plugins/include/vux_ai.h"

enum { kMaxCalls = 64, kMaxScript = 16 };

typedef struct TestCampCall {
    int32_t event;
    VuxUnit* army;
    int32_t objective;
} TestCampCall;

static TestCampCall calls[kMaxCalls];
static int callCount = 0;
static int32_t script[kMaxScript];
static int scriptCount = 0;
static int scriptAt = 0;
static int32_t abiVersion = VUX_AI_ABI_VERSION;
static int initCount = 0;

VUX_AI_EXPORT int32_t VuxAbiVersion(void) {
    return abiVersion;
}

VUX_AI_EXPORT void VuxInit(VuxAiCallbackTable* table) {
    if (table)
        ++initCount;
}

VUX_AI_EXPORT int32_t VuxAIFunc(int32_t event, VuxUnit* army, int32_t objective) {
    if (callCount < kMaxCalls) {
        calls[callCount].event = event;
        calls[callCount].army = army;
        calls[callCount].objective = objective;
        ++callCount;
    }
    if (event != 2)
        return 0;
    return scriptAt < scriptCount ? script[scriptAt++] : 248;
}

/* Forgets the calls and sets the answers to event 2 (248 once they run out). */
VUX_AI_EXPORT void TestCampReset(const int32_t* answers, int count) {
    callCount = 0;
    scriptAt = 0;
    scriptCount = count < kMaxScript ? count : kMaxScript;
    for (int i = 0; i < scriptCount; ++i)
        script[i] = answers[i];
}

VUX_AI_EXPORT int TestCampCallCount(void) {
    return callCount;
}

VUX_AI_EXPORT int32_t TestCampEvent(int i) {
    return i >= 0 && i < callCount ? calls[i].event : -100;
}

VUX_AI_EXPORT VuxUnit* TestCampArmy(int i) {
    return i >= 0 && i < callCount ? calls[i].army : 0;
}

VUX_AI_EXPORT void TestCampSetAbi(int32_t version) {
    abiVersion = version;
}

VUX_AI_EXPORT int TestCampInitCount(void) {
    return initCount;
}
