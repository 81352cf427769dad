# Runs the game program once without a display (it closes after its first
# main-menu frame) in the game folder GAME with its user data in WORK, and
# checks that it ended with 0 after starting completely and showing the menu,
# with no error in its log, and told the terminal where the log is.
#   cmake -DPROGRAM=... -DGAME=... -DWORK=... -P StartVuxkt.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${PROGRAM} "-P\"${WORK}\"" WORKING_DIRECTORY ${GAME}
                RESULT_VARIABLE result OUTPUT_VARIABLE output TIMEOUT 120)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "VUXKT ended with ${result}")
endif()
file(READ ${WORK}/VuxKT/VuxKT.log log)
if(NOT log MATCHES "VuxKT Loaded")
  message(FATAL_ERROR "VUXKT did not finish starting:\n${log}")
endif()
if(NOT log MATCHES "Main menu shown")
  message(FATAL_ERROR "VUXKT showed no main menu:\n${log}")
endif()
if(NOT log MATCHES "Shut down")
  message(FATAL_ERROR "VUXKT did not shut down in order:\n${log}")
endif()
if(log MATCHES "ERROR")
  message(FATAL_ERROR "VUXKT logged an error:\n${log}")
endif()
if(NOT output MATCHES "closed after the main menu; log: [^\n]*/VuxKT/VuxKT.log\n")
  message(FATAL_ERROR "VUXKT did not say where its log is:\n${output}")
endif()
