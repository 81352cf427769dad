# Fuzz targets of the screen system's readers: condition texts (parsed and
# evaluated) and courier.csv bytes. Their entry files end in .cc so that the
# test program, which takes every .cpp, leaves them out.
vux_fuzz_target(fuzz_ui_conditions RUNS 20000
  SOURCES ${CMAKE_SOURCE_DIR}/tests/game/screens/fuzz/UiConditionFuzz.cc
  LIBS vuxgame)
vux_fuzz_target(fuzz_courier_menus RUNS 10000
  SOURCES ${CMAKE_SOURCE_DIR}/tests/game/screens/fuzz/CourierMenusFuzz.cc
  LIBS vuxgame)
