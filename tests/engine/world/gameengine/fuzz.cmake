# The level information reader and the object script parser over arbitrary
# bytes. The entry files end in .cc so that the world test program, which
# takes every .cpp, leaves them out.
vux_fuzz_target(fuzz_level_info RUNS 4000
  SOURCES ${CMAKE_SOURCE_DIR}/tests/engine/world/gameengine/fuzz/LevelInfoFuzz.cc
  LIBS Quorvane6_8)
vux_fuzz_target(fuzz_object_script RUNS 4000
  SOURCES ${CMAKE_SOURCE_DIR}/tests/engine/world/gameengine/fuzz/ObjectScriptFuzz.cc
  LIBS Quorvane6_8)
