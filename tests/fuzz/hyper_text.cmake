# Page markup added to a page box on the game's skin and laid out.
vux_fuzz_target(fuzz_hyper_text RUNS 1000
  SOURCES ${CMAKE_SOURCE_DIR}/tests/fuzz/HyperTextFuzz.cpp
  LIBS vuxgame)
if(TARGET fuzz_hyper_text)
  target_compile_definitions(fuzz_hyper_text PRIVATE VUX_CONTENT_DIR="${CMAKE_SOURCE_DIR}/content")
  set_tests_properties(fuzz_hyper_text PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen;VUX_HEADLESS=1")
endif()
