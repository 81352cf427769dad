# The ".OCT" reader over arbitrary bytes. The entry file ends in .cc so that
# the world test program, which takes every .cpp, leaves it out.
vux_fuzz_target(fuzz_oct_tree RUNS 4000
  SOURCES ${CMAKE_SOURCE_DIR}/tests/engine/world/collision/fuzz/OctTreeFuzz.cc
  LIBS Quorvane6_8)
