# Builds a model from DESCRIPTION with vuxmodel: a root chunk as long as the
# file. A description with an unknown key, or with a count outside the shape
# builder's limits, is refused naming its line, and nothing is written.
#   cmake -DVUXMODEL=<program> -DDESCRIPTION=<file> -DWORK=<folder> -P Builds.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

execute_process(COMMAND ${VUXMODEL} ${DESCRIPTION} ${WORK}/model.qvo RESULT_VARIABLE rc
                ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "vuxmodel failed (${rc}): ${err}")
endif()
file(SIZE ${WORK}/model.qvo size)
file(READ ${WORK}/model.qvo head LIMIT 6 HEX)
if(size LESS 100 OR NOT head MATCHES "^0303")
  message(FATAL_ERROR "not a model file: ${head}, ${size} bytes")
endif()

foreach(bad "shape box\nsize 1 1 1\nshine 3\n|line 3: unknown key 'shine'"
            "shape cone\nsides 2\n|line 2: sides is outside 3..4096")
  string(REPLACE "|" ";" parts "${bad}")
  list(GET parts 0 text)
  list(GET parts 1 expected)
  file(WRITE ${WORK}/bad.model "${text}")
  execute_process(COMMAND ${VUXMODEL} ${WORK}/bad.model ${WORK}/bad.qvo RESULT_VARIABLE rc
                  ERROR_VARIABLE err)
  if(rc EQUAL 0 OR NOT err MATCHES "${expected}" OR EXISTS ${WORK}/bad.qvo)
    message(FATAL_ERROR "a bad description was not refused (${rc}): ${err}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
