# candy-lint on the built asset tree: it may report only the known faults of shipped levels
# (known_shipped.txt), so that any new fault fails here.
include(${CMAKE_CURRENT_LIST_DIR}/known_faults.cmake)
execute_process(COMMAND ${LINT} --assets ${ASSETS} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 AND NOT rc EQUAL 1)
  message(FATAL_ERROR "candy-lint exited with ${rc}\n${out}${err}")
endif()
lint_unknown_lines("${out}" unknown)
if(unknown)
  list(JOIN unknown "\n" text)
  message(FATAL_ERROR "candy-lint reported faults in the shipped content:\n${text}")
endif()
