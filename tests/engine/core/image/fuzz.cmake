# One fuzz target per picture decoder, over arbitrary bytes. The entry file
# ends in .cc so that the engine test program, which takes every .cpp,
# leaves it out.
set(_image ${CMAKE_SOURCE_DIR}/engine/core/image)
set(_entry ${CMAKE_SOURCE_DIR}/tests/engine/core/image/fuzz/ImageReaderFuzz.cc)
foreach(_reader TGA BMP PCX HDR PNG JPEG DDS)
  string(TOLOWER ${_reader} _name)
  set(_sources ${_image}/QVImageBytes.cpp ${_image}/QVImage${_reader}.cpp)
  if(_reader STREQUAL "DDS")
    list(APPEND _sources ${_image}/QVImageDDSDecode.cpp)
  endif()
  vux_fuzz_target(fuzz_image_${_name} RUNS 6000 SOURCES ${_entry} ${_sources})
  if(TARGET fuzz_image_${_name})
    target_compile_definitions(fuzz_image_${_name} PRIVATE VUX_FUZZ_${_reader})
    target_link_libraries(fuzz_image_${_name} PRIVATE JPEG::JPEG PNG::PNG Imath::Imath)
  endif()
endforeach()
