// Reference counting of the memory backend's objects. Two counts: the
// caller's (AddRef/Release, the count Direct3D reports) and the device's own
// holds on bound objects, so that a released texture that is still bound stays
// valid until it is unbound. Every object has a serial number for the call log.
#pragma once

#include "platform/d3d9/D3D9.h"

#include <cstdint>

namespace plat::memd3d {

class MemoryObject {
public:
    MemoryObject();
    MemoryObject(const MemoryObject&) = delete;
    MemoryObject& operator=(const MemoryObject&) = delete;

    uint32_t Id() const { return id_; }
    ULONG ExternalRefs() const { return external_; }
    void HoldInternal() { ++internal_; }
    void DropInternal();

protected:
    virtual ~MemoryObject() = default;
    ULONG AddExternal();
    ULONG ReleaseExternal();
    // Called when the caller's count leaves or returns to zero.
    virtual void OnExternalReleased() {}
    virtual void OnExternalRevived() {}

private:
    void DeleteIfUnused();

    uint32_t id_;
    ULONG external_ = 1;
    ULONG internal_ = 0;
};

// Joins the counting to one of the Direct3D interfaces.
template <class Interface> class ComObject : public Interface, public MemoryObject {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override {
        return QueryUnknownOnly(this, riid, object);
    }
    ULONG AddRef() override { return AddExternal(); }
    ULONG Release() override { return ReleaseExternal(); }
};

// The memory object behind an interface pointer, or null for null or for an
// object of another backend.
MemoryObject* AsMemoryObject(IUnknown* object);
// Serial number of a memory object, 0 for null or a foreign object.
uint32_t ObjectId(IUnknown* object);

} // namespace plat::memd3d
