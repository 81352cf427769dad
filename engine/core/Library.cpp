/*
 * Gives the engine library's fixed name as a static string.
 */
#include "engine/core/Library.h"

namespace Quorvane {

const char* LibraryName() { return "Quorvane6_8"; }

} // namespace Quorvane
