#pragma once
// Reads the frame being drawn back from GL and writes it as a PNG.

#include <string>

namespace engine::gfx {

/// Writes the current framebuffer (`width` × `height` pixels) to `path`; false with `error` set when it fails.
bool WriteFramebufferPng(const std::string& path, int width, int height, std::string& error);

}  // namespace engine::gfx
