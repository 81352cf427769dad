# Malformed library archives: the engine's archive reader and file over
# arbitrary bytes.
set(_core ${CMAKE_SOURCE_DIR}/engine/core)
vux_fuzz_target(fuzz_library_archive RUNS 4000 SOURCES
  ${CMAKE_SOURCE_DIR}/tests/fuzz/LibraryArchiveFuzz.cpp
  ${_core}/QVEngine.cpp ${_core}/QVLog.cpp ${_core}/QVString.cpp ${_core}/QVTimer.cpp
  ${_core}/QVVars.cpp ${_core}/QVMath.cpp
  ${_core}/files/QVFile.cpp ${_core}/files/QVFileSystem.cpp
  ${_core}/files/QVFileSystemArchive.cpp ${_core}/files/QVFileSystemZip.cpp)
if(TARGET fuzz_library_archive)
  target_link_libraries(fuzz_library_archive PRIVATE vuxplatform PkgConfig::MINIZIP ZLIB::ZLIB)
endif()
