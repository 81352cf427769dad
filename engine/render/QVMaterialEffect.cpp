/*
 * Fills the parameters of a compiled D3DX effect from the engine's state by matching semantic
 * names. One shared table pairs each name with a kind and a number, and ParseParams stores one
 * handle per row, so the same index addresses both the table and the handles. LoadMaterialEffect
 * compiles the effect and parses it once. After that, SetParams writes the general values and
 * SetParamsPass those that change with the pass. Rows without a handle are skipped, and nothing is
 * written while there is no effect.
 */
#include "engine/render/QVMaterialEffect.h"

#include "engine/core/QVEngine.h"
#include "engine/core/files/QVFile.h"
#include "engine/render/QVMaterial.h"
#include "engine/render/QVShaderSources.h"
#include "platform/win32/Path.h"

#include <string>

namespace Quorvane {
namespace {

enum class Param : uint8_t {
    kMatrix,     // a source's untransposed value
    kWorld3x3,   // world without its translation
    kVector,     // a source's four floats
    kFloat,      // a source's first float
    kFloat2,     // a source's first two floats
    kLightDir,   // light n's camera-space direction, 1
    kLightPos,   // light n's position, 1
    kLightColor, // light n's colour × strength, 1
    kSpecular,   // the material's specular colour as stored
    kTexUnit,    // the texture bound to stage n
    kPassRandom,
    kPassIndex,
    kNone, // looked up, never written
};

struct Semantic {
    std::string name;
    std::string alternative; // looked up when the name is absent
    Param kind;
    int32_t arg; // the source id, or the light, stage or random number
};

void Add(std::vector<Semantic>& table, const char* name, Param kind, int32_t arg = 0,
         const char* alternative = "") {
    table.push_back({name, alternative, kind, arg});
}

// Without a source the arg is the zero-based row number, so TEXUNIT0 to TEXUNIT7 get 0 to 7 and
// RandomFraction1PerPass gets 0. With a source every row shares it, as the PerEffect rows share
// 98.
void AddNumbered(std::vector<Semantic>& table, const char* prefix, const char* suffix, int count,
                 int first, Param kind, int32_t source = -1) {
    for (int i = 0; i < count; ++i) {
        const std::string name = prefix + std::to_string(i + first) + suffix;
        table.push_back({name, "", kind, source >= 0 ? source : i});
    }
}

// For matrix, vector and float rows the arg is the id passed to SourceMatrix or SourceVector, so
// it must agree with what they supply under that number. Row order carries no meaning, because
// ParseParams derives the handles from the finished table.
std::vector<Semantic> MakeSemantics() {
    std::vector<Semantic> t;
    const Param m = Param::kMatrix;
    Add(t, "World", m, 27);
    Add(t, "WorldInverse", m, 30);
    Add(t, "WorldTranspose", m, 43);
    Add(t, "WorldIT", m, 44, "WorldInverseTranspose");
    Add(t, "View", m, 28);
    Add(t, "ViewInverse", m, 46);
    Add(t, "ViewTranspose", m, 45);
    Add(t, "ViewIT", m, 47, "ViewInverseTranspose");
    Add(t, "Projection", m, 29);
    Add(t, "ProjectionInverse", m, 49);
    Add(t, "ProjectionTranpose", m, 48);
    Add(t, "ProjectionIT", m, 50, "ProjectionInverseTranspose");
    Add(t, "ViewProjection", m, 56);
    Add(t, "ViewProjectionInverse", m, 57);
    Add(t, "ViewProjectionTranpose", m, 58);
    Add(t, "ViewProjectionInverseTranpose", m, 59);
    Add(t, "WorldView", m, 31);
    Add(t, "WorldViewTranspose", m, 54);
    Add(t, "WorldViewInverse", m, 38);
    Add(t, "WorldViewIT", m, 55, "WorldViewInverseTranspose");
    Add(t, "WorldViewProjection", m, 26);
    Add(t, "WorldViewProjectionTranspose", m, 52);
    Add(t, "WorldViewProjectionInverse", m, 51);
    Add(t, "WORLDVIEWPROJECTIONIT", m, 53, "WorldViewProjectionInverseTranspose");
    Add(t, "WORLD3X3", Param::kWorld3x3);
    Add(t, "EYEPOS", Param::kVector, 32, "ViewPosition");
    AddNumbered(t, "LIGHTDIR", "", 8, 0, Param::kLightDir);
    AddNumbered(t, "LIGHTPOS", "", 8, 0, Param::kLightPos);
    AddNumbered(t, "LIGHTCOL", "", 8, 0, Param::kLightColor);
    Add(t, "FOG", Param::kVector, 37);
    Add(t, "TIME", Param::kVector, 42);
    Add(t, "MATERIALAMBIENT", Param::kNone);
    Add(t, "MATERIALEMISSIVE", Param::kNone);
    Add(t, "MATERIALDIFFUSE", Param::kVector, 36);
    Add(t, "MATERIALSPECULAR", Param::kSpecular);
    Add(t, "MATERIALPOWER", Param::kFloat, 40);
    AddNumbered(t, "TEXUNIT", "", 8, 0, Param::kTexUnit);
    Add(t, "NearClipPlane", Param::kFloat, 61);
    Add(t, "FarClipPlane", Param::kFloat, 60);
    Add(t, "ViewportWidth", Param::kFloat, 62);
    Add(t, "ViewportHeight", Param::kFloat, 63);
    Add(t, "ViewportWidthInverse", Param::kFloat, 64);
    Add(t, "ViewportHeightInverse", Param::kFloat, 65);
    Add(t, "ViewDirection", Param::kVector, 66);
    Add(t, "ViewSideVector", Param::kVector, 67);
    Add(t, "ViewUpVector", Param::kVector, 68);
    Add(t, "FOV", Param::kFloat, 69);
    const char* kClocks[] = {"0_X", "0_1", "0_2PI"};
    for (int clock = 0; clock < 3; ++clock) {
        const std::string c = kClocks[clock];
        // Each clock takes five consecutive sources: clock 1 starts at 75, so Time0_1 reads 75,
        // TanTime0_1 reads 78 and the packed form 79.
        const int32_t base = 70 + 5 * clock;
        Add(t, ("Time" + c).c_str(), Param::kFloat, base);
        Add(t, ("CosTime" + c).c_str(), Param::kFloat, base + 1);
        Add(t, ("SinTime" + c).c_str(), Param::kFloat, base + 2);
        Add(t, ("TanTime" + c).c_str(), Param::kFloat, base + 3);
        Add(t, ("Time" + c + "_Packed").c_str(), Param::kVector, base + 4);
    }
    Add(t, "TimeCyclePeriod", Param::kFloat, 85);
    Add(t, "FPS", Param::kNone);
    Add(t, "TimeElapsed", Param::kFloat, 86);
    AddNumbered(t, "RandomFraction", "PerPass", 4, 1, Param::kPassRandom);
    AddNumbered(t, "RandomFraction", "PerEffect", 4, 1, Param::kFloat, 98);
    Add(t, "PassIndex", Param::kPassIndex);
    Add(t, "LeftMouseButton", Param::kFloat, 87);
    Add(t, "RightMouseButton", Param::kFloat, 88);
    Add(t, "MiddleMouseButton", Param::kFloat, 89);
    Add(t, "MouseButtonsPacked", Param::kVector, 90);
    Add(t, "MouseCoordinateX", Param::kFloat, 91);
    Add(t, "MouseCoordinateY", Param::kFloat, 92);
    Add(t, "MouseCoordinateXNDC", Param::kFloat, 93);
    Add(t, "MouseCoordinateYNDC", Param::kFloat, 94);
    Add(t, "MouseCoordsPacked", Param::kVector, 95);
    Add(t, "MouseCoordinateXY", Param::kFloat2, 96);
    Add(t, "MouseCoordinateXYNDC", Param::kFloat2, 97);
    for (const char* model : {"ModelMoundingBoxTopLeftCorner", "ModelMoundingBoxBottomRightCorner",
                              "ModelMoundingBoxCenter", "ModelCentroid",
                              "ModelBoundingSphereCenter", "ModelBoundingSphereRadius"}) {
        Add(t, model, Param::kNone);
    }
    return t;
}

// Built on the first call and unchanged afterwards, so a row index stays valid for the handles of
// every loaded effect.
const std::vector<Semantic>& Semantics() {
    static const std::vector<Semantic> table = MakeSemantics();
    return table;
}

// Sources that read the camera or the material write nothing without one.
bool SourceReady(int32_t source) {
    // The numbers are args from MakeSemantics: 32 is EYEPOS, 60 and 61 are the clip planes, 66 is
    // ViewDirection and 69 is FOV; 36 and 40 are the material's diffuse colour and power. A new
    // source that needs either pointer has to be listed here.
    switch (source) {
    case 32:
    case 60:
    case 61:
    case 66:
    case 69:
        return QV.activeCamera != nullptr;
    case 36:
    case 40:
        return QV.currentMaterial != nullptr;
    default:
        return true;
    }
}

} // namespace

QVMaterialEffect::~QVMaterialEffect() {
    // Gives back the reference obtained from D3DXCreateEffect. Copying is deleted in the class, so
    // no second object can release it again; the pointer is null if compilation failed.
    if (effect) {
        effect->Release();
    }
}

// Direct3D 9 cannot reset a device while default-pool resources exist, so the effect must let go
// of its own before the reset; OnResetDevice follows afterwards.
void QVMaterialEffect::OnLostDevice() {
    if (effect) {
        effect->OnLostDevice();
    }
}

void QVMaterialEffect::OnResetDevice() {
    if (effect) {
        effect->OnResetDevice();
    }
}

void QVMaterialEffect::ParseParams() {
    const std::vector<Semantic>& table = Semantics();
    // Sized to the whole table even without an effect, so old handles are dropped and indices
    // still line up; the entries then stay null.
    handles.assign(table.size(), nullptr);
    for (size_t i = 0; effect && i < table.size(); ++i) {
        handles[i] = effect->GetParameterBySemantic(nullptr, table[i].name.c_str());
        // The alternative is tried only when the first name is absent. An effect that declares
        // both WorldIT and WorldInverseTranspose gets only the WorldIT parameter written.
        if (!handles[i] && !table[i].alternative.empty()) {
            handles[i] = effect->GetParameterBySemantic(nullptr, table[i].alternative.c_str());
        }
    }
}

void QVMaterialEffect::SetParams() {
    const std::vector<Semantic>& table = Semantics();
    for (size_t i = 0; effect && i < handles.size(); ++i) {
        const Param kind = table[i].kind;
        // The two per-pass kinds are left to SetParamsPass, because no pass number is known here.
        if (handles[i] && kind != Param::kPassRandom && kind != Param::kPassIndex) {
            SetParam(i);
        }
    }
}

void QVMaterialEffect::SetParamsPass(long pass) {
    const std::vector<Semantic>& table = Semantics();
    for (size_t i = 0; effect && i < handles.size(); ++i) {
        if (!handles[i]) {
            continue;
        }
        if (table[i].kind == Param::kPassIndex) {
            effect->SetInt(handles[i], static_cast<INT>(pass));
        } else if (table[i].kind == Param::kPassRandom) {
            float value = 0.0f;
            // Drawn anew for each row and each pass, whereas the PerEffect rows read the same
            // source once per SetParams call. The target is a single float, so source 98 must not
            // write more than one.
            SourceVector(98, timePeriod, &value);
            effect->SetFloat(handles[i], value);
        }
    }
}

// Searches by parameter name, not by semantic, on every call and writes one float. An unknown name
// or a null value leaves the effect unchanged.
void QVMaterialEffect::SetValue(const char* parameter, const float* value) {
    if (effect && value) {
        if (D3DXHANDLE handle = effect->GetParameterByName(nullptr, parameter)) {
            effect->SetFloat(handle, *value);
        }
    }
}

// Expects a non-null effect and a non-null handle at this index; SetParams checks both before
// calling.
void QVMaterialEffect::SetParam(size_t index) {
    const Semantic& semantic = Semantics()[index];
    const D3DXHANDLE handle = handles[index];
    D3DXMATRIX matrix;
    float values[4] = {};
    switch (semantic.kind) {
    case Param::kMatrix:
        SourceMatrix(semantic.arg,
                     {QV.worldTransform, QV.viewTransform, QV.projectionTransform, matrix}, false,
                     &matrix.m[0][0]);
        effect->SetMatrix(handle, &matrix);
        break;
    case Param::kWorld3x3:
        // Works on a copy, so clearing the translation row does not disturb the engine's world
        // matrix.
        matrix = QV.worldTransform;
        matrix._41 = matrix._42 = matrix._43 = 0.0f;
        effect->SetMatrix(handle, &matrix);
        break;
    case Param::kLightDir:
    case Param::kLightPos:
    case Param::kLightColor:
        SetLight(index);
        break;
    case Param::kSpecular:
        if (const QVMaterial* material = QV.currentMaterial) {
            // Stored blue first and handed over red first: (10, 20, 30, 0) is sent as (30, 20, 10,
            // 0).
            const D3DXVECTOR4 specular(material->specular[2], material->specular[1],
                                       material->specular[0], material->specular[3]);
            effect->SetVector(handle, &specular);
        }
        break;
    case Param::kTexUnit: {
        IDirect3DBaseTexture9* texture = nullptr;
        // Reads what is bound to the stage at this moment, so the textures must be set before
        // SetParams. GetTexture adds a reference, which has to be released below or the texture
        // would leak one on each call. An empty stage passes null on to the effect.
        QV.device->GetTexture(static_cast<DWORD>(semantic.arg), &texture);
        effect->SetTexture(handle, texture);
        if (texture) {
            texture->Release();
        }
        break;
    }
    case Param::kVector:
    case Param::kFloat:
    case Param::kFloat2:
        if (!SourceReady(semantic.arg)) {
            break;
        }
        SourceVector(semantic.arg, timePeriod, values);
        if (semantic.kind == Param::kVector) {
            const D3DXVECTOR4 vector(values[0], values[1], values[2], values[3]);
            effect->SetVector(handle, &vector);
        } else {
            // Only the first one or two of the four values are handed over, according to the kind.
            effect->SetFloatArray(handle, values, semantic.kind == Param::kFloat ? 1 : 2);
        }
        break;
    default:
        break;
    }
}

void QVMaterialEffect::SetLight(size_t index) {
    const Semantic& semantic = Semantics()[index];
    // A missing light leaves the parameter at its previous value: with three scene lights,
    // LIGHTDIR3 to LIGHTDIR7 are not written.
    if (semantic.arg >= QV.sceneLights.GetCount()) {
        return;
    }
    const QVLight* light = QV.sceneLights.GetLight(semantic.arg);
    D3DXVECTOR4 value(0.0f, 0.0f, 0.0f, 1.0f);
    if (semantic.kind == Param::kLightDir) {
        const D3DXMATRIX& view = QV.viewTransform;
        const D3DXVECTOR3& d = light->direction;
        // Multiplies by the upper 3x3 part of the view matrix only, since a direction must not
        // pick up the camera's translation. The position below is sent without any view transform.
        value.x = d.x * view._11 + d.y * view._21 + d.z * view._31;
        value.y = d.x * view._12 + d.y * view._22 + d.z * view._32;
        value.z = d.x * view._13 + d.y * view._23 + d.z * view._33;
    } else if (semantic.kind == Param::kLightPos) {
        value.x = light->position.x;
        value.y = light->position.y;
        value.z = light->position.z;
    } else {
        value.x = light->color[0] * light->strength;
        value.y = light->color[1] * light->strength;
        value.z = light->color[2] * light->strength;
    }
    effect->SetVector(handles[index], &value);
}

QVMaterialEffect* QVEngine::LoadMaterialEffect(const std::string& name) {
    // A name that is already loaded returns the existing resource, so the file is not read or
    // compiled twice.
    if (auto* found =
            static_cast<QVMaterialEffect*>(FindResource(name, QV_RESOURCE_MATERIALEFFECT))) {
        return found;
    }
    if (!plat::IsSafeRelativePath(name)) {
        LogMessage(QV_LOG_ERROR, "LoadMaterialEffect refuses the name %s", name.c_str());
        return nullptr;
    }
    QVFile file;
    // The device is tested first, so without one no file is opened that would need closing.
    if (!device || !file.fopen(name)) {
        LogMessage(QV_LOG_ERROR, "LoadMaterialEffect: cannot open %s", name.c_str());
        return nullptr;
    }
    // Created only after the file has opened, so a bad name leaves no resource behind. If creation
    // fails, E_FAIL leads into the same failure branch as a compile error.
    auto* loaded = static_cast<QVMaterialEffect*>(CreateResource(name, QV_RESOURCE_MATERIALEFFECT));
    ID3DXBuffer* errors = nullptr;
    const HRESULT result =
        loaded ? D3DXCreateEffect(device, file.GetBuffer(), static_cast<UINT>(file.GetSize()),
                                  nullptr, nullptr, 0, nullptr, &loaded->effect, &errors)
               : E_FAIL;
    // The buffer must stay open until D3DXCreateEffect has returned; closing here covers both
    // outcomes.
    file.fclose();
    if (FAILED(result)) {
        if (errors) {
            MessageBoxA(hWnd, static_cast<const char*>(errors->GetBufferPointer()),
                        "Effect Compiler Error", kCompilerBoxStyle);
            errors->Release();
        }
        DeleteResource(loaded);
        return nullptr;
    }
    // D3DX can return a buffer with warnings even on success; it is released without being shown.
    if (errors) {
        errors->Release();
    }
    // Needs the compiled effect, since the handles come from it.
    loaded->ParseParams();
    return loaded;
}

} // namespace Quorvane
