# The preprocessor and the effect-file reader over arbitrary text. The entry file ends in .cc so
# that the platform test program, which takes every .cpp, leaves it out.
vux_fuzz_target(fuzz_effect_parser RUNS 20000 SOURCES
  ${CMAKE_SOURCE_DIR}/tests/platform/d3dx9/fuzz/EffectParserFuzz.cc
  ${CMAKE_SOURCE_DIR}/platform/d3dx9/EffectParser.cpp
  ${CMAKE_SOURCE_DIR}/platform/d3dx9/EffectLexer.cpp
  ${CMAKE_SOURCE_DIR}/platform/d3dx9/EffectStates.cpp
  ${CMAKE_SOURCE_DIR}/platform/d3dx9/EffectTokenReader.cpp
  ${CMAKE_SOURCE_DIR}/platform/d3dx9/StateExpressionReader.cpp
  ${CMAKE_SOURCE_DIR}/platform/d3dx9/EffectTypeNames.cpp
  ${CMAKE_SOURCE_DIR}/platform/d3dx9/Preprocessor.cpp
  ${CMAKE_SOURCE_DIR}/platform/d3dx9/PreprocessedText.cpp
  ${CMAKE_SOURCE_DIR}/platform/d3dx9/PreprocessorExpression.cpp
  ${CMAKE_SOURCE_DIR}/platform/d3dx9/PreprocessTokens.cpp
  ${CMAKE_SOURCE_DIR}/platform/d3dx9/MacroTable.cpp
  ${CMAKE_SOURCE_DIR}/platform/win32/Path.cpp)
