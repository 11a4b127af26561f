/*
 * Builds GL programs from vertex and fragment sources and sizes GL buffers. Compile makes one
 * shader and CreateProgram links two of them. A failure at either stage deletes what was made so
 * far, puts the driver's log in the caller's string and comes back as 0.
 */
#include "gl_util.h"

#include <vector>

namespace engine::gfx {

namespace {

GLuint Compile(GLenum kind, bool gles, const char* source, const char* defines, std::string& error) {
    const char* header = gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
    // GL joins the three strings in order. The version line has to lead, and `defines` needs its
    // own closing newline or it runs into the source.
    const char* parts[] = {header, defines, source};
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 3, parts, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // At least one zeroed byte, so an empty log still reads as a terminated string.
        std::vector<char> log(static_cast<size_t>(std::max(length, 1)));
        glGetShaderInfoLog(shader, length, nullptr, log.data());
        error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

GLuint CreateProgram(bool gles, const char* vertexSource, const char* fragmentSource, std::string& error,
                     const char* defines) {
    GLuint vs = Compile(GL_VERTEX_SHADER, gles, vertexSource, defines, error);
    if (!vs) return 0;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, gles, fragmentSource, defines, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // An attached shader is only marked for deletion here and goes when the program does, so
    // deleting the program later is enough.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(static_cast<size_t>(std::max(length, 1)));
        glGetProgramInfoLog(program, length, nullptr, log.data());
        error = std::string("shader link: ") + log.data();
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// Leaves `buffer` bound either way. Growing discards the old contents, so callers upload after
// this: with a capacity of 1000, asking for 1001 allocates 1500.
void ReserveBuffer(GLenum target, GLuint buffer, size_t bytes, size_t& capacity) {
    glBindBuffer(target, buffer);
    if (bytes <= capacity) return;
    // Grow by half again so a slowly rising count does not reallocate every frame.
    capacity = std::max(bytes, capacity + capacity / 2);
    glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
}

}  // namespace engine::gfx
