// The display modes the hub enumerated, read as typed records up to the
// table's end marker.
#pragma once
#include "engine/core/QVDeviceTables.h"

#include <span>

namespace Quorvane {

class QVEngine;

// The modes in table order; empty before the first enumeration.
std::span<const QVVideoMode> DisplayModes(const QVEngine& engine);

} // namespace Quorvane
