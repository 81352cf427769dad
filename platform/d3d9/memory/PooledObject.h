// Memory objects that live in a Direct3D pool. The device core counts the
// default-pool objects the caller still holds: a reset fails while any remain,
// as on the real platform.
#pragma once

#include "platform/d3d9/memory/MemoryObject.h"

#include <memory>

namespace plat::memd3d {

struct DeviceCore {
    UINT liveDefaultObjects = 0;
};

template <class Interface> class PooledObject : public ComObject<Interface> {
public:
    PooledObject(std::shared_ptr<DeviceCore> core, D3DPOOL pool)
        : core_(std::move(core)), pool_(pool) {
        Count(+1);
    }
    D3DPOOL Pool() const { return pool_; }

protected:
    void OnExternalReleased() override { Count(-1); }
    void OnExternalRevived() override { Count(+1); }

private:
    void Count(int step) {
        if (pool_ != D3DPOOL_DEFAULT || !core_) {
            return;
        }
        if (step > 0) {
            ++core_->liveDefaultObjects;
        } else {
            --core_->liveDefaultObjects;
        }
    }

    std::shared_ptr<DeviceCore> core_;
    D3DPOOL pool_;
};

} // namespace plat::memd3d
