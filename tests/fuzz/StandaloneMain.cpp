// Runs a fuzz target once over each file or folder named on the command line, without libFuzzer:
// the regression run of the corpus in the ordinary sanitizer build.
#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {
int runFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string s = bytes.str();
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(s.data()), s.size());
    return 1;
}

int run(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        std::fprintf(stderr, "%s: no such file or folder\n", path.c_str());
        return -1;
    }
    if (!S_ISDIR(st.st_mode)) return runFile(path);
    std::vector<std::string> names;
    if (DIR* dir = opendir(path.c_str())) {
        while (dirent* e = readdir(dir))
            if (e->d_name[0] != '.') names.push_back(e->d_name);
        closedir(dir);
    }
    int n = 0;
    for (const std::string& name : names) {
        const int r = run(path + "/" + name);
        if (r < 0) return r;
        n += r;
    }
    return n;
}
}  // namespace

int main(int argc, char** argv) {
    int n = 0;
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-') continue;  // libFuzzer options, meaningless here
        const int r = run(argv[i]);
        if (r < 0) return 1;
        n += r;
    }
    std::printf("ran %d inputs\n", n);
    return 0;
}
