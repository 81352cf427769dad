# Builds a font archive from DESCRIPTION with vuxfont and lists it with vuxlib:
# font.dat comes first with its 5260 bytes, then the glyph pages in order.
# A description with an unknown key is refused, naming its line.
#   cmake -DVUXFONT=<program> -DVUXLIB=<program> -DDESCRIPTION=<file> -DWORK=<folder> -P Builds.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

execute_process(COMMAND ${VUXFONT} ${DESCRIPTION} ${WORK}/font.pft RESULT_VARIABLE rc
                ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "vuxfont failed (${rc}): ${err}")
endif()
execute_process(COMMAND ${VUXLIB} list ${WORK}/font.pft RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out MATCHES "^FONT\\.DAT 5260\nFONTP0\\.TGA [0-9]+\n(FONTP[1-9]\\.TGA [0-9]+\n)*$")
  message(FATAL_ERROR "unexpected listing (${rc}): ${out}")
endif()

file(WRITE ${WORK}/bad.font "name bad\nfirst 32\nweight bold\n")
execute_process(COMMAND ${VUXFONT} ${WORK}/bad.font ${WORK}/bad.pft RESULT_VARIABLE rc
                ERROR_VARIABLE err)
if(rc EQUAL 0 OR NOT err MATCHES "line 3: unknown key 'weight'" OR EXISTS ${WORK}/bad.pft)
  message(FATAL_ERROR "a bad description was not refused (${rc}): ${err}")
endif()
file(REMOVE_RECURSE ${WORK})
