# The package reader on arbitrary stored images.
set(_game ${CMAKE_SOURCE_DIR}/game/foundation)
vux_fuzz_target(fuzz_package_reader RUNS 6000 SOURCES
  ${CMAKE_SOURCE_DIR}/tests/fuzz/PackageReaderFuzz.cpp
  ${_game}/fixed/FixedPos.cpp
  ${_game}/files/DataPackage.cpp
  ${_game}/files/DataPackageQuery.cpp
  ${_game}/files/IntegritySum.cpp
  ${_game}/files/PackageCipher.cpp
  ${_game}/files/PathText.cpp
  ${_game}/files/CWFile.cpp
  ${_game}/files/CWMemFile.cpp
  ${_game}/tables/CsvFields.cpp
  ${_game}/tables/TextLines.cpp
  ${_game}/tables/NumberText.cpp
  ${_game}/text/FormatString.cpp
  ${_game}/text/SubString.cpp
  ${_game}/log/GameLog.cpp
  ${_game}/system/GameGlobals.cpp
  ${_game}/tables/IniMap.cpp
  ${_game}/text/GameTime.cpp)
if(TARGET fuzz_package_reader)
  target_link_libraries(fuzz_package_reader PRIVATE vuxplatform ZLIB::ZLIB)
endif()
