// Engine resources: the base of every object the engine makes for its users
// (a name, a kind and a use count, told when the device is lost and reset),
// the kinds, and the per-kind list that owns them.
#pragma once

#include <cstdint>
#include <list>
#include <string>

namespace Quorvane {

enum QV_RESOURCE_TYPE : int32_t {
    QV_RESOURCE_MATERIAL = 0,
    QV_RESOURCE_TEXTURE = 1,
    QV_RESOURCE_PIXELSHADER = 2,
    QV_RESOURCE_VERTEXSHADER = 3,
    QV_RESOURCE_OBJECT = 5,
    QV_RESOURCE_ENTITY = 6,
    QV_RESOURCE_MATERIALEFFECT = 7,
    QV_RESOURCE_CAMERA = 8,
    QV_RESOURCE_SOUNDFILE = 9,
    QV_RESOURCE_CHARACTER = 10,
    QV_RESOURCE_CHARACTERENTITY = 11,
    QV_RESOURCE_FONT = 12,
    QV_RESOURCE_POINTSPRITELIST = 13,
    QV_RESOURCE_TERRAIN = 14,
    QV_RESOURCE_SHADOWMAP = 15,
    QV_RESOURCE_PARTICLESYSTEM = 16,
    QV_RESOURCE_BSP = 17,
    QV_RESOURCE_BSPENTITY = 18,
    QV_RESOURCE_GAMEOBJECT = 19,
    QV_RESOURCE_GAMEENTITY = 20,
    QV_RESOURCE_LENSFLARE = 21,
    QV_RESOURCE_TERRAINDECAL = 23,
    QV_RESOURCE_XFONT = 24,
    QV_RESOURCE_OCCLUSIONQUERYBANK = 25,
    QV_RESOURCE_INSTANCEBUFFER = 26,
};

// The number of kinds and of the hub's resource lists.
inline constexpr int32_t kResourceKinds = 27;

// The module marker of the engine core's classes.
class CoreGroup {};

class QVEngineResource : public CoreGroup {
public:
    QVEngineResource() = default;
    // Virtual so that a list destroys each resource as the class it was made.
    virtual ~QVEngineResource() = default;
    QVEngineResource(const QVEngineResource&) = delete;
    QVEngineResource& operator=(const QVEngineResource&) = delete;

    // A resource holding default-pool device objects releases them here and
    // makes them again in OnResetDevice.
    virtual void OnLostDevice() {}
    virtual void OnResetDevice() {}
    void AddRef() { ++refCount; }
    void DecRef() { --refCount; }

    std::string name;
    QV_RESOURCE_TYPE type = QV_RESOURCE_MATERIAL;
    int32_t refCount = 0;
};

// The resources of one kind in creation order. The list owns them: removing
// one through the list destroys it.
class QVResourceList {
public:
    QVResourceList() = default;
    // Frees the nodes only; the hub's shutdown destroys the resources.
    ~QVResourceList() = default;
    QVResourceList(const QVResourceList&) = delete;
    QVResourceList& operator=(const QVResourceList&) = delete;

    void Add(QVEngineResource* resource) { resources_.push_back(resource); }
    // The last resource of that name, compared without regard to case.
    QVEngineResource* Find(const std::string& name) const;
    // The last resource of exactly that name.
    QVEngineResource* FindCaseSensitive(const std::string& name) const;
    QVEngineResource* GetResource(int32_t index) const;
    int32_t GetResourceIndex(const QVEngineResource* resource) const;
    int32_t GetNumResources() const { return static_cast<int32_t>(resources_.size()); }
    const std::list<QVEngineResource*>& Items() const { return resources_; }
    void Iterate(void (*function)(QVEngineResource*)) const;
    void OnLostDevice() const;
    void OnResetDevice() const;
    // Unlinks the first node holding the resource and destroys it.
    void Delete(QVEngineResource* resource);
    void Delete(const std::string& name);
    void Clear();

private:
    std::list<QVEngineResource*> resources_;
};

} // namespace Quorvane
