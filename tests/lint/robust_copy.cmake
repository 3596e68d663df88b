# Copies the shipped content and plants the inputs that once crashed candy-lint or passed it
# though the game could not play them; expects each to be reported and candy-lint to end normally.
include(${CMAKE_CURRENT_LIST_DIR}/lint_expect.cmake)
file(REMOVE_RECURSE ${WORK})
file(COPY ${SHIPPED}/FileCSV ${SHIPPED}/FileJSON ${SHIPPED}/gameLevel DESTINATION ${WORK})
file(WRITE ${WORK}/FileJSON/audio.json "[]")
set(n 30)
foreach(input nested-150000 board-65536 spawn-int-max one-kind two-kinds all-walls)
  math(EXPR n "${n} + 1")
  configure_file(${CORPUS}/regress-${input}.json ${WORK}/gameLevel/${n}.json COPYONLY)
endforeach()
file(WRITE ${WORK}/../lint-outside.json "{}")
file(CREATE_LINK ${WORK}/../lint-outside.json ${WORK}/gameLevel/40.json SYMBOLIC)
set(expected
  "FileJSON/audio.json: needs an object with a \"soundUrl\" array"
  "gameLevel/31.json: arrays and objects nested more than 200 deep"
  "gameLevel/32.json: the board has 4294967296 positions, at most 81"
  "gameLevel/33.json: \"gemSpawnChance.A\" is 2147483647, outside"
  "gameLevel/34.json: \"gemSpawnChance\" spawns only 1 kind that matches (A)"
  "gameLevel/35.json: \"gemSpawnChance\" spawns only 2 kinds that match (A, B)"
  "gameLevel/36.json: no cell of the board holds a piece: every tile is a wall or void"
  "gameLevel/40.json: refused: outside the content folder")
lint_expect(${WORK} expected "")
execute_process(COMMAND ${LINT} --assets "" RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
if(NOT rc EQUAL 2)
  message(FATAL_ERROR "candy-lint --assets \"\" exited with ${rc}, 2 expected")
endif()
