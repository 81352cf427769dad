# Libraries from the system. Each is looked up once here; later parts of the
# tree link the imported targets.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SDL2 REQUIRED)
# OpenGL 3.3 core: the gl device backend.
find_package(OpenGL REQUIRED COMPONENTS OpenGL)
# glslang and SPIRV-Cross: shader text to SPIR-V to GLSL for the shader compiler.
find_package(glslang CONFIG REQUIRED)
pkg_check_modules(SPIRV_CROSS REQUIRED IMPORTED_TARGET spirv-cross-c-shared)
add_library(vux_shader_compiler INTERFACE)
target_link_libraries(vux_shader_compiler INTERFACE glslang::glslang glslang::SPIRV
                      glslang::glslang-default-resource-limits PkgConfig::SPIRV_CROSS)
target_compile_definitions(vux_shader_compiler INTERFACE ENABLE_HLSL)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(MPG123 REQUIRED IMPORTED_TARGET libmpg123)
if(NOT VUX_SANITIZE STREQUAL "fuzz")
  find_package(GTest REQUIRED)
endif()
if(VUX_BENCH AND VUX_SANITIZE STREQUAL "" OR VUX_BENCH AND VUX_SANITIZE STREQUAL "address")
  find_package(benchmark REQUIRED)
endif()
# zlib and minizip: zip files as engine libraries and the engine's zip writer.
find_package(ZLIB REQUIRED)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
# nettle: the platform's cipher, hash and data-protection stand-ins.
pkg_check_modules(NETTLE REQUIRED IMPORTED_TARGET nettle)
pkg_check_modules(ENET REQUIRED IMPORTED_TARGET libenet)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
# libjpeg, libpng and Imath's half: the engine's picture readers and writers.
find_package(JPEG REQUIRED)
find_package(PNG REQUIRED)
find_package(Imath CONFIG REQUIRED)
# pugixml: the packed sprite sheets' property lists.
find_package(pugixml REQUIRED)
# MyGUI: the layout windows of the game, drawn through the game's own platform.
pkg_check_modules(MYGUI REQUIRED IMPORTED_TARGET MYGUI)
