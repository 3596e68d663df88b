# Runs candy-lint on ASSETS; expects exit status 1 and every line of EXPECT_FILE in its output.
include(${CMAKE_CURRENT_LIST_DIR}/lint_expect.cmake)
file(STRINGS ${EXPECT_FILE} expected)
lint_expect(${ASSETS} expected "\n")
