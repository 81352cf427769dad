// Hands the game's data packages to the engine's file system: once registered,
// every engine library whose name ends in ".vux" is read through the package
// registry's hooks.
#pragma once
#include "engine/core/files/QVFileSystem.h"

bool RegisterPackageLoader(Quorvane::QVFileSystem& files);
