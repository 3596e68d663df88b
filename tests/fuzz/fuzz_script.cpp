// Input scripts: read and checked whole.
#include "FuzzSupport.h"
#include "ScriptRunner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    ScriptRunner script;
    std::string error;
    (void)script.parse(fuzz::text(data, size), "fuzz.script", &error);
    return 0;
}
