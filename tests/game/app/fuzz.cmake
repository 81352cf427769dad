# Fuzz target of the command parser, the key-binding split and the record's
# text form.
vux_fuzz_target(fuzz_command_parser RUNS 20000
  SOURCES ${CMAKE_SOURCE_DIR}/tests/game/app/fuzz/CommandParserFuzz.cc
  LIBS vuxgame)
# Fuzz targets of the sound-effect table's rows and of wave files loaded by
# the sound device.
vux_fuzz_target(fuzz_sfx_table RUNS 20000
  SOURCES ${CMAKE_SOURCE_DIR}/tests/game/app/fuzz/SfxTableFuzz.cc
  LIBS vuxgame)
vux_fuzz_target(fuzz_wave_load RUNS 5000
  SOURCES ${CMAKE_SOURCE_DIR}/tests/game/app/fuzz/WaveLoadFuzz.cc
  LIBS vuxgame)
# Fuzz target of the key bindings of "keyboard.csv".
vux_fuzz_target(fuzz_keyboard_csv RUNS 20000
  SOURCES ${CMAKE_SOURCE_DIR}/tests/game/app/fuzz/KeyboardCsvFuzz.cc
  LIBS vuxgame)
