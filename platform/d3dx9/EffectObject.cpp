/*
 * Answers the lookup, description, technique and drawing calls of an ID3DXEffect by turning
 * handles and names into entries of parameters_ and passes_. A handle is the address of such an
 * entry, so the vectors behind them must keep their elements in place while the object lives.
 * Build has to run before anything that uses device_, and JoinPool ties the shared parameters to
 * an EffectPool. Begin, BeginPass and CommitChanges refresh the shared parameters first and then
 * leave the work to passes_.
 */
#include "platform/d3dx9/EffectObject.h"

namespace plat::d3dx9 {

namespace {

// The list comes in by reference because the handle is the element's own address; one taken from a
// copy would dangle. An index equal to the size is already out of range and gives null.
template <class T> D3DXHANDLE NthHandle(const std::vector<T>& list, UINT index) {
    return index < list.size() ? HandleOf(list[index]) : nullptr;
}

// Compares case-sensitively and returns the first match; a null name gives null, just as a failed
// search does.
template <class T> D3DXHANDLE NamedHandle(const std::vector<T>& list, const char* name) {
    if (!name) {
        return nullptr;
    }
    for (const T& item : list) {
        if (item.name == name) {
            return HandleOf(item);
        }
    }
    return nullptr;
}

} // namespace

EffectObject::EffectObject(EffectDescription description)
    : source_(std::move(description.shaderText)), functions_(std::move(description.functions)),
      parameters_(std::move(description.parameters)),
      passes_(std::move(description.techniques), parameters_) {
    // The first technique is current until SetTechnique picks another. With no techniques current_
    // stays null and Begin returns D3DERR_INVALIDCALL.
    current_ = passes_.Techniques().empty() ? nullptr : &passes_.Techniques().front();
}

// Shared parameters leave the pool while they still exist, as parameters_ is destroyed after this
// body, and before the reference that keeps the pool usable is given up. The null checks cover an
// object that was never built, joined no pool, or dropped its buffer in OnLostDevice.
EffectObject::~EffectObject() {
    if (pool_) {
        for (EffectVariable& v : parameters_.All()) {
            if (v.shared) {
                pool_->Leave(v);
            }
        }
        pool_->Release();
    }
    if (defaultPoolHold_) {
        defaultPoolHold_->Release();
    }
    if (device_) {
        device_->Release();
    }
}

// Needs a non-null device and is to be called once, since it overwrites device_. The member is set
// before HoldDefaultPool, which creates its buffer through it. If the shaders fail, both
// references stay held until the destructor drops them.
bool EffectObject::Build(IDirect3DDevice9* device, std::string& errors) {
    device_ = device;
    device_->AddRef();
    HoldDefaultPool();
    return passes_.Build(device, source_, errors);
}

// Stops at the first parameter the pool refuses. pool_ stays set in that case, so parameters that
// joined before the refusal leave the pool in the destructor.
bool EffectObject::JoinPool(EffectPool* pool, std::string& errors) {
    pool_ = pool;
    pool_->AddRef();
    for (EffectVariable& v : parameters_.All()) {
        if (v.shared && !pool_->Join(v)) {
            errors = "error: shared parameter '" + v.name + "' differs from the pool's";
            return false;
        }
    }
    return true;
}

void EffectObject::TouchShared() {
    if (!pool_) {
        return;
    }
    for (EffectVariable& v : parameters_.All()) {
        if (v.shared) {
            pool_->Touch(v);
        }
    }
}

// Does nothing while a buffer is held, so a reset without a preceding OnLostDevice does not leak
// the old one. The buffer is tiny because only its presence in the default pool matters.
void EffectObject::HoldDefaultPool() {
    if (!defaultPoolHold_) {
        device_->CreateVertexBuffer(4, D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &defaultPoolHold_,
                                    nullptr);
    }
}

ULONG EffectObject::Release() {
    // The count goes into a local because refs_ is gone once the object has deleted itself.
    ULONG left = 0;
    if (refs_.Decrement(&left)) {
        delete this;
    }
    return left;
}

// Handles are matched against every object first; only an unknown pointer
// is taken for a name.
EffectVariable* EffectObject::Variable(D3DXHANDLE handle) {
    if (!handle) {
        return nullptr;
    }
    // Find only compares addresses and never reads through the handle, so it can be tried on a
    // pointer that is really a name.
    EffectVariable* v = parameters_.Find(handle);
    if (!v) {
        if (EffectVariable* annotation = passes_.FindAnnotation(handle)) {
            return annotation;
        }
        // A technique or pass handle is no parameter, and it must be turned away here: ByName
        // below would read the object's bytes as text.
        if (passes_.FindTechnique(handle) || passes_.FindPass(handle)) {
            return nullptr;
        }
        v = parameters_.ByName(handle);
    }
    // Reached by handle and by name alike, so a shared parameter is touched on every lookup
    // through here, before a caller reads or writes it. Annotations have returned earlier and skip
    // this.
    if (v && v->shared && pool_) {
        pool_->Touch(*v);
    }
    return v;
}

EffectVariable* EffectObject::Numeric(D3DXHANDLE handle) {
    EffectVariable* v = Variable(handle);
    return v && v->IsNumeric() ? v : nullptr;
}

const EffectTechniqueInfo* EffectObject::Technique(D3DXHANDLE handle) {
    if (!handle) {
        return nullptr;
    }
    if (const EffectTechniqueInfo* t = passes_.FindTechnique(handle)) {
        return t;
    }
    // Handles of other objects are ruled out before the pointer is read as a technique name,
    // mirroring the order in Variable.
    if (parameters_.Find(handle) || passes_.FindPass(handle) || passes_.FindAnnotation(handle)) {
        return nullptr;
    }
    return passes_.TechniqueByName(handle);
}

// Variable is asked first and accepts names, so a string that names both a parameter and a
// technique yields the parameter's annotations.
const std::vector<EffectVariable>* EffectObject::AnnotationsOf(D3DXHANDLE object) {
    if (EffectVariable* v = Variable(object)) {
        return &v->annotations;
    }
    if (const EffectPassInfo* p = passes_.FindPass(object)) {
        return &p->annotations;
    }
    if (const EffectTechniqueInfo* t = Technique(object)) {
        return &t->annotations;
    }
    return nullptr;
}

HRESULT EffectObject::GetDesc(D3DXEFFECT_DESC* desc) {
    if (!desc) {
        return D3DERR_INVALIDCALL;
    }
    *desc = {"vuxkt effect reader", static_cast<UINT>(parameters_.All().size()),
             static_cast<UINT>(passes_.Techniques().size()), static_cast<UINT>(functions_.size())};
    return D3D_OK;
}

// The name and semantic pointers lead into the variable itself and are not copies. For an array of
// structures, members holds the elements, so the field count comes from element 0: three elements
// of two fields report 2, not 3. The byte size follows FlatValues: a lone float3 gives 12, but a
// structure of a float3 and a float gives 32, as each field fills a register of four floats.
HRESULT EffectObject::GetParameterDesc(D3DXHANDLE parameter, D3DXPARAMETER_DESC* desc) {
    const EffectVariable* v = Variable(parameter);
    if (!v || !desc) {
        return D3DERR_INVALIDCALL;
    }
    *desc = {v->name.c_str(),
             v->semantic.empty() ? nullptr : v->semantic.c_str(),
             v->cls,
             v->type,
             v->rows,
             v->columns,
             v->elements,
             static_cast<UINT>(v->annotations.size()),
             static_cast<UINT>(v->elements && !v->members.empty() ? v->members[0].members.size()
                                                                  : v->members.size()),
             0,
             static_cast<UINT>(FlatValues(*v).size() * 4)};
    return D3D_OK;
}

HRESULT EffectObject::GetTechniqueDesc(D3DXHANDLE technique, D3DXTECHNIQUE_DESC* desc) {
    const EffectTechniqueInfo* t = Technique(technique);
    if (!t || !desc) {
        return D3DERR_INVALIDCALL;
    }
    *desc = {t->name.c_str(), static_cast<UINT>(t->passes.size()),
             static_cast<UINT>(t->annotations.size())};
    return D3D_OK;
}

HRESULT EffectObject::GetPassDesc(D3DXHANDLE pass, D3DXPASS_DESC* desc) {
    const EffectPassInfo* p = passes_.FindPass(pass);
    if (!p || !desc) {
        return D3DERR_INVALIDCALL;
    }
    *desc = {p->name.c_str(), static_cast<UINT>(p->annotations.size()), nullptr, nullptr};
    return D3D_OK;
}

// Under a parent: a structure's fields, an array of structures' elements.
D3DXHANDLE EffectObject::GetParameter(D3DXHANDLE parent, UINT index) {
    if (!parent) {
        return NthHandle(parameters_.All(), index);
    }
    const EffectVariable* v = Variable(parent);
    return v ? NthHandle(v->members, index) : nullptr;
}

// With a parent, the name must be that of a direct member. Without one it goes to ByName, so a
// path into structures and arrays works too.
D3DXHANDLE EffectObject::GetParameterByName(D3DXHANDLE parent, const char* name) {
    if (parent) {
        const EffectVariable* v = Variable(parent);
        return v ? NamedHandle(v->members, name) : nullptr;
    }
    const EffectVariable* v = name ? parameters_.ByName(name) : nullptr;
    return v ? HandleOf(*v) : nullptr;
}

// Searches top-level parameters only; a non-null parent gives null.
D3DXHANDLE EffectObject::GetParameterBySemantic(D3DXHANDLE parent, const char* semantic) {
    const EffectVariable* v = parent || !semantic ? nullptr : parameters_.BySemantic(semantic);
    return v ? HandleOf(*v) : nullptr;
}

D3DXHANDLE EffectObject::GetTechnique(UINT index) {
    return NthHandle(passes_.Techniques(), index);
}

D3DXHANDLE EffectObject::GetTechniqueByName(const char* name) {
    return NamedHandle(passes_.Techniques(), name);
}

D3DXHANDLE EffectObject::GetPass(D3DXHANDLE technique, UINT index) {
    const EffectTechniqueInfo* t = Technique(technique);
    return t ? NthHandle(t->passes, index) : nullptr;
}

D3DXHANDLE EffectObject::GetPassByName(D3DXHANDLE technique, const char* name) {
    const EffectTechniqueInfo* t = Technique(technique);
    return t ? NamedHandle(t->passes, name) : nullptr;
}

D3DXHANDLE EffectObject::GetAnnotation(D3DXHANDLE object, UINT index) {
    const auto* list = AnnotationsOf(object);
    return list ? NthHandle(*list, index) : nullptr;
}

D3DXHANDLE EffectObject::GetAnnotationByName(D3DXHANDLE object, const char* name) {
    const auto* list = AnnotationsOf(object);
    return list ? NamedHandle(*list, name) : nullptr;
}

HRESULT EffectObject::GetDevice(IDirect3DDevice9** device) {
    if (!device) {
        return D3DERR_INVALIDCALL;
    }
    // The caller receives a reference of its own and has to release it.
    device_->AddRef();
    *device = device_;
    return D3D_OK;
}

HRESULT EffectObject::OnLostDevice() {
    if (defaultPoolHold_) {
        defaultPoolHold_->Release();
        // Cleared so that OnResetDevice creates a new buffer and the destructor does not release
        // this one twice.
        defaultPoolHold_ = nullptr;
    }
    return D3D_OK;
}

HRESULT EffectObject::OnResetDevice() {
    HoldDefaultPool();
    return D3D_OK;
}

HRESULT EffectObject::SetTechnique(D3DXHANDLE technique) {
    const EffectTechniqueInfo* t = Technique(technique);
    // The technique cannot be switched while passes_ is running one.
    if (!t || passes_.Running()) {
        return D3DERR_INVALIDCALL;
    }
    current_ = t;
    return D3D_OK;
}

D3DXHANDLE EffectObject::GetCurrentTechnique() {
    return current_ ? HandleOf(*current_) : nullptr;
}

HRESULT EffectObject::ValidateTechnique(D3DXHANDLE technique) {
    const EffectTechniqueInfo* t = Technique(technique);
    if (!t) {
        return D3DERR_INVALIDCALL;
    }
    // An unknown technique and one that is known but not valid give different codes, so callers
    // can tell them apart.
    return passes_.Valid(*t) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT EffectObject::FindNextValidTechnique(D3DXHANDLE start, D3DXHANDLE* next) {
    if (!next) {
        return D3DERR_INVALIDCALL;
    }
    *next = nullptr;
    const auto& all = passes_.Techniques();
    const EffectTechniqueInfo* from = start ? Technique(start) : nullptr;
    if (start && !from) {
        return D3DERR_INVALIDCALL;
    }
    // The search starts after `start`, not at it: with four techniques and start at index 1,
    // indices 2 and 3 are tried. The subtraction yields an index because `from` points into the
    // same vector. A null start begins at 0.
    for (size_t i = from ? static_cast<size_t>(from - all.data()) + 1 : 0; i < all.size(); ++i) {
        if (passes_.Valid(all[i])) {
            *next = HandleOf(all[i]);
            return D3D_OK;
        }
    }
    return D3DERR_NOTFOUND;
}

// Shared values are refreshed here, in BeginPass and in CommitChanges, since another effect in the
// pool may have changed them between these calls. EndPass and End need no refresh.
HRESULT EffectObject::Begin(UINT* passes, DWORD flags) {
    TouchShared();
    return current_ ? passes_.Begin(*current_, passes, flags) : D3DERR_INVALIDCALL;
}

HRESULT EffectObject::BeginPass(UINT pass) {
    TouchShared();
    return passes_.BeginPass(pass);
}
HRESULT EffectObject::CommitChanges() {
    TouchShared();
    return passes_.Commit();
}
HRESULT EffectObject::EndPass() {
    return passes_.EndPass();
}
HRESULT EffectObject::End() {
    return passes_.End();
}

} // namespace plat::d3dx9
