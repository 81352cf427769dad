# Fuzz targets of the screen system's readers: condition texts (parsed and
# evaluated), courier.csv bytes, and layout rows of every widget keyword with
# gamefonts.csv rows, and whole screen tables opened and clicked by the screen
# manager, and both scenario officer lists over fuzzed scenario.ini and
# scenario.csv text, and key codes typed into entry boxes. Their entry files end in .cc so that the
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
vux_fuzz_target(fuzz_edit_keys RUNS 3000
  SOURCES ${CMAKE_SOURCE_DIR}/tests/game/screens/fuzz/EditKeysFuzz.cc
  LIBS vuxgame)
if(TARGET fuzz_edit_keys)
  add_dependencies(fuzz_edit_keys content_fonts)
  target_compile_definitions(fuzz_edit_keys PRIVATE
                             VUX_CONTENT_BUILD_DIR="${CMAKE_BINARY_DIR}/content")
endif()
