# The heightmap file reader over arbitrary bytes. The entry file ends in .cc
# so that the world test program, which takes every .cpp, leaves it out.
vux_fuzz_target(fuzz_heightmap RUNS 4000
  SOURCES ${CMAKE_SOURCE_DIR}/tests/engine/world/terrain/fuzz/HeightmapFuzz.cc
  LIBS Quorvane6_8)
