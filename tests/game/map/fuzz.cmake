# Fuzz targets of the map definition, ground grayscale, sprite and
# decoration readers. Their entry files end in .cc so that the test
# programs, which take every .cpp, leave them out.
vux_fuzz_target(fuzz_map_csv RUNS 20000
  SOURCES ${CMAKE_SOURCE_DIR}/tests/game/map/fuzz/MapCsvFuzz.cc
  LIBS vuxgame)
vux_fuzz_target(fuzz_grayscale RUNS 20000
  SOURCES ${CMAKE_SOURCE_DIR}/tests/game/map/fuzz/GrayscaleFuzz.cc
  LIBS vuxgame)
vux_fuzz_target(fuzz_packed_list RUNS 20000
  SOURCES ${CMAKE_SOURCE_DIR}/tests/game/map/fuzz/PackedListFuzz.cc
  LIBS vuxgame)
vux_fuzz_target(fuzz_sprite_tables RUNS 20000
  SOURCES ${CMAKE_SOURCE_DIR}/tests/game/map/fuzz/SpriteTablesFuzz.cc
  LIBS vuxgame)
vux_fuzz_target(fuzz_efx_table RUNS 20000
  SOURCES ${CMAKE_SOURCE_DIR}/tests/game/map/fuzz/EfxFuzz.cc
  LIBS vuxgame)
vux_fuzz_target(fuzz_decor_rows RUNS 5000
  SOURCES ${CMAKE_SOURCE_DIR}/tests/game/map/fuzz/DecorRowsFuzz.cc
  LIBS vuxgame)
