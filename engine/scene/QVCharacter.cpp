// Loading a character type from its library: the script, then per layer the
// motion list, the mesh, bounding boxes, animation data, the skeleton with its
// weights and the particle types. A type whose load hit a fatal error is
// deleted again, so callers never get a half-made one.
#include "engine/scene/QVCharacter.h"

#include "engine/core/QVEngine.h"
#include "engine/scene/QVObject.h"
#include "engine/scene/QVSceneMath.h"
#include "platform/win32/Path.h"

#include <set>

namespace Quorvane {
namespace {

// The types being loaded, so that types sharing each other's animation end
// instead of loading each other for ever.
std::set<std::string>& TypesLoading() {
    static std::set<std::string> names;
    return names;
}

// An object that has left the resource list counts as gone, and DetachKeyframes then returns
// before touching its segments. Null is treated the same way.
bool Registered(const QVObject* object) {
    return object &&
           QV.ResourceList(QV_RESOURCE_OBJECT).GetResourceIndex(const_cast<QVObject*>(object)) >= 0;
}

// A model of the open library; names that could leave it are refused.
QVObject* Model(const std::string& fileName) {
    // A refused name gives null just as a model that cannot be loaded does, so callers need a
    // single check.
    return plat::IsSafeRelativePath(fileName) ? QV.LoadQVO(fileName, 0) : nullptr;
}

} // namespace

void DetachKeyframes(QVObject* object, bool deleteOwn) {
    if (!Registered(object)) {
        return;
    }
    for (const auto& segment : object->segments) {
        // Borrowed tracks are only unhooked, since they belong to a keyframe set. A segment's own
        // tracks are deleted when deleteOwn is set and otherwise left in place, pointers included.
        QVKeyframeSet& keys = segment->keyframes;
        if (!keys.borrowed && !deleteOwn) {
            continue;
        }
        if (!keys.borrowed) {
            delete keys.positions;
            delete keys.rotations;
            delete keys.scales;
        }
        keys.positions = nullptr;
        keys.rotations = nullptr;
        keys.scales = nullptr;
        keys.borrowed = false;
    }
}

QVCharacter* QVEngine::LoadCharacterType(const std::string& name) {
    if (auto* loaded = static_cast<QVCharacter*>(FindResource(name, QV_RESOURCE_CHARACTER))) {
        return loaded;
    }
    // If A shares from B and B from A, the inner request for A finds its name already in the set
    // and gets null, which ends the circle. A type enters the resource list only after its source
    // is loaded, so the look-up above cannot catch this case.
    if (!TypesLoading().insert(name).second) {
        return nullptr;
    }
    QVCharacter* type = QVCharacter::Load(name);
    // Erased after a failed load too; otherwise the name would be turned away on every later
    // request.
    TypesLoading().erase(name);
    return type;
}

QVCharacter* QVCharacter::Load(const std::string& name) {
    // The animation source is loaded before this type's library is opened, because the loaders
    // read from whichever library is current.
    if (!SearchForSharedAnimation(name)) {
        return nullptr;
    }
    QVFileSystem& files = QV.fileSystem;
    files.OpenLibrary(name + ".chr");
    // A missing or empty script means no resource is created, so there is nothing to delete on
    // that path.
    auto* type = files.GetFileSize(name + ".scr") > 0
                     ? static_cast<QVCharacter*>(QV.CreateResource(name, QV_RESOURCE_CHARACTER))
                     : nullptr;
    if (!type) {
        files.CloseLibrary();
        return nullptr;
    }
    type->ParseCharacterScript(name + ".scr");
    const bool loaded = type->LoadLayers();
    files.CloseLibrary();
    if (!loaded) {
        QV.DeleteResource(type);
        return nullptr;
    }
    return type;
}

// The flag is what ends a load: LoadLayers tests it before each layer, and LoadLayer before its
// later steps. It is not cleared again in these loaders, so a type that failed once stays failed.
void QVCharacter::Fail(const char* text, const char* caption) {
    failed_ = true;
    QV.FatalError(text, caption);
}

bool QVCharacter::LoadLayers() {
    if (!layers.empty() && layers[0]->motionData.kind == QV_ANIMATION_ATTACHED) {
        Fail("Layer 0 of a character cannot be attached", name.c_str());
        return false;
    }
    // LoadLayer's result is not needed here, since failures are collected in failed_. One raised
    // while the script was parsed therefore skips the loop altogether.
    for (int32_t i = 0; i < LayerCount() && !failed_; ++i) {
        LoadLayer(i);
    }
    return !failed_;
}

// The steps depend on each other: the boxes need the mesh segments, and the skeleton checks its
// weights against the mesh. Attached layers get no motion list, animation data or particle types
// of their own, only mesh and boxes.
bool QVCharacter::LoadLayer(int32_t index) {
    QV_CHARACTER_MESHLAYER* layer = Layer(index);
    const int32_t kind = layer->motionData.kind;
    const bool attached = kind == QV_ANIMATION_ATTACHED;
    const bool shared = (flags & QV_CHARACTER_SHARES_ANIMATION) != 0;
    if (!attached) {
        if (shared) {
            const QVCharacter* source = SharedSource();
            const QV_CHARACTER_MESHLAYER* from = source ? source->Layer(index) : nullptr;
            if (!from) {
                Fail("Cannot find shared animation source", "CHR_LoadCharacterType");
                return false;
            }
            // Only a pointer into the source type's layer, so the source has to outlive this type.
            // In the other branch ownMotionList holds the list, and motionList points to it so
            // that readers need not tell the two apart.
            layer->motionList = from->motionList;
        } else {
            layer->ownMotionList = std::make_unique<QV_CHARACTER_MOTIONLIST>();
            layer->motionList = layer->ownMotionList.get();
            ParseCharacterMotions(layer->motionFile, index);
        }
    }
    QV.SetTextureFormat(0);
    layer->mesh = Model(layer->meshFile);
    if (!layer->mesh) {
        Fail("Cannot open character mesh", layer->meshFile.c_str());
        return false;
    }
    layer->boundKeyframeSet = -1;
    // Box slots are matched to segments by index. Slots beyond the last segment are ignored, and
    // segments without an enabled slot keep the box they came with.
    for (int32_t j = 0; j < layer->mesh->GetNumSegments() && j < kBoundingBoxSlots; ++j) {
        if (layer->boxes[static_cast<size_t>(j)].enabled) {
            SetBBox(layer->mesh->GetSegment(j), layer->boxes[static_cast<size_t>(j)]);
        }
    }
    if (!attached) {
        if (shared) {
            ShareMotionData(&layer->motionData, index);
        } else {
            LoadMotionData(&layer->motionData, layer->animationFile, index);
        }
    }
    // Sharing types come through here as well: they take over motion data only and load mesh,
    // bones and weights themselves.
    if (kind == QV_ANIMATION_ANB && !failed_) {
        LoadSkeleton(layer);
    }
    if (!attached && !failed_) {
        ReadParticleTypes(index, layer->particleFile);
    }
    return !failed_;
}

void QVCharacter::LoadSkeleton(QV_CHARACTER_MESHLAYER* layer) {
    for (const auto& segment : layer->mesh->segments) {
        segment->matrix = scene::Identity();
    }
    layer->bones = Model(layer->bonesFile);
    if (!layer->bones) {
        Fail("Cannot open character mesh", layer->bonesFile.c_str());
        return;
    }
    layer->weights = LoadWeights(layer->weightFile, layer->mesh, layer->bones);
    // Whether missing weights fail the whole type depends on failed_, not on this return; without
    // the flag the layer stays, with its bones' own tracks still attached.
    if (!layer->weights) {
        return;
    }
    if (flags & QV_CHARACTER_HARDWARE_SKINNING) {
        LoadBindMatrices(layer->weights);
        // The device skins the mesh: its buffers carry bone palettes.
        if (layer->mesh->segmentBuffers && !failed_) {
            // ConvertToTnL takes no arguments, so the weights reach it through the hub. They are
            // withdrawn straight afterwards so that the next model converted is not taken for a
            // skinned one.
            QV.deformedMesh = layer->weights;
            layer->mesh->ConvertToTnL();
            QV.deformedMesh = nullptr;
        }
    }
    // The bones move by the keyframe sets, not by tracks of their own.
    DetachKeyframes(layer->bones, true);
    layer->bones->animationLength = -1;
}

const QVCharacter* QVCharacter::SharedSource() const {
    return static_cast<const QVCharacter*>(
        QV.FindResource(sharedAnimationSource, QV_RESOURCE_CHARACTER));
}

// Takes over the source layer's movement set and nothing else. The same layer index is used in
// both types, so their layers have to correspond.
void QVCharacter::ShareMotionData(QV_CHARACTER_MOTIONDATA* data, int32_t layer) {
    if (data->kind != QV_ANIMATION_ANB) {
        Fail("Error: Only skinned animations may be shared!", " ");
        return;
    }
    const QVCharacter* source = SharedSource();
    const QV_CHARACTER_MESHLAYER* from = source ? source->Layer(layer) : nullptr;
    if (!from) {
        Fail("Error: Shared animation source must be loaded first!", " ");
        return;
    }
    data->movementSet = from->motionData.movementSet;
}

void QVCharacter::LoadMotionData(QV_CHARACTER_MOTIONDATA* data, const std::string& fileName,
                                 int32_t layer) {
    switch (data->kind) {
    case QV_ANIMATION_ANM:
        LoadANMMotionData(data, fileName);
        break;
    case QV_ANIMATION_MRP:
        LoadMRPMotionData(data, fileName, layer);
        break;
    case QV_ANIMATION_ANB:
        LoadANBMotionData(data, fileName);
        break;
    // Other kinds have no loader here and pass without an error.
    default:
        break;
    }
}

void QVCharacter::SetBBox(QVSegment* segment, const QV_CHARACTER_BBOX& box) {
    if (!segment) {
        return;
    }
    // The extent comes first because the radius is measured from the corners and centre it fills.
    // The sphere's own centre is not changed here.
    segment->boundingBox.SetExtent(D3DXVECTOR3(box.minX, box.minY, box.minZ),
                                   D3DXVECTOR3(box.maxX, box.maxY, box.maxZ));
    segment->boundingSphere.radius = segment->boundingBox.CalculateRadius();
}

void QVCharacter::ResetBoundKeyframes() {
    for (const auto& layer : layers) {
        layer->boundKeyframeSet = -1;
    }
}

QVCharacter::~QVCharacter() {
    for (const auto& layer : layers) {
        ReleaseLayer(layer.get());
    }
}

// Tracks are detached before the objects are deleted, so that no segment still points at borrowed
// lists when it goes. The objects' own tracks are left to them. Bones are null for layers without
// a skeleton, and the pointers are cleared at the end so that nothing reaches the deleted objects
// through the layer.
void QVCharacter::ReleaseLayer(QV_CHARACTER_MESHLAYER* layer) {
    DetachKeyframes(layer->bones, false);
    DetachKeyframes(layer->mesh, false);
    ReleaseMorphFrames(layer);
    FreeWeights(layer->weights);
    layer->weights = nullptr;
    QV.DeleteResource(layer->mesh);
    QV.DeleteResource(layer->bones);
    layer->mesh = layer->bones = nullptr;
}

} // namespace Quorvane
