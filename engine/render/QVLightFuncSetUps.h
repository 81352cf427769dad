// The device set-ups of the first family of render methods, one per look.
#pragma once

namespace Quorvane::setup {

void SetUpWire();
void SetUpFlat();
void SetUpGouraud();
void SetUpDecal();
void SetUpXDecal();
void SetUpTrees();
void SetUpImpostor();
void SetUpCloud();
void SetUpFlatText();
void SetUpGouraudText();
void SetUpXFlatText();
void SetUpXGouraudText();
void SetUpTransText();
void SetUpXTransText();
void SetUpXLightmapA();
void SetUpLightmapA();
void SetUpLightmapM();
void SetUpTransGour();
void SetUpTransGourTex();
void SetUpRgbGour();
void SetUpRgbTex();
void SetUpRgbGourDyn();
void SetUpRgbTexDyn();

} // namespace Quorvane::setup
