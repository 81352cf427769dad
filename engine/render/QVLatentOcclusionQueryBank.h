// A fixed set of occlusion queries: callers bracket draws with begin and end
// and read the visible-pixel counts some frames later without waiting for the
// device. The queries are released on device loss and made again on reset;
// while released nothing is issued.
#pragma once

#include "engine/core/QVEngineResource.h"
#include "platform/d3d9/D3D9.h"

#include <cstdint>

namespace Quorvane {

class QVLatentOcclusionQueryBank : public QVEngineResource {
public:
    static const long MAX_QUERIES;

    enum SlotState : uint8_t { kFree = 0, kBegun = 1, kEnded = 2 };

    QVLatentOcclusionQueryBank();
    ~QVLatentOcclusionQueryBank() override { Free(); }

    // 0 when the first free slot began its query, 1 when none is free.
    long BeginNextQuery();
    // 0 when the first begun slot ended its query, 1 when none is begun.
    long EndNextQuery();
    // Takes the ready results in slot order, each count overwriting the one
    // before; 0 when at least one was taken, 1 when none was.
    long GetLatestResults(long* pixels);
    unsigned GetNumActiveQueries() const;
    // Releases every query; the slot states stay.
    void Free();
    void OnLostDevice() override { Free(); }
    void OnResetDevice() override;

    static constexpr int32_t kQueries = 30;
    IDirect3DQuery9* queries[kQueries] = {};
    uint8_t states[kQueries] = {};
    int32_t start = 0;

private:
    void MakeQueries();
    bool Released() const { return queries[0] == nullptr; }
};

} // namespace Quorvane
