#include <engine/picture.h>

#include <fmt/format.h>

#include <climits>
#include <cstring>

// Kept private to this file (static functions): other parts of the program
// may compile the decoder in for themselves.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_HDR
#define STBI_NO_LINEAR
#define STBI_FAILURE_USERMSG
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace engine {

namespace {

Picture Refuse(std::string* error, std::string reason) {
    if (error) *error = std::move(reason);
    return {};
}

bool IsPng(std::span<const std::uint8_t> b) {
    static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    return b.size() >= sizeof kSignature && std::memcmp(b.data(), kSignature, sizeof kSignature) == 0;
}

// The size a PNG's header chunk gives, read directly: the decoder itself
// calls a very large picture merely unknown.
bool PngHeaderSize(std::span<const std::uint8_t> b, std::uint32_t& width, std::uint32_t& height) {
    if (b.size() < 24 || std::memcmp(&b[12], "IHDR", 4) != 0) return false;
    auto word = [&](std::size_t at) {
        return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 | b[at + 3];
    };
    width = word(16);
    height = word(20);
    return true;
}

bool IsJpeg(std::span<const std::uint8_t> b) { return b.size() >= 3 && b[0] == 0xff && b[1] == 0xd8 && b[2] == 0xff; }

}  // namespace

Picture DecodePicture(std::span<const std::uint8_t> bytes, const PictureLimits& limits, std::string* error) {
    if (limits.maxWidth < 1 || limits.maxWidth > kPictureSideLimit || limits.maxHeight < 1 ||
        limits.maxHeight > kPictureSideLimit || limits.maxBytes < 1 || limits.maxBytes > kPictureByteLimit)
        return Refuse(error, fmt::format("picture limits of {}x{} pixels and {} bytes are out of range "
                                         "(1 to {} pixels a side, 1 to {} bytes)",
                                         limits.maxWidth, limits.maxHeight, limits.maxBytes, kPictureSideLimit,
                                         kPictureByteLimit));
    if (bytes.size() > limits.maxBytes)
        return Refuse(error,
                      fmt::format("picture of {} bytes is above the limit of {}", bytes.size(), limits.maxBytes));
    if (!IsPng(bytes) && !IsJpeg(bytes)) return Refuse(error, "not a PNG or JPEG picture");
    static_assert(kPictureByteLimit <= INT_MAX, "the decoder counts bytes in an int");
    const int length = static_cast<int>(bytes.size());

    std::uint32_t pngWidth = 0, pngHeight = 0;
    if (IsPng(bytes) && PngHeaderSize(bytes, pngWidth, pngHeight) &&
        (pngWidth > static_cast<std::uint32_t>(limits.maxWidth) ||
         pngHeight > static_cast<std::uint32_t>(limits.maxHeight)))
        return Refuse(error, fmt::format("picture of {}x{} pixels is above the limit of {}x{}", pngWidth, pngHeight,
                                         limits.maxWidth, limits.maxHeight));

    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(bytes.data(), length, &width, &height, &channels))
        return Refuse(error, fmt::format("broken picture: {}", stbi_failure_reason()));
    if (width <= 0 || height <= 0 || width > limits.maxWidth || height > limits.maxHeight)
        return Refuse(error, fmt::format("picture of {}x{} pixels is above the limit of {}x{}", width, height,
                                         limits.maxWidth, limits.maxHeight));

    int decodedWidth = 0, decodedHeight = 0;
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), length, &decodedWidth, &decodedHeight, &channels, 4);
    if (!pixels) return Refuse(error, fmt::format("broken picture: {}", stbi_failure_reason()));
    // The decoder reads the size again from the same header; a file that
    // says otherwise the second time is not trusted.
    if (decodedWidth != width || decodedHeight != height) {
        stbi_image_free(pixels);
        return Refuse(error, "broken picture: its size changed while it was decoded");
    }
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.rgba.assign(pixels, pixels + static_cast<std::size_t>(width) * height * 4);
    stbi_image_free(pixels);
    return picture;
}

}  // namespace engine
