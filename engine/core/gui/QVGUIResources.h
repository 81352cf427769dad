// What the GUI and the console draw with: pictures and fonts loaded from the
// GUI folder, a material, sprite and entity per picture shown as a screen
// overlay, and the depth of overlays and printed text in front of the active
// camera.
#pragma once

#include <cstdint>
#include <string>

namespace Quorvane {

class QVEntity;
class QVFont;
class QVMaterial;
class QVObject;
class QVTexture;

// The texture load option the GUI leaves behind once it has loaded a picture.
inline constexpr int32_t kGuiTextureFormat = 16;

// A picture's material (white, alpha 220, the texture, no environment map),
// its sprite and the entity that shows it; null where one could not be made.
struct QVGUIOverlayParts {
    QVMaterial* material = nullptr;
    QVObject* sprite = nullptr;
    QVEntity* entity = nullptr;
};

// Makes the start folder and then the GUI folder current.
void GoGuiFolder();
// Loads the texture from the current folder; a picture that cannot be read is
// reported in a message box.
QVTexture* LoadReportedTexture(const std::string& textureName);
// The same from the GUI folder, which stays current.
QVTexture* LoadGuiTexture(const std::string& textureName);
// The material and entity take the name; the sprite's texture coordinates
// cover the whole texture when `exact`, else the part the picture fills.
QVGUIOverlayParts CreateGuiOverlay(const std::string& name, QVTexture* texture, long renderMethod,
                                   bool exact);
// The active camera's near clip distance + 1.0; false, with an error in the
// log, when there is no active camera to draw in front of.
bool GuiOverlayDepth(float* depth);
// Shows the entity over the screen rectangle at the GUI's depth.
void ShowGuiOverlay(QVEntity* entity, long left, long top, long right, long bottom);
// The engine's font of that name, else one loaded from the current folder.
QVFont* FindOrLoadFont(const std::string& fontName);
// A colour component (0 to 255 as a float) as a byte, out-of-range values
// clamped.
uint8_t GuiColorByte(float value);

} // namespace Quorvane
