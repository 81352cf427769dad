#include "platform/d3d9/memory/MemoryObject.h"

#include "platform/d3d9/memory/MemoryBuffer.h"
#include "platform/win32/Log.h"

#include <atomic>
#include <typeinfo>

namespace plat::memd3d {

namespace {

std::atomic<uint32_t> nextId{1};

// The object as a memory object when its type is exactly Concrete: a
// comparison of type records, without the search of a cast across bases.
template <class Concrete> MemoryObject* IfExactly(IUnknown* object) {
    return typeid(*object) == typeid(Concrete) ? static_cast<Concrete*>(object) : nullptr;
}

} // namespace

MemoryObject::MemoryObject() : id_(nextId++) {}

ULONG MemoryObject::AddExternal() {
    if (external_++ == 0) {
        OnExternalRevived();
    }
    return external_;
}

ULONG MemoryObject::ReleaseExternal() {
    if (external_ == 0) {
        plat::Log("Direct3D: Release of an object that holds no reference");
        return 0;
    }
    const ULONG left = --external_;
    if (left == 0) {
        OnExternalReleased();
        DeleteIfUnused();
    }
    return left;
}

void MemoryObject::DropInternal() {
    if (internal_ == 0) {
        return;
    }
    --internal_;
    DeleteIfUnused();
}

void MemoryObject::DeleteIfUnused() {
    if (external_ == 0 && internal_ == 0) {
        delete this;
    }
}

// The buffers, bound for every draw, are tried first.
MemoryObject* AsMemoryObject(IUnknown* object) {
    if (!object) {
        return nullptr;
    }
    if (MemoryObject* buffer = IfExactly<MemoryVertexBuffer>(object)) {
        return buffer;
    }
    if (MemoryObject* buffer = IfExactly<MemoryIndexBuffer>(object)) {
        return buffer;
    }
    return dynamic_cast<MemoryObject*>(object);
}

uint32_t ObjectId(IUnknown* object) {
    const MemoryObject* memory = AsMemoryObject(object);
    return memory ? memory->Id() : 0;
}

} // namespace plat::memd3d
