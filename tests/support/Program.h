#pragma once
// The built programs (candy, candy-sim, candy-lint) run as a user runs them, through the shell.
#include <string>

namespace fixture {

// The program's path in the build's bin folder.
std::string program(const std::string& name);
// Runs a shell command line; its exit status, or -1 when it did not exit normally.
int runCommand(const std::string& commandLine);

}  // namespace fixture
