// The command line of candy: the input's lines are the arguments.
#include <sstream>
#include <vector>

#include "FuzzSupport.h"
#include "Options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> words{"candy"};
    std::istringstream lines(fuzz::text(data, size));
    // The program name counts towards the 64, so at most 63 lines are taken.
    for (std::string line; std::getline(lines, line) && words.size() < 64;) words.push_back(line);
    // The pointers are collected after the last push_back, since a reallocation of words would
    // leave them dangling.
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    CandyOptions options;
    std::string error;
    (void)parseCandyOptions(static_cast<int>(words.size()), argv.data(), options, error);
    return 0;
}
