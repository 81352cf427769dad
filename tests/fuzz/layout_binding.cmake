# Layout windows built from arbitrary widget trees and user strings: bound,
# clicked and closed, over the game's layout folder as the source tree has it.
vux_fuzz_target(fuzz_layout_binding RUNS 3000
  SOURCES ${CMAKE_SOURCE_DIR}/tests/fuzz/LayoutBindingFuzz.cpp
  LIBS vuxgame)
if(TARGET fuzz_layout_binding)
  target_compile_definitions(fuzz_layout_binding PRIVATE VUX_CONTENT_DIR="${CMAKE_SOURCE_DIR}/content")
  set_tests_properties(fuzz_layout_binding PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen;VUX_HEADLESS=1")
endif()
