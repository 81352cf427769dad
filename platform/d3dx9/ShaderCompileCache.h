// Shader compiles kept for the run, keyed by the preprocessed text (which
// holds the macros given at creation), the entry point and the profile, so
// that a level's effects compile once however often they are created. A
// refusal is kept with its messages too. Bounded, so that generated texts
// cannot grow it without end.
#pragma once

#include "platform/d3dx9/SpirvToGlsl.h"

#include <optional>
#include <string>

namespace plat::d3dx9 {

struct CachedCompile {
    std::optional<CompiledShader> compiled; // nothing when the text was refused
    std::string errors;
};

std::optional<CachedCompile> FindCompiled(const std::string& text, const std::string& entry,
                                          DWORD version);
void KeepCompiled(const std::string& text, const std::string& entry, DWORD version,
                  const CachedCompile& result);
// Forgets every kept compile (a benchmark's cold start).
void ForgetCompiledShaders();

} // namespace plat::d3dx9
