# Fuzz targets of the screen system's readers: condition texts (parsed and
# evaluated), courier.csv bytes, and layout rows of every widget keyword with
# gamefonts.csv rows, and whole screen tables opened and clicked by the screen
# manager and drawn, both scenario officer lists over fuzzed scenario.ini and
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
# The tables' screens are drawn with the demo content's fonts and pictures.
if(TARGET fuzz_screen_tables)
  target_compile_definitions(fuzz_screen_tables PRIVATE VUX_CONTENT_DIR="${CMAKE_SOURCE_DIR}/content")
  set_tests_properties(fuzz_screen_tables PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen;VUX_HEADLESS=1")
endif()
vux_fuzz_target(fuzz_screen_text RUNS 5000
  SOURCES ${CMAKE_SOURCE_DIR}/tests/game/screens/fuzz/ScreenTextFuzz.cc
  LIBS vuxgame)
vux_fuzz_target(fuzz_edit_keys RUNS 500
  SOURCES ${CMAKE_SOURCE_DIR}/tests/game/screens/fuzz/EditKeysFuzz.cc
  LIBS vuxgame)
# The entry boxes are drawn with the default game font, which this tree
# builds with its own copy of the font builder.
if(TARGET fuzz_edit_keys)
  set(_font_tool ${CMAKE_SOURCE_DIR}/tools/vuxfont)
  add_executable(fuzz_vuxfont EXCLUDE_FROM_ALL ${_font_tool}/main.cpp
                 ${_font_tool}/FontDescription.cpp ${_font_tool}/GlyphPages.cpp)
  target_include_directories(fuzz_vuxfont PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(fuzz_vuxfont PRIVATE Quorvane6_8)
  set(_font ${CMAKE_BINARY_DIR}/fuzz-content/game.pft)
  add_custom_command(OUTPUT ${_font}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/fuzz-content
                     COMMAND fuzz_vuxfont ${CMAKE_SOURCE_DIR}/content/Base/Graphics/Fonts/game.font
                             ${_font}
                     DEPENDS fuzz_vuxfont ${CMAKE_SOURCE_DIR}/content/Base/Graphics/Fonts/game.font)
  add_custom_target(fuzz_edit_keys_font DEPENDS ${_font})
  add_dependencies(fuzz_edit_keys fuzz_edit_keys_font)
  target_compile_definitions(fuzz_edit_keys PRIVATE VUX_EDIT_FUZZ_FONT="${_font}")
endif()
