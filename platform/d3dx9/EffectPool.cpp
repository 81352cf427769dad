/*
 * Keeps shared parameters in step without writing to every copy: each pool entry points at the one
 * variable that has the current value, and another variable copies that value when it is touched.
 * Join must come before the other calls, and Leave before the variable is destroyed or moved,
 * because the pool keeps its address.
 */
#include "platform/d3dx9/EffectPool.h"

#include "platform/d3dx9/Effect.h"

namespace plat::d3dx9 {

namespace {

bool SameShape(const EffectVariable& a, const EffectVariable& b) {
    return a.cls == b.cls && a.type == b.type && a.rows == b.rows && a.columns == b.columns &&
           a.elements == b.elements;
}

} // namespace

ULONG EffectPool::Release() {
    ULONG left = 0;
    if (refs_.Decrement(&left)) {
        delete this;
    }
    return left;
}

bool EffectPool::Join(EffectVariable& v) {
    const auto found = entries_.find(v.name);
    if (found == entries_.end()) {
        entries_[v.name] = {v, &v};
        return true;
    }
    if (!SameShape(found->second.value, v)) {
        return false;
    }
    Touch(v);
    return true;
}

void EffectPool::Leave(EffectVariable& v) {
    const auto found = entries_.find(v.name);
    if (found != entries_.end() && found->second.holder == &v) {
        // The entry's own copy goes out of date while it has a holder, so the value is saved
        // before the pointer is cleared. A variable that is not the holder has nothing newer to
        // save.
        found->second.value.data = v.data;
        found->second.holder = nullptr;
    }
}

void EffectPool::Touch(EffectVariable& v) {
    const auto found = entries_.find(v.name);
    if (found == entries_.end() || found->second.holder == &v) {
        return;
    }
    Entry& entry = found->second;
    v.data = entry.holder ? entry.holder->data : entry.value.data;
    entry.holder = &v;
}

} // namespace plat::d3dx9

HRESULT D3DXCreateEffectPool(ID3DXEffectPool** pool) {
    if (!pool) {
        return D3DERR_INVALIDCALL;
    }
    *pool = new plat::d3dx9::EffectPool();
    return D3D_OK;
}
