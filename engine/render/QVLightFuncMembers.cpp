// The first family of render methods: each method's description (state id,
// texture selection, device set-up, colour step).
#include "engine/core/QVEngine.h"
#include "engine/render/QVLightFuncLook.h"
#include "engine/render/QVLightFuncSetUps.h"

namespace Quorvane {
namespace {

using namespace setup;
using S = QVSelectStep;
using C = QVColourStep;
// None asks for neither textures nor a cull mode; SetUpWire itself clears the texture of stage 0.
constexpr QVMethodLook kWire{1, false, S::None, SetUpWire, C::Material, false};
// One light value serves the whole face, which suits the flat shade mode of its set-up.
constexpr QVMethodLook kFlat{3, false, S::Cull, SetUpFlat, C::FaceLight, false};
// Shares its set-up with kGouraud. The two differ in where corner brightness comes from: stored
// with each corner here, computed from the lights there.
constexpr QVMethodLook kCGouraud{4, false, S::Cull, SetUpGouraud, C::PreLit, false};
constexpr QVMethodLook kGouraud{5, false, S::Cull, SetUpGouraud, C::VertexLight, false};
// The last flag is false although a texture is shown, because the unlit colour step writes the
// coordinates itself; a second coordinate step would be redundant. Selecting another texture here
// also repeats the set-up, unlike in kXDecal.
constexpr QVMethodLook kDecal{8, true, S::TexturesThenSetUp, SetUpDecal, C::Unlit, false};
constexpr QVMethodLook kXDecal{10, true, S::Textures, SetUpXDecal, C::Unlit, false};
// Equal to kXDecal in all but the id, so a change to SetUpXDecal alters both.
constexpr QVMethodLook kSpriteFx{136, true, S::Textures, SetUpXDecal, C::Unlit, false};
constexpr QVMethodLook kTrees{132, true, S::Textures, SetUpTrees, C::Unlit, false};
// The material's colour and alpha reach the corners, and SetUpImpostor multiplies both by the
// texture.
constexpr QVMethodLook kImpostor{77, true, S::Textures, SetUpImpostor, C::UnlitMaterial, false};
constexpr QVMethodLook kCloud{78, true, S::Textures, SetUpCloud, C::UnlitMaterial, false};
// Uses the set-up of kFlatText, but takes the first corner's stored brightness for the whole face
// and also runs the set-up for queued faces.
constexpr QVMethodLook kCFlatText{14, true, S::Textures, SetUpFlatText, C::PreLitFirst, true};
constexpr QVMethodLook kXCFlatText{16, true, S::Textures, SetUpXFlatText, C::PreLitFirst, true};
constexpr QVMethodLook kFlatText{18, false, S::Textures, SetUpFlatText, C::FaceLight, true};
// Corner alpha is fixed at 255, and where blending is managed the set-up takes alpha from the
// texture alone.
constexpr QVMethodLook kXFlatText{20, false, S::Textures, SetUpXFlatText, C::FaceLightOpaque, true};
// The stored-brightness counterpart of kGouraudText, with the same set-up and selection step.
constexpr QVMethodLook kCGouraudText{26, false, S::Textures, SetUpGouraudText, C::PreLit, true};
constexpr QVMethodLook kXCGouraudText{28, false, S::Textures, SetUpXGouraudText, C::PreLit, true};
constexpr QVMethodLook kGouraudText{32, false, S::Textures, SetUpGouraudText, C::VertexLight, true};
constexpr QVMethodLook kXGouraudText{34,  false, S::Textures, SetUpXGouraudText, C::VertexLight,
                                     true};
// White corners with the material's alpha: SetUpTransText shows the plain texel colour and takes
// its transparency from that alpha.
constexpr QVMethodLook kTransText{38, false, S::Textures, SetUpTransText, C::UnlitAlpha, false};
constexpr QVMethodLook kXTransText{40, false, S::Textures, SetUpXTransText, C::UnlitAlpha, false};
// Fog goes off on every call through the selection step, whereas kLightmapA turns it off inside
// its set-up, which runs only when another method set the device last.
constexpr QVMethodLook kXLightmapA{
    134, false, S::TexturesWithoutFog, SetUpXLightmapA, C::MaterialAlpha, true};
constexpr QVMethodLook kLightmapA{69, false, S::Textures, SetUpLightmapA, C::MaterialAlpha, true};
// Takes the same corner colours as kLightmapA, but its set-up multiplies the frame instead of
// adding to it.
constexpr QVMethodLook kLightmapM{70, false, S::Textures, SetUpLightmapM, C::MaterialAlpha, true};
// No texture is selected, but stage 0's environment mapping is still brought up to date along with
// the cull mode.
constexpr QVMethodLook kTransGour{71,   false, S::Environment, SetUpTransGour, C::VertexLightAlpha,
                                  false};
constexpr QVMethodLook kTransGourTex{
    72, false, S::Textures, SetUpTransGourTex, C::VertexLightAlpha, true};
// Corner colours come from the face's packed words, so the set-up makes the vertex colour the
// diffuse source and leaves lighting off.
constexpr QVMethodLook kRgbGour{73, false, S::Environment, SetUpRgbGour, C::Packed, false};
constexpr QVMethodLook kRgbTex{74, false, S::Textures, SetUpRgbTex, C::Packed, true};
// The moving part is the light added to the packed colours; its set-up differs from that of
// kRgbGour only in turning lighting on.
constexpr QVMethodLook kRgbGourDyn{75, false, S::Environment, SetUpRgbGourDyn, C::PackedLit, false};
constexpr QVMethodLook kRgbTexDyn{76, false, S::Textures, SetUpRgbTexDyn, C::PackedLit, true};
// Borrows SetUpTransGourTex. The difference from kTransGourTex lies in the colour step, which can
// make a face opaque, so changes to that set-up reach both methods.
constexpr QVMethodLook kWater{93, false, S::Textures, SetUpTransGourTex, C::Water, true};

} // namespace

// Like the members after it, this hands one constant description to RunMethodLook and holds no
// logic, so behaviour is changed in the table above or in the set-up it names.
void QVEngine::LightFunc_WIRE() {
    RunMethodLook(kWire);
}
void QVEngine::LightFunc_FLAT() {
    RunMethodLook(kFlat);
}
void QVEngine::LightFunc_CGOURAUD() {
    RunMethodLook(kCGouraud);
}
void QVEngine::LightFunc_GOURAUD() {
    RunMethodLook(kGouraud);
}
void QVEngine::LightFunc_DECAL() {
    RunMethodLook(kDecal);
}
void QVEngine::LightFunc_XDECAL() {
    RunMethodLook(kXDecal);
}
void QVEngine::LightFunc_SPRITEFX() {
    RunMethodLook(kSpriteFx);
}
void QVEngine::LightFunc_TREES() {
    RunMethodLook(kTrees);
}
void QVEngine::LightFunc_IMPOSTOR() {
    RunMethodLook(kImpostor);
}
void QVEngine::LightFunc_CLOUDRENDER() {
    RunMethodLook(kCloud);
}
void QVEngine::LightFunc_CFLATTEXT() {
    RunMethodLook(kCFlatText);
}
void QVEngine::LightFunc_XCFLATTEXT() {
    RunMethodLook(kXCFlatText);
}
void QVEngine::LightFunc_FLATTEXT() {
    RunMethodLook(kFlatText);
}
void QVEngine::LightFunc_XFLATTEXT() {
    RunMethodLook(kXFlatText);
}
void QVEngine::LightFunc_CGOURAUDTEXT() {
    RunMethodLook(kCGouraudText);
}
void QVEngine::LightFunc_XCGOURAUDTEXT() {
    RunMethodLook(kXCGouraudText);
}
void QVEngine::LightFunc_GOURAUDTEXT() {
    RunMethodLook(kGouraudText);
}
void QVEngine::LightFunc_XGOURAUDTEXT() {
    RunMethodLook(kXGouraudText);
}
void QVEngine::LightFunc_TRANSTEXT() {
    RunMethodLook(kTransText);
}
void QVEngine::LightFunc_XTRANSTEXT() {
    RunMethodLook(kXTransText);
}
void QVEngine::LightFunc_XLIGHTMAPA() {
    RunMethodLook(kXLightmapA);
}
void QVEngine::LightFunc_LIGHTMAPA() {
    RunMethodLook(kLightmapA);
}
void QVEngine::LightFunc_LIGHTMAPM() {
    RunMethodLook(kLightmapM);
}
void QVEngine::LightFunc_TRANSGOUR() {
    RunMethodLook(kTransGour);
}
void QVEngine::LightFunc_TRANSGOURTEX() {
    RunMethodLook(kTransGourTex);
}
void QVEngine::LightFunc_RGBGOUR() {
    RunMethodLook(kRgbGour);
}
void QVEngine::LightFunc_RGBTEX() {
    RunMethodLook(kRgbTex);
}
void QVEngine::LightFunc_RGBGOUR_DYN() {
    RunMethodLook(kRgbGourDyn);
}
void QVEngine::LightFunc_RGBTEX_DYN() {
    RunMethodLook(kRgbTexDyn);
}
void QVEngine::LightFunc_WATER_SPECIAL() {
    RunMethodLook(kWater);
}

} // namespace Quorvane
