/*
 * Builds program paths and runs shell commands, unpacking the wait status so that exit 3 returns
 * 3.
 */
#include "support/Program.h"

#include <sys/wait.h>

#include <cstdlib>

namespace fixture {

std::string program(const std::string& name) {
    return std::string(CANDY_BIN_DIR) + "/" + name;
}

int runCommand(const std::string& commandLine) {
    const int status = std::system(commandLine.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace fixture
