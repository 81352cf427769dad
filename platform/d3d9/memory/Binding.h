// A device slot that holds a bound object (texture, stream, shader...) by the
// device's own count, so the object outlives the caller's last Release while
// it stays bound.
#pragma once

#include "platform/d3d9/memory/MemoryObject.h"

namespace plat::memd3d {

template <class Interface> class Binding {
public:
    Binding() = default;
    Binding(const Binding&) = delete;
    Binding& operator=(const Binding&) = delete;
    ~Binding() { Set(nullptr); }

    // Binds the object (null unbinds). False, leaving the slot, for an object
    // that does not belong to the memory backend.
    bool Set(Interface* object) {
        MemoryObject* memory = object ? AsMemoryObject(object) : nullptr;
        if (object && !memory) {
            return false;
        }
        if (memory) {
            memory->HoldInternal();
        }
        if (held_) {
            held_->DropInternal();
        }
        object_ = object;
        held_ = memory;
        return true;
    }
    Interface* Get() const { return object_; }
    // The bound object's serial number, 0 when none is bound.
    uint32_t Id() const { return held_ ? held_->Id() : 0; }
    // The bound object with a reference for the caller, as the Get calls of
    // Direct3D hand it out.
    Interface* Share() const {
        if (object_) {
            object_->AddRef();
        }
        return object_;
    }
    // Hands the bound object out through `out` as a Get call does; refused
    // without a place to put it.
    HRESULT ShareTo(Interface** out) const {
        if (!out) {
            return D3DERR_INVALIDCALL;
        }
        *out = Share();
        return D3D_OK;
    }

private:
    Interface* object_ = nullptr;
    MemoryObject* held_ = nullptr;
};

} // namespace plat::memd3d
