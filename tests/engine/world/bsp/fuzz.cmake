# The BSP level readers over arbitrary bytes. The entry files end in .cc so
# that the world test program, which takes every .cpp, leaves them out.
vux_fuzz_target(fuzz_bsp_data RUNS 4000
  SOURCES ${CMAKE_SOURCE_DIR}/tests/engine/world/bsp/fuzz/BspDataFuzz.cc
  LIBS Quorvane6_8)
vux_fuzz_target(fuzz_shader_script RUNS 4000
  SOURCES ${CMAKE_SOURCE_DIR}/tests/engine/world/bsp/fuzz/ShaderScriptFuzz.cc
  LIBS Quorvane6_8)
