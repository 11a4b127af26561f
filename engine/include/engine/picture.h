#pragma once
// Pictures from bytes in memory (a download, say): PNG and JPEG only,
// decoded into RGBA. Hand the pixels to ContentLibrary::SetTexture to draw them.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

/// Widest and tallest picture accepted by default, pixels.
inline constexpr int kPictureSideLimit = 2048;
/// Most bytes of an encoded picture accepted by default (8 MiB).
inline constexpr std::size_t kPictureByteLimit = std::size_t{8} << 20;

/// What DecodePicture accepts. Each limit must lie in 1 … its default.
struct PictureLimits {
    int maxWidth = kPictureSideLimit;
    int maxHeight = kPictureSideLimit;
    std::size_t maxBytes = kPictureByteLimit;
};

/// RGBA pixels, 8 bits per channel, rows from the top.
struct Picture {
    int width = 0, height = 0;
    /// width × height × 4 bytes.
    std::vector<std::uint8_t> rgba;
    bool IsValid() const { return width > 0 && height > 0; }
};

/// Decodes PNG or JPEG `bytes`. More bytes or a wider or taller picture than
/// `limits` allow, another format, a broken file, or limits out of range
/// give an invalid Picture, with the reason in `error` when given; the size
/// is read from the header first, so a too large picture is never decoded.
/// Any thread.
Picture DecodePicture(std::span<const std::uint8_t> bytes, const PictureLimits& limits = {},
                      std::string* error = nullptr);

}  // namespace engine
