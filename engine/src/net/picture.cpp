#include <engine/picture.h>

#include <fmt/format.h>

#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstring>

// JPEG goes to libjpeg-turbo: the JPEG half of the stb decoder we could use
// here writes and reads outside its tables on broken Huffman data, which a
// fuzzer finds within minutes. PNG stays with stb.
#include <jpeglib.h>

// Kept private to this file (static functions): other parts of the program
// may compile the decoder in for themselves.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_HDR
#define STBI_NO_LINEAR
#define STBI_FAILURE_USERMSG
// The decoder copies zero bytes to a buffer not yet allocated for an empty
// PNG data chunk: a no-op that the sanitizer's null-argument check calls
// undefined. That one check is off for the decoder's functions only.
#ifdef __clang__
#pragma clang attribute push(__attribute__((no_sanitize("nonnull-attribute"))), apply_to = function)
#endif
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb_image.h>
#pragma GCC diagnostic pop
#ifdef __clang__
#pragma clang attribute pop
#endif

namespace engine {

namespace {

// A progressive JPEG may hold any number of scans, each a pass over the
// whole picture; real ones have about ten.
constexpr int kJpegScanLimit = 100;
// Working memory libjpeg may take for one picture (progressive pictures keep
// every coefficient); a 2048×2048 colour picture needs about 25 MiB.
constexpr long kJpegMemoryLimit = 64L << 20;

Picture Refuse(std::string* error, std::string reason) {
    if (error) *error = std::move(reason);
    return {};
}

std::string TooLarge(std::uint64_t width, std::uint64_t height, const PictureLimits& limits) {
    return fmt::format("picture of {}x{} pixels is above the limit of {}x{}", width, height, limits.maxWidth,
                       limits.maxHeight);
}

bool IsPng(std::span<const std::uint8_t> b) {
    static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    return b.size() >= sizeof kSignature && std::memcmp(b.data(), kSignature, sizeof kSignature) == 0;
}

bool IsJpeg(std::span<const std::uint8_t> b) { return b.size() >= 3 && b[0] == 0xff && b[1] == 0xd8 && b[2] == 0xff; }

std::uint32_t Word(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}

// The size a PNG's header chunk gives, read directly: the decoder itself
// calls a very large picture merely unknown.
bool PngHeaderSize(std::span<const std::uint8_t> b, std::uint32_t& width, std::uint32_t& height) {
    if (b.size() < 24 || std::memcmp(&b[12], "IHDR", 4) != 0) return false;
    width = Word(b, 16);
    height = Word(b, 20);
    return true;
}

// Walks the chunks the way the decoder does, up to the end chunk: the decoder
// allocates what a data chunk's length claims before it finds the file too
// short, so a tiny file could make it reserve gigabytes.
bool PngChunksFit(std::span<const std::uint8_t> b) {
    std::size_t at = 8;
    while (b.size() - at >= 8) {
        const std::uint64_t length = Word(b, at);
        if (length + 12 > b.size() - at) return false;
        if (std::memcmp(&b[at + 4], "IEND", 4) == 0) return true;
        at += 12 + length;
    }
    return true;  // ends between chunks (or inside a chunk's first bytes): the decoder says so itself
}

Picture DecodePng(std::span<const std::uint8_t> bytes, const PictureLimits& limits, std::string* error) {
    std::uint32_t headerWidth = 0, headerHeight = 0;
    if (PngHeaderSize(bytes, headerWidth, headerHeight) &&
        (headerWidth > static_cast<std::uint32_t>(limits.maxWidth) ||
         headerHeight > static_cast<std::uint32_t>(limits.maxHeight)))
        return Refuse(error, TooLarge(headerWidth, headerHeight, limits));
    if (!PngChunksFit(bytes)) return Refuse(error, "broken picture: a PNG chunk runs past the end of the file");
    static_assert(kPictureByteLimit <= INT_MAX, "the decoder counts bytes in an int");
    const int length = static_cast<int>(bytes.size());

    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(bytes.data(), length, &width, &height, &channels))
        return Refuse(error, fmt::format("broken picture: {}", stbi_failure_reason()));
    if (width <= 0 || height <= 0 || width > limits.maxWidth || height > limits.maxHeight)
        return Refuse(error, TooLarge(width, height, limits));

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

// libjpeg reports errors by calling back; the callbacks jump back to the
// decoding function, whose frame holds nothing that needs destroying.
struct JpegErrors {
    jpeg_error_mgr manager;
    jpeg_progress_mgr progress;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void JpegFail(j_common_ptr c) {
    auto* e = reinterpret_cast<JpegErrors*>(c->err);
    (*c->err->format_message)(c, e->message);
    std::longjmp(e->jump, 1);
}

// A warning means corrupt data libjpeg would paper over (a truncated file
// comes out padded in grey): refused like an error.
void JpegMessage(j_common_ptr c, int level) {
    if (level < 0) JpegFail(c);
}

void JpegProgress(j_common_ptr c) {
    auto* d = reinterpret_cast<j_decompress_ptr>(c);
    if (d->input_scan_number > kJpegScanLimit) {
        auto* e = reinterpret_cast<JpegErrors*>(c->err);
        std::snprintf(e->message, sizeof e->message, "more than %d scans", kJpegScanLimit);
        std::longjmp(e->jump, 1);
    }
}

// Fills `out` (sized by the caller once the header is read) or sets `message`.
// Only plain data lives in this frame, so the jumps back skip no destructor.
enum class JpegOutcome { Ok, Broken, TooLarge, Unsupported };
JpegOutcome DecodeJpegInto(std::span<const std::uint8_t> bytes, const PictureLimits& limits, Picture& out,
                           JpegErrors& errors) {
    // Zeroed, so that a failure inside jpeg_create_decompress finds nothing to free.
    jpeg_decompress_struct c = {};
    c.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = JpegFail;
    errors.manager.emit_message = JpegMessage;
    errors.message[0] = '\0';
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&c);
        return JpegOutcome::Broken;
    }
    jpeg_create_decompress(&c);
    c.mem->max_memory_to_use = kJpegMemoryLimit;
    errors.progress.progress_monitor = JpegProgress;
    c.progress = &errors.progress;
    jpeg_mem_src(&c, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&c, TRUE);
    if (c.image_width > static_cast<unsigned>(limits.maxWidth) ||
        c.image_height > static_cast<unsigned>(limits.maxHeight)) {
        out.width = static_cast<int>(c.image_width);
        out.height = static_cast<int>(c.image_height);
        jpeg_destroy_decompress(&c);
        return JpegOutcome::TooLarge;
    }
    if (c.jpeg_color_space == JCS_CMYK || c.jpeg_color_space == JCS_YCCK) {
        jpeg_destroy_decompress(&c);
        return JpegOutcome::Unsupported;
    }
    c.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&c);
    if (c.output_components != 4 || c.output_width != c.image_width || c.output_height != c.image_height) {
        std::snprintf(errors.message, sizeof errors.message, "its size changed while it was decoded");
        jpeg_destroy_decompress(&c);
        return JpegOutcome::Broken;
    }
    out.width = static_cast<int>(c.output_width);
    out.height = static_cast<int>(c.output_height);
    out.rgba.resize(static_cast<std::size_t>(out.width) * out.height * 4);
    while (c.output_scanline < c.output_height) {
        JSAMPROW row = &out.rgba[static_cast<std::size_t>(c.output_scanline) * out.width * 4];
        jpeg_read_scanlines(&c, &row, 1);
    }
    jpeg_finish_decompress(&c);
    jpeg_destroy_decompress(&c);
    return JpegOutcome::Ok;
}

Picture DecodeJpeg(std::span<const std::uint8_t> bytes, const PictureLimits& limits, std::string* error) {
    Picture picture;
    JpegErrors errors;
    switch (DecodeJpegInto(bytes, limits, picture, errors)) {
    case JpegOutcome::Ok: return picture;
    case JpegOutcome::TooLarge: return Refuse(error, TooLarge(picture.width, picture.height, limits));
    case JpegOutcome::Unsupported: return Refuse(error, "JPEG pictures in CMYK colours are not supported");
    case JpegOutcome::Broken: break;
    }
    return Refuse(error, fmt::format("broken picture: {}", errors.message));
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
    if (IsPng(bytes)) return DecodePng(bytes, limits, error);
    if (IsJpeg(bytes)) return DecodeJpeg(bytes, limits, error);
    return Refuse(error, "not a PNG or JPEG picture");
}

}  // namespace engine
