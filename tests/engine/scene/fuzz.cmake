# Model files: the engine's model reader over arbitrary bytes, seeded with
# written models. The entry file ends in .cc so that the scene test program,
# which takes every .cpp, leaves it out.
vux_fuzz_target(fuzz_model_reader RUNS 6000
  SOURCES ${CMAKE_SOURCE_DIR}/tests/engine/scene/fuzz/ModelReaderFuzz.cc
  LIBS Quorvane6_8)

# The foreign model readers over arbitrary bytes, seeded with the cubes and
# scenes the test support writes; the scene target serves "cube.lwo".
foreach(_reader 3DS LWO LWS)
  string(TOLOWER ${_reader} _lower)
  vux_fuzz_target(fuzz_${_lower}_reader RUNS 6000
    SOURCES ${CMAKE_SOURCE_DIR}/tests/engine/scene/fuzz/Foreign${_reader}Fuzz.cc
    LIBS Quorvane6_8)
endforeach()

# Character files: the first byte picks the loader (keyframe, skin, morph,
# weight and bind-matrix files, character, motion and particle scripts).
vux_fuzz_target(fuzz_character_files RUNS 6000
  SOURCES ${CMAKE_SOURCE_DIR}/tests/engine/scene/fuzz/CharacterFilesFuzz.cc
  LIBS Quorvane6_8)
