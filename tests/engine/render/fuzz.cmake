# Vertex layout texts of model files: the format-flag and declaration readers
# over arbitrary text. The entry file ends in .cc so that the render test
# program, which takes every .cpp, leaves it out.
vux_fuzz_target(fuzz_vertex_layout RUNS 20000
  SOURCES ${CMAKE_SOURCE_DIR}/tests/engine/render/fuzz/VertexLayoutFuzz.cc
  LIBS Quorvane6_8)

# Render-style files over arbitrary bytes. The entry file ends in .cc so that
# the render test program, which takes every .cpp, leaves it out.
vux_fuzz_target(fuzz_render_style RUNS 4000
  SOURCES ${CMAKE_SOURCE_DIR}/tests/engine/render/fuzz/RenderStyleFuzz.cc
  LIBS Quorvane6_8)
