# Copies the built asset tree, adds the levels in rule_levels/ (each breaks one rule of play),
# saves the piece table with Windows line endings, and expects candy-lint to name every broken
# level and to read the table as it reads the original.
include(${CMAKE_CURRENT_LIST_DIR}/lint_expect.cmake)
file(REMOVE_RECURSE ${WORK})
file(COPY ${SHIPPED}/ DESTINATION ${WORK})
file(GLOB levels ${LEVELS}/*.json)
file(COPY ${levels} DESTINATION ${WORK}/gameLevel)
file(READ ${WORK}/FileCSV/CandyGameObj.csv table)
string(REPLACE "\r\n" "\n" table "${table}")
string(REPLACE "\n" "\r\n" table "${table}")
file(WRITE ${WORK}/FileCSV/CandyGameObj.csv "${table}")
set(expected
  "gameLevel/101.json: gemSpawnChance gives 0 matchable kinds a positive weight, and refills need at least two or the board never comes to rest"
  "gameLevel/102.json: piece \"E#T\" at row 3, column 3: a time piece on a moves level (\"levelTpye\" 1) adds seconds nothing counts"
  "gameLevel/102.json: ActionChance \"T\" puts time pieces on a moves level (\"levelTpye\" 1), where seconds count for nothing"
  "gameLevel/103.json: the target lists 5 kinds but the HUD shows 4, the rest count unseen"
  "gameLevel/103.json: target \"F\" can never be met: no such piece is on the board, gemSpawnChance never draws it and no piece turns into it"
  "gameLevel/104.json: target \"2\" can never be met: no cell of that kind is on the board or turns into it")
lint_expect(${WORK} expected "\n")
# Only the added levels are faulty: the shipped ones (but for their known faults) and the
# Windows-ended table pass.
include(${CMAKE_CURRENT_LIST_DIR}/known_faults.cmake)
lint_unknown_lines("${lint_out}" lines)
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^gameLevel/10[1-4]\\.json: ")
    message(FATAL_ERROR "candy-lint reported more than the broken levels:\n${lint_out}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
