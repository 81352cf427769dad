# Fuzz targets of the screen system's readers: condition texts (parsed and
# evaluated), courier.csv bytes, and layout rows of every widget keyword with
# gamefonts.csv rows, and whole screen tables opened and clicked by the screen
# manager and drawn, and both scenario officer lists over fuzzed scenario.ini and
# scenario.csv text. Their entry files end in .cc so that the
# test program, which takes every .cpp, leaves them out.
vux_fuzz_target(fuzz_ui_conditions RUNS 20000
  SOURCES ${CMAKE_SOURCE_DIR}/tests/game/screens/fuzz/UiConditionFuzz.cc
  LIBS vuxgame)
vux_fuzz_target(fuzz_courier_menus RUNS 10000
  SOURCES ${CMAKE_SOURCE_DIR}/tests/game/screens/fuzz/CourierMenusFuzz.cc
  LIBS vuxgame)
vux_fuzz_target(fuzz_screen_rows RUNS 10000
  SOURCES ${CMAKE_SOURCE_DIR}/tests/game/screens/fuzz/ScreenRowsFuzz.cc
  LIBS vuxgame)
vux_fuzz_target(fuzz_screen_tables RUNS 5000
  SOURCES ${CMAKE_SOURCE_DIR}/tests/game/screens/fuzz/ScreenTablesFuzz.cc
  LIBS vuxgame)
vux_fuzz_target(fuzz_scenario_officers RUNS 1000
  SOURCES ${CMAKE_SOURCE_DIR}/tests/game/screens/fuzz/ScenarioOfficersFuzz.cc
  LIBS vuxgame)
# The tables' screens are drawn with the demo content's fonts and pictures.
if(TARGET fuzz_screen_tables)
  target_compile_definitions(fuzz_screen_tables PRIVATE VUX_CONTENT_DIR="${CMAKE_SOURCE_DIR}/content")
  set_tests_properties(fuzz_screen_tables PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen;VUX_HEADLESS=1")
endif()
