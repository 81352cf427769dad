// GUI controls bound to engine variables: a checkbox that shows whether its
// variable is non-zero, and a slider whose draggable button sets its
// variable within a range.
#pragma once

#include "engine/core/gui/QVGUIElements.h"

namespace Quorvane {

class QVGUICheckbox : public QVGUIElement {
public:
    QVGUICheckbox(const std::string& elementName, const std::string& tickedTexture,
                  const std::string& offTextureName, long atX, long atY, long w, long h,
                  long method, long scale);
    // Shows the ticked or the off texture by the variable's value.
    void Paint(long parentX, long parentY) override;
    void SetVariable(const std::string& variableName) { variable = variableName; }

    // The material, sprite and entity stay registered with the engine.
    QVObject* sprite = nullptr;
    QVEntity* entity = nullptr;
    QVMaterial* material = nullptr;
    int32_t renderMethod = 0;
    // The textures are shared by name: left to the engine's resource list.
    QVTexture* texture = nullptr; // ticked
    std::string offTextureName;
    std::string variable;
    QVTexture* offTexture = nullptr;
};

class QVGUISlider : public QVGUIElement {
public:
    QVGUISlider(const std::string& elementName, const std::string& lineTexture,
                const std::string& buttonTexture, long atX, long atY, long w, long h,
                long buttonWidth, long buttonHeight, long method, long scale);
    ~QVGUISlider() override;
    void Paint(long parentX, long parentY) override;
    void SetVariable(const std::string& variableName);
    void SetRange(float low, float high) {
        minimum = low;
        maximum = high;
    }
    void SetVertical();
    void ComputeButtonPosition();
    void ComputeValue();

    std::string variable;
    std::string lineTextureName;
    std::string buttonTextureName;
    QVGUIBitmap* lineBitmap = nullptr;   // an element of the window
    QVGUIBitmap* buttonBitmap = nullptr; // an element of the window
    int32_t renderMethod = 0;
    float minimum = 0.0f;
    float maximum = 1.0f;
    int32_t vertical = 0;
    float fallbackValue = 0.0f;

private:
    // The position along the track, 0 to 1; 0 for an empty range.
    float Fraction(float value) const;
};

} // namespace Quorvane
