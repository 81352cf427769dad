# The shader compiler over arbitrary text: the first byte picks the profile,
# the rest is the text, compiled from "main". The entry file ends in .cc so
# that the platform test program, which takes every .cpp, leaves it out. Each
# compile starts a child process, so the run is kept short.
vux_fuzz_target(fuzz_shader_compiler RUNS 300 SOURCES
  ${CMAKE_SOURCE_DIR}/tests/platform/d3dx9/fuzz/ShaderCompilerFuzz.cc
  LIBS vuxplatform)
