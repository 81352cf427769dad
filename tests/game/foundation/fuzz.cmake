# Fuzz targets of the table and XML readers. Their entry files end in .cc so
# that the test programs, which take every .cpp, leave them out.
vux_fuzz_target(fuzz_csv_fields RUNS 20000
  SOURCES ${CMAKE_SOURCE_DIR}/tests/game/foundation/fuzz/CsvFieldsFuzz.cc
  LIBS vuxgame)
vux_fuzz_target(fuzz_xml_reader RUNS 6000
  SOURCES ${CMAKE_SOURCE_DIR}/tests/game/foundation/fuzz/XmlReaderFuzz.cc
  LIBS vuxgame)
vux_fuzz_target(fuzz_upnp_texts RUNS 6000
  SOURCES ${CMAKE_SOURCE_DIR}/tests/game/foundation/fuzz/UpnpTextsFuzz.cc
  LIBS vuxgame)
