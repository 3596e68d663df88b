/*
 * Builds shader programs and picture textures for the GPU paths. linkProgram compiles both
 * sources, fixes the attribute slots, links, and lets the shaders go. Both the compile and the
 * link step report through one helper that logs and deletes a failed object, so callers see either
 * a usable id or 0. The caller owns the ids returned and must delete them.
 */
#include "engine/render/GlObjects.h"

#include <GLES2/gl2.h>

#include "engine/base/Log.h"

namespace engine {
namespace gl {

namespace {

// Whether a shader compiled or a program linked (`status`); if not, logs the driver's message
// under `who` and deletes the object.
bool succeeded(GLuint object, GLenum status, void (*get)(GLuint, GLenum, GLint*),
               void (*getLog)(GLuint, GLsizei, GLsizei*, GLchar*), void (*remove)(GLuint), const char* who,
               const char* fault) {
    GLint ok = 0;
    get(object, status, &ok);
    if (ok) return true;
    // Zeroed, so the log line still prints a terminated string if the driver writes nothing.
    char info[1024] = {0};
    getLog(object, sizeof info - 1, nullptr, info);
    log("%s: %s: %s", who, fault, info);
    remove(object);
    return false;
}

GLuint compile(const char* who, GLenum type, const char* source) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    return succeeded(s, GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog, glDeleteShader, who,
                     "shader does not compile")
               ? s
               : 0;
}

}  // namespace

unsigned linkProgram(const char* who, const char* vertexSource, const char* fragmentSource,
                     std::initializer_list<const char*> attributes) {
    GLuint vs = compile(who, GL_VERTEX_SHADER, vertexSource);
    GLuint fs = compile(who, GL_FRAGMENT_SHADER, fragmentSource);
    // Either shader may have compiled alone, so the surviving one is deleted here.
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    GLuint slot = 0;
    // Slot bindings take effect at link time, so they must come before glLinkProgram.
    for (const char* name : attributes) glBindAttribLocation(program, slot++, name);
    glLinkProgram(program);
    // The program keeps what it needs; the shaders go once it is linked.
    glDeleteShader(vs);
    glDeleteShader(fs);
    return succeeded(program, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog, glDeleteProgram, who,
                     "shaders do not link")
               ? program
               : 0;
}

unsigned newTexture(int width, int height, const void* pixels) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    // GL's default minifying filter expects mipmaps; without this line the texture would be
    // incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    return t;
}

}  // namespace gl
}  // namespace engine
