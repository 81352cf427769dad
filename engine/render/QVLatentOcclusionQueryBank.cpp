/*
 * Keeps a ring of occlusion queries whose slots go from free to begun to ended and back to free
 * once their result is read. Begin, end and result calls each scan from the same start slot, so
 * they meet the slots in the same order. The queries exist all together or not at all, and without
 * them these three calls return 1.
 */
#include "engine/render/QVLatentOcclusionQueryBank.h"

#include "engine/core/QVEngine.h"

namespace Quorvane {

const long QVLatentOcclusionQueryBank::MAX_QUERIES = kQueries;

QVLatentOcclusionQueryBank::QVLatentOcclusionQueryBank() {
    type = QV_RESOURCE_OCCLUSIONQUERYBANK;
    MakeQueries();
}

// All or nothing: a bank with some queries missing would issue into holes.
void QVLatentOcclusionQueryBank::MakeQueries() {
    for (IDirect3DQuery9*& query : queries) {
        if (!QV.device || FAILED(QV.device->CreateQuery(D3DQUERYTYPE_OCCLUSION, &query))) {
            query = nullptr;
            QV.LogMessage(QV_LOG_ERROR, "QVLatentOcclusionQueryBank: no occlusion queries");
            // Also releases the queries already made, which is why Released need only look at the
            // first.
            Free();
            return;
        }
    }
}

long QVLatentOcclusionQueryBank::BeginNextQuery() {
    if (Released()) {
        return 1;
    }
    for (int32_t n = 0; n < kQueries; ++n) {
        // The index wraps at the end of the array: start 28 and n 3 give slot 1.
        const int32_t i = (start + n) % kQueries;
        if (states[i] == kFree) {
            states[i] = kBegun;
            queries[i]->Issue(D3DISSUE_BEGIN);
            return 0;
        }
    }
    return 1;
}

long QVLatentOcclusionQueryBank::EndNextQuery() {
    if (Released()) {
        return 1;
    }
    for (int32_t n = 0; n < kQueries; ++n) {
        const int32_t i = (start + n) % kQueries;
        if (states[i] == kBegun) {
            states[i] = kEnded;
            queries[i]->Issue(D3DISSUE_END);
            return 0;
        }
    }
    return 1;
}

long QVLatentOcclusionQueryBank::GetLatestResults(long* pixels) {
    if (Released()) {
        return 1;
    }
    bool taken = false;
    for (int32_t n = 0; n < kQueries; ++n) {
        const int32_t i = (start + n) % kQueries;
        DWORD count = 0;
        // With no flush flag, GetData returns S_FALSE while the device is still counting, so
        // nothing waits. The scan stops at the first slot that is not ended or not ready, and
        // later slots keep their results for another call.
        if (states[i] != kEnded || queries[i]->GetData(&count, sizeof count, 0) != S_OK) {
            break;
        }
        if (pixels) {
            *pixels = static_cast<long>(count);
        }
        states[i] = kFree;
        taken = true;
    }
    return taken ? 0 : 1;
}

unsigned QVLatentOcclusionQueryBank::GetNumActiveQueries() const {
    unsigned active = 0;
    for (const uint8_t state : states) {
        // Begun and ended slots both count, until their result is taken.
        active += state != kFree ? 1u : 0u;
    }
    return active;
}

void QVLatentOcclusionQueryBank::Free() {
    for (IDirect3DQuery9*& query : queries) {
        if (query) {
            query->Release();
            query = nullptr;
        }
    }
    start = 0;
}

void QVLatentOcclusionQueryBank::OnResetDevice() {
    Free();
    MakeQueries();
    // The new queries have never been issued, so slots still marked begun or ended from before
    // would refer to results that no longer exist.
    for (uint8_t& state : states) {
        state = kFree;
    }
}

} // namespace Quorvane
