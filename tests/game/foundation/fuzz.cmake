# Fuzz targets of the table and XML readers. Their entry files end in .cc so
# that the test programs, which take every .cpp, leave them out.
set(_g ${CMAKE_SOURCE_DIR}/game/foundation)
vux_fuzz_target(fuzz_csv_fields RUNS 20000 SOURCES
  ${CMAKE_SOURCE_DIR}/tests/game/foundation/fuzz/CsvFieldsFuzz.cc
  ${_g}/files/CWFile.cpp
  ${_g}/files/CWMemFile.cpp
  ${_g}/fixed/FixedPos.cpp
  ${_g}/log/GameLog.cpp
  ${_g}/system/GameGlobals.cpp
  ${_g}/tables/CsvFields.cpp
  ${_g}/tables/IniMap.cpp
  ${_g}/tables/NumberText.cpp
  ${_g}/tables/TextLines.cpp
  ${_g}/text/FormatString.cpp
  ${_g}/text/GameTime.cpp
  ${_g}/text/SubString.cpp)
vux_fuzz_target(fuzz_xml_reader RUNS 6000 SOURCES
  ${CMAKE_SOURCE_DIR}/tests/game/foundation/fuzz/XmlReaderFuzz.cc
  ${_g}/xml/XmlEscape.cpp
  ${_g}/xml/XmlNode.cpp
  ${_g}/xml/XmlReader.cpp
  ${_g}/xml/XmlWriter.cpp)
foreach(_target fuzz_csv_fields)
  if(TARGET ${_target})
    target_link_libraries(${_target} PRIVATE vuxplatform)
  endif()
endforeach()
