// candy-lint: checks the level files, definition tables and sound table of a content tree and prints one
// "file: what is wrong" line per problem. Exit status 0 when all is well, 1 when anything is
// wrong, 2 on a usage error.
#include <cstdio>
#include <cstring>
#include <string>

#include "LintChecks.h"
#include "engine/base/Log.h"

namespace {

int usage(const char* self, bool asked) {
    std::fprintf(
        asked ? stdout : stderr,
        "usage: %s [--assets DIR]\n  checks the tables in DIR/FileCSV, DIR/FileJSON/audio.json, the tutorial "
        "list and scripts in DIR/FileJSON\n  and every DIR/gameLevel/*.json\n  (default DIR: the build's "
        "asset tree); prints \"file: what is wrong\" lines "
        "and exits with 1 when there are any\n",
        self);
    return asked ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string root = CANDY_DEFAULT_ASSET_DIR;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--assets") == 0 && i + 1 < argc) {
            root = argv[++i];
            if (root.empty()) {
                std::fprintf(stderr, "%s: --assets needs a folder\n", argv[0]);
                return usage(argv[0], false);
            }
        } else {
            return usage(argv[0], std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0);
        }
    }
    engine::setLogQuiet(true);
    const LintResult result = lintContent(root);
    for (const LintProblem& p : result.problems) std::printf("%s: %s\n", p.file.c_str(), p.what.c_str());
    const size_t n = result.problems.size();
    if (n) {
        std::fprintf(stderr, "candy-lint: %zu problem%s in %s\n", n, n == 1 ? "" : "s", root.c_str());
        return 1;
    }
    std::fprintf(stderr, "candy-lint: %zu level files and the tables in %s are fine\n", result.levelFiles,
                 root.c_str());
    return 0;
}
