#pragma once
// The GL ES 2 objects every GPU path makes the same way: a shader program from its two sources,
// and a picture texture. Both need a current context.
#include <initializer_list>

namespace engine {
namespace gl {

// Compiles the vertex and fragment shaders and links them, attribute i bound to slot i. 0, with a
// log line that starts with `who` and gives the driver's message, when either shader does not
// compile or the program does not link.
unsigned linkProgram(const char* who, const char* vertexSource, const char* fragmentSource,
                     std::initializer_list<const char*> attributes);

// An RGBA texture of width x height holding `pixels` (rows packed; null: contents undefined),
// filtered linearly and clamped at its edges: no mipmaps, so any size works on ES 2 and WebGL 1.
// It is left bound to GL_TEXTURE_2D.
unsigned newTexture(int width, int height, const void* pixels);

}  // namespace gl
}  // namespace engine
