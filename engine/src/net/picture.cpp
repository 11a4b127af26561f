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

// The decoder we build on trusts the code counts of a JPEG's Huffman tables
// and writes past its tables when one table claims more than 256 codes.
// Wherever the decoder meets such a table segment, the file holds the bytes
// FF C4 there, so every FF C4 is read here the way the decoder would read a
// table segment (bytes past the end read as zero, as it reads them). The
// walks may overlap in a hostile file, hence the budget.
bool JpegTablesFit(std::span<const std::uint8_t> b, std::string& reason) {
    auto byte = [&](std::size_t at) -> unsigned { return at < b.size() ? b[at] : 0; };
    constexpr std::size_t kBudget = std::size_t{4} << 20;
    std::size_t walked = 0;
    for (std::size_t i = 0; i + 1 < b.size(); ++i) {
        if (b[i] != 0xff || b[i + 1] != 0xc4) continue;
        std::size_t at = i + 2;
        long left = static_cast<long>(byte(at) << 8 | byte(at + 1)) - 2;
        at += 2;
        while (left > 0 && at < b.size()) {
            const unsigned kind = byte(at++);
            if ((kind >> 4) > 1 || (kind & 15) > 3) break;  // the decoder refuses the file there itself
            unsigned codes = 0;
            for (int k = 0; k < 16; ++k) codes += byte(at++);
            if (codes > 256) {
                reason = fmt::format("broken picture: a Huffman table claims {} codes", codes);
                return false;
            }
            at += codes;
            left -= 17 + static_cast<long>(codes);
            walked += 17 + codes;
        }
        if (walked > kBudget) {
            reason = "broken picture: too many Huffman tables";
            return false;
        }
    }
    return true;
}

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

    if (std::string reason; IsJpeg(bytes) && !JpegTablesFit(bytes, reason)) return Refuse(error, std::move(reason));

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
