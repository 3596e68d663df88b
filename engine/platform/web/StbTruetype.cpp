// libstb-dev's single-file font rasteriser, compiled once here. It is not our code: the build
// compiles this file without our warning flags.
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
