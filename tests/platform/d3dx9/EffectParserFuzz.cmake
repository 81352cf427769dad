# The effect-file reader over arbitrary text. The entry file ends in .cc so
# that the platform test program, which takes every .cpp, leaves it out.
vux_fuzz_target(fuzz_effect_parser RUNS 20000 SOURCES
  ${CMAKE_SOURCE_DIR}/tests/platform/d3dx9/fuzz/EffectParserFuzz.cc
  ${CMAKE_SOURCE_DIR}/platform/d3dx9/EffectParser.cpp
  ${CMAKE_SOURCE_DIR}/platform/d3dx9/EffectLexer.cpp
  ${CMAKE_SOURCE_DIR}/platform/d3dx9/EffectStates.cpp
  ${CMAKE_SOURCE_DIR}/platform/d3dx9/EffectTypeNames.cpp)
