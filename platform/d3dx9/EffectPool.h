// The effect pool: one value per shared parameter name. Whichever effect's
// parameter was touched last (read, written or drawn with) holds the current
// value; the pool hands it on to the next one touched.
#pragma once

#include "platform/d3dx9/EffectParser.h"
#include "platform/win32/Com.h"

#include <map>
#include <string>

namespace plat::d3dx9 {

class EffectPool : public ID3DXEffectPool {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override {
        return QueryUnknownOnly(this, riid, object);
    }
    ULONG AddRef() override { return refs_.Increment(); }
    ULONG Release() override;

    // Adds a shared parameter; one of the name already held gives it its
    // value. False when that one has another type or size.
    bool Join(EffectVariable& v);
    // The parameter's effect is going; its value stays in the pool.
    void Leave(EffectVariable& v);
    // Brings the parameter up to the current value and makes it the holder.
    void Touch(EffectVariable& v);

private:
    struct Entry {
        EffectVariable value;             // type, size and the value last left
        EffectVariable* holder = nullptr; // the parameter holding the value
    };
    ~EffectPool() = default;

    std::map<std::string, Entry> entries_;
    plat::ComRefCount refs_;
};

} // namespace plat::d3dx9
