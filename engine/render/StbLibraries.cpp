// The single-file picture decoder and encoder (libstb-dev's headers), compiled once here. They are
// not our code: the build compiles this file without our warning flags.
#define STBI_NO_STDIO
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
