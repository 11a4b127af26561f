#pragma once
// Shader and buffer helpers shared by the scene and interface renderers.
// Shaders are written in the subset common to GLSL 3.30 core and GLSL ES
// 3.00; the version line is put in front for the context in use.

#include <epoxy/gl.h>

#include <string>

namespace engine::gfx {

/// Compiles and links a program, with `defines` ("#define X\n" lines) put
/// before both sources; 0 with `error` set when it fails.
GLuint CreateProgram(bool gles, const char* vertexSource, const char* fragmentSource, std::string& error,
                     const char* defines = "");
/// Grows `buffer` (bound to `target`) to hold at least `bytes`, keeping capacity in `capacity`.
void ReserveBuffer(GLenum target, GLuint buffer, size_t bytes, size_t& capacity);

}  // namespace engine::gfx
