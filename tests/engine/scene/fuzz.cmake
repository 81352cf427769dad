# Model files: the engine's model reader over arbitrary bytes, seeded with
# written models. The entry file ends in .cc so that the scene test program,
# which takes every .cpp, leaves it out.
vux_fuzz_target(fuzz_model_reader RUNS 6000
  SOURCES ${CMAKE_SOURCE_DIR}/tests/engine/scene/fuzz/ModelReaderFuzz.cc
  LIBS Quorvane6_8)
