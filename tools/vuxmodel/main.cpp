// vuxmodel: builds an engine model file from a model description with the
// shape builder, on the engine's memory device so that the file carries its
// Direct3D buffers as well as its mesh.
//
//   vuxmodel DESCRIPTION MODEL
// The texture named by the description is read from the description's folder.
#include "engine/core/QVEngine.h"
#include "engine/render/QVMaterial.h"
#include "engine/scene/QVObject.h"
#include "tools/vuxmodel/ModelDescription.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace {

using vuxmodel::ModelDescription;
using namespace Quorvane;

QVObject* Build(const ModelDescription& d, QVTexture* texture) {
    QVShapeBuilder& b = QV.shapeBuilder;
    if (d.shape == "box") {
        return b.BuildCube(d.material, texture, d.size[0], d.size[1], d.size[2]);
    }
    if (d.shape == "cone") {
        return b.BuildCone(d.material, texture, d.height, d.radius, d.offset, d.sides);
    }
    if (d.shape == "cylinder") {
        return b.BuildCylinder(d.material, texture, d.height, d.radius, d.offset, d.sides);
    }
    if (d.shape == "sphere") {
        return b.BuildSphere(d.material, texture, d.radius, d.rings, d.segments);
    }
    return b.BuildGrid(d.material, texture, d.points[0], d.points[1], d.extent[0], d.extent[1],
                       d.tiles[0], d.tiles[1]);
}

// Turns the vertices, reverses the winding when asked, and gives the
// material the description's look; the buffers are made again.
void Finish(const ModelDescription& d, QVObject* object, QVTexture* environment) {
    QVSegment* s = object->GetSegment(0);
    D3DXMATRIX turn;
    const D3DXVECTOR3 degrees(d.rotate[0], d.rotate[1], d.rotate[2]);
    QVEngine::MatrixRotate(&turn, &degrees);
    for (int32_t v = 0; v < s->vertexCount; ++v) {
        QV_VERTEX& p = s->vertices[v];
        D3DXVECTOR3 at(p.x, p.y, p.z);
        D3DXVec3TransformCoord(&at, &at, &turn);
        p.x = at.x, p.y = at.y, p.z = at.z;
    }
    if (d.flip) {
        object->FlipFaceNormals();
    }
    object->CalculateBoundingBox();
    object->InitializeFaceNormals();
    object->InitializeVertexNormals();
    QVMaterial* material = s->faceCount > 0 ? s->faces[0].frontMaterial : nullptr;
    if (material) {
        if (d.slot >= 0) {
            material->SetRenderMethod(d.slot);
        }
        material->SetColor(d.colour[0], d.colour[1], d.colour[2]);
        material->cull = d.twoSided ? QV_CULL_NONE : QV_CULL_BACK;
        if (environment) {
            material->SetTexture(1, environment);
        }
    }
    object->ConvertToTnL();
}

// The texture of a non-empty name; false, with the reason told, when it
// cannot be read.
bool LoadNamed(const std::string& name, const std::string& folder, QVTexture** texture) {
    if (name.empty()) {
        return true;
    }
    *texture = QV.LoadTexture(name);
    if (!*texture) {
        std::cerr << "vuxmodel: cannot read the texture " << folder << name << "\n";
    }
    return *texture != nullptr;
}

bool StartDevice(IDirect3D9** d3d) {
    *d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferWidth = 64;
    params.BackBufferHeight = 64;
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.Windowed = TRUE;
    if (!*d3d || (*d3d)->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_MIXED_VERTEXPROCESSING,
                                      &params, &QV.device) != D3D_OK) {
        return false;
    }
    // The texture formats the device offers; textures are kept in full
    // colour (format setting 16).
    QV.d3d = *d3d;
    QV.devices[QV.deviceIndex].type = D3DDEVTYPE_HAL;
    QV.currentMode.format = D3DFMT_X8R8G8B8;
    QV.D3D_EnumTextureFormats();
    QV.SetTextureFormat(16);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QV.log.logSwitch = 0;
    if (argc != 3) {
        std::cerr << "usage: vuxmodel DESCRIPTION MODEL\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "vuxmodel: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::string error;
    const auto description = vuxmodel::ReadModelDescription(in, error);
    if (!description) {
        std::cerr << "vuxmodel: " << argv[1] << ": " << error << "\n";
        return 1;
    }
    IDirect3D9* d3d = nullptr;
    if (!StartDevice(&d3d)) {
        std::cerr << "vuxmodel: no device\n";
        return 1;
    }
    const std::string folder = std::filesystem::path(argv[1]).parent_path().string() + "/";
    QV.texturePath = folder.c_str();
    QVTexture* texture = nullptr;
    QVTexture* environment = nullptr;
    if (!LoadNamed(description->texture, folder, &texture) ||
        !LoadNamed(description->environment, folder, &environment)) {
        return 1;
    }
    QVObject* object = Build(*description, texture);
    Finish(*description, object, environment);
    const long saved = QV.SaveQVO(argv[2], object, 0);
    QV.DeleteAllResource(QV_RESOURCE_OBJECT);
    QV.DeleteAllResource(QV_RESOURCE_MATERIAL);
    QV.DeleteAllResource(QV_RESOURCE_TEXTURE);
    QV.texturePath = nullptr;
    QV.device->Release();
    QV.device = nullptr;
    QV.d3d = nullptr;
    d3d->Release();
    if (saved != 1) {
        std::cerr << "vuxmodel: cannot write " << argv[2] << "\n";
        return 1;
    }
    std::cout << "vuxmodel: " << description->shape << " '" << description->material << "' into "
              << argv[2] << "\n";
    return 0;
}
