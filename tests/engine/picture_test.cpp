// Decoding downloaded pictures: PNG and JPEG become RGBA pixels; anything
// broken, too large or of another kind is refused with a reason.

#include <engine/picture.h>

#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

void Append(void* context, void* data, int size) {
    auto* out = static_cast<Bytes*>(context);
    const auto* p = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), p, p + size);
}

// A picture whose every pixel tells where it is: red = x, green = y.
Bytes Pixels(int width, int height, int channels) {
    Bytes pixels(static_cast<std::size_t>(width) * height * channels);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * channels];
            const std::uint8_t values[4] = {static_cast<std::uint8_t>(x * 40), static_cast<std::uint8_t>(y * 80), 200,
                                            static_cast<std::uint8_t>(255 - x)};
            for (int c = 0; c < channels; ++c) p[c] = values[c];
        }
    return pixels;
}

Bytes Png(int width, int height, int channels = 4) {
    Bytes out;
    const Bytes pixels = Pixels(width, height, channels);
    stbi_write_png_to_func(Append, &out, width, height, channels, pixels.data(), width * channels);
    return out;
}

Bytes Jpeg(int width, int height) {
    Bytes out;
    const Bytes pixels = Pixels(width, height, 3);
    stbi_write_jpg_to_func(Append, &out, width, height, 3, pixels.data(), 95);
    return out;
}

// A PNG whose header claims another size; the decoder checks no checksums.
Bytes PngClaiming(std::uint32_t width, std::uint32_t height) {
    Bytes png = Png(1, 1);
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
        png[20 + i] = static_cast<std::uint8_t>(height >> (24 - 8 * i));
    }
    return png;
}

// A PNG whose first data chunk claims to be 2 GiB long.
Bytes PngWithOverlongChunk() {
    Bytes png = Png(1, 1);
    // Signature (8) and header chunk (25): the data chunk's length comes next.
    png[33] = 0x7f;
    png[34] = png[35] = png[36] = 0xff;
    return png;
}

// A JPEG whose frame header claims another size.
Bytes JpegClaiming(std::uint16_t width, std::uint16_t height) {
    Bytes jpg = Jpeg(8, 8);
    for (std::size_t i = 2; i + 8 < jpg.size(); ++i)
        if (jpg[i] == 0xff && (jpg[i + 1] == 0xc0 || jpg[i + 1] == 0xc2)) {
            jpg[i + 5] = height >> 8;
            jpg[i + 6] = height & 0xff;
            jpg[i + 7] = width >> 8;
            jpg[i + 8] = width & 0xff;
            return jpg;
        }
    ADD_FAILURE() << "no frame header in the JPEG";
    return jpg;
}

// A JPEG whose first Huffman table claims 16 × 255 codes.
Bytes JpegWithOverfullTable() {
    Bytes jpg = Jpeg(8, 8);
    for (std::size_t i = 2; i + 21 < jpg.size(); ++i)
        if (jpg[i] == 0xff && jpg[i + 1] == 0xc4) {
            for (std::size_t k = 0; k < 16; ++k) jpg[i + 5 + k] = 255;
            return jpg;
        }
    ADD_FAILURE() << "no Huffman table in the JPEG";
    return jpg;
}

// An 8×8 JPEG in CMYK colours, as a print shop's tools write them.
const Bytes kCmykJpeg = {
    0xff, 0xd8, 0xff, 0xee, 0x00, 0x0e, 0x41, 0x64, 0x6f, 0x62, 0x65, 0x00, 0x64, 0x00, 0x00, 0x00, 0x00, 0x02, 0xff, 0xdb, 0x00, 0x43, 0x00, 0x0d,
    0x09, 0x0a, 0x0b, 0x0a, 0x08, 0x0d, 0x0b, 0x0a, 0x0b, 0x0e, 0x0e, 0x0d, 0x0f, 0x13, 0x20, 0x15, 0x13, 0x12, 0x12, 0x13, 0x27, 0x1c, 0x1e, 0x17,
    0x20, 0x2e, 0x29, 0x31, 0x30, 0x2e, 0x29, 0x2d, 0x2c, 0x33, 0x3a, 0x4a, 0x3e, 0x33, 0x36, 0x46, 0x37, 0x2c, 0x2d, 0x40, 0x57, 0x41, 0x46, 0x4c,
    0x4e, 0x52, 0x53, 0x52, 0x32, 0x3e, 0x5a, 0x61, 0x5a, 0x50, 0x60, 0x4a, 0x51, 0x52, 0x4f, 0xff, 0xdb, 0x00, 0x43, 0x01, 0x0e, 0x0e, 0x0e, 0x13,
    0x11, 0x13, 0x26, 0x15, 0x15, 0x26, 0x4f, 0x35, 0x2d, 0x35, 0x4f, 0x4f, 0x4f, 0x4f, 0x4f, 0x4f, 0x4f, 0x4f, 0x4f, 0x4f, 0x4f, 0x4f, 0x4f, 0x4f,
    0x4f, 0x4f, 0x4f, 0x4f, 0x4f, 0x4f, 0x4f, 0x4f, 0x4f, 0x4f, 0x4f, 0x4f, 0x4f, 0x4f, 0x4f, 0x4f, 0x4f, 0x4f, 0x4f, 0x4f, 0x4f, 0x4f, 0x4f, 0x4f,
    0x4f, 0x4f, 0x4f, 0x4f, 0x4f, 0x4f, 0x4f, 0x4f, 0x4f, 0x4f, 0x4f, 0x4f, 0xff, 0xc0, 0x00, 0x14, 0x08, 0x00, 0x08, 0x00, 0x08, 0x04, 0x01, 0x22,
    0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01, 0x04, 0x22, 0x00, 0xff, 0xc4, 0x00, 0x16, 0x00, 0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x06, 0xff, 0xc4, 0x00, 0x20, 0x10, 0x00, 0x01, 0x04, 0x01, 0x04, 0x03, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x03, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x51, 0x71, 0x81, 0xff, 0xc4, 0x00, 0x15,
    0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x03, 0xff, 0xc4, 0x00, 0x1c, 0x11,
    0x00, 0x03, 0x00, 0x01, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x02, 0x03, 0x00, 0x11, 0x14, 0x21, 0x41,
    0xf1, 0xff, 0xda, 0x00, 0x0e, 0x04, 0x01, 0x00, 0x02, 0x11, 0x03, 0x11, 0x04, 0x00, 0x00, 0x3f, 0x00, 0xcd, 0xc9, 0xa5, 0x98, 0x63, 0x7d, 0xca,
    0x96, 0x23, 0x95, 0xa5, 0x80, 0xbe, 0x37, 0x31, 0xd9, 0x69, 0x70, 0x3d, 0xf1, 0xd6, 0x47, 0x1e, 0x70, 0x7a, 0xe4, 0x02, 0x22, 0x8d, 0xe8, 0x45,
    0x4a, 0x1e, 0x74, 0xf7, 0x0d, 0xba, 0x52, 0x8e, 0x5b, 0xa2, 0x72, 0x7d, 0x3d, 0x5e, 0xd5, 0x8b, 0x72, 0x65, 0xec, 0x86, 0xd4, 0x67, 0x3b, 0x0b,
    0x08, 0x0e, 0x3e, 0xbe, 0x22, 0x22, 0xff, 0xd9,
};

Bytes Cut(Bytes b, std::size_t keep) {
    b.resize(keep);
    return b;
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST(PictureTest, PngPixelsArriveExactlyAndRowsFromTheTop) {
    std::string error;
    const engine::Picture p = engine::DecodePicture(Png(3, 2), {}, &error);
    ASSERT_TRUE(p.IsValid()) << error;
    EXPECT_EQ(p.width, 3);
    EXPECT_EQ(p.height, 2);
    EXPECT_EQ(p.rgba, Pixels(3, 2, 4));
}

TEST(PictureTest, FewerChannelsBecomeOpaqueRgba) {
    for (int channels : {1, 2, 3}) {
        SCOPED_TRACE(channels);
        const engine::Picture p = engine::DecodePicture(Png(4, 2, channels));
        ASSERT_TRUE(p.IsValid());
        ASSERT_EQ(p.rgba.size(), 4u * 2 * 4);
        // Pixel (1, 1): grey and grey-alpha pictures repeat their first channel.
        const std::uint8_t* px = &p.rgba[(1 * 4 + 1) * 4];
        EXPECT_EQ(px[0], 40);
        EXPECT_EQ(px[3], channels == 2 ? 80 : 255);
    }
}

TEST(PictureTest, JpegDecodesCloseToItsPixels) {
    const engine::Picture p = engine::DecodePicture(Jpeg(16, 8));
    ASSERT_TRUE(p.IsValid());
    EXPECT_EQ(p.width, 16);
    EXPECT_EQ(p.height, 8);
    const Bytes expected = Pixels(16, 8, 3);
    // A lossy format: each channel within a few steps, alpha opaque.
    for (std::size_t i = 0; i < 16 * 8; ++i) {
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(p.rgba[i * 4 + c], expected[i * 3 + c], 12) << i;
        EXPECT_EQ(p.rgba[i * 4 + 3], 255);
    }
}

TEST(PictureTest, SizesUpToTheLimitAreAccepted) {
    EXPECT_TRUE(engine::DecodePicture(Png(engine::kPictureSideLimit, 1)).IsValid());
    EXPECT_TRUE(engine::DecodePicture(Png(1, engine::kPictureSideLimit)).IsValid());
    const engine::PictureLimits small{.maxWidth = 3, .maxHeight = 2, .maxBytes = 4096};
    EXPECT_TRUE(engine::DecodePicture(Png(3, 2), small).IsValid());
}

TEST(PictureTest, AnythingElseIsRefusedWithAReason) {
    std::mt19937 random(7);
    Bytes noise(4096);
    for (auto& b : noise) b = static_cast<std::uint8_t>(random());
    Bytes pngNoise = Png(1, 1);
    pngNoise.resize(8);
    pngNoise.insert(pngNoise.end(), noise.begin(), noise.end());
    Bytes jpegNoise = {0xff, 0xd8, 0xff};
    jpegNoise.insert(jpegNoise.end(), noise.begin(), noise.end());
    const Bytes png = Png(32, 32);
    const engine::PictureLimits small{.maxWidth = 2, .maxHeight = 2, .maxBytes = 4096};
    const engine::PictureLimits tight{.maxWidth = 64, .maxHeight = 64, .maxBytes = 16};

    struct Case {
        const char* name;
        Bytes bytes;
        engine::PictureLimits limits;
        const char* reason;
    };
    const Case cases[] = {
        {"nothing", {}, {}, "not a PNG or JPEG"},
        {"text", Text("<common><link/></common>"), {}, "not a PNG or JPEG"},
        {"GIF", Text("GIF89a\x01\x00\x01\x00\x00\x00\x00;"), {}, "not a PNG or JPEG"},
        {"BMP", Text("BM\x3a\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00"), {}, "not a PNG or JPEG"},
        {"noise", noise, {}, "not a PNG or JPEG"},
        {"PNG signature alone", Cut(png, 8), {}, "broken picture"},
        {"PNG cut in its header", Cut(png, 20), {}, "broken picture"},
        {"PNG cut in its pixels", Cut(png, png.size() / 2), {}, "broken picture"},
        {"PNG signature then noise", pngNoise, {}, "broken picture"},
        {"PNG chunk longer than the file", PngWithOverlongChunk(), {}, "chunk runs past the end"},
        {"JPEG marker then noise", jpegNoise, {}, "broken picture"},
        {"JPEG cut in its header", Cut(Jpeg(16, 16), 40), {}, "broken picture"},
        {"PNG one wider than the limit", Png(engine::kPictureSideLimit + 1, 1), {}, "2049x1 pixels is above"},
        {"PNG one taller than the limit", Png(1, engine::kPictureSideLimit + 1), {}, "1x2049 pixels is above"},
        {"PNG claiming 100000 square", PngClaiming(100000, 100000), {}, "100000x100000 pixels is above"},
        {"PNG claiming 2^32-1 wide", PngClaiming(0xffffffffu, 1), {}, "4294967295x1 pixels is above"},
        {"PNG claiming no width", PngClaiming(0, 1), {}, "broken picture"},
        {"JPEG claiming 60000 square", JpegClaiming(60000, 60000), {}, "60000x60000 pixels is above"},
        {"JPEG with an overfull Huffman table", JpegWithOverfullTable(), {}, "broken picture"},
        {"JPEG cut in its pixels", Cut(Jpeg(64, 64), Jpeg(64, 64).size() / 2), {}, "broken picture"},
        {"JPEG without its end", Cut(Jpeg(16, 16), Jpeg(16, 16).size() - 2), {}, "broken picture"},
        {"JPEG in CMYK", kCmykJpeg, {}, "CMYK colours are not supported"},
        {"JPEG claiming no width", JpegClaiming(0, 8), {}, "broken picture"},
        {"wider than a caller's limit", Png(3, 2), small, "3x2 pixels is above the limit of 2x2"},
        {"more bytes than a caller's limit", Png(1, 1), tight, "bytes is above the limit of 16"},
        {"limits of nothing", Png(1, 1), {.maxWidth = 0}, "out of range"},
        {"limits above the largest", Png(1, 1), {.maxHeight = engine::kPictureSideLimit + 1}, "out of range"},
        {"byte limit above the largest", Png(1, 1), {.maxBytes = engine::kPictureByteLimit + 1}, "out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const engine::Picture p = engine::DecodePicture(c.bytes, c.limits, &error);
        EXPECT_FALSE(p.IsValid());
        EXPECT_TRUE(p.rgba.empty());
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(PictureTest, MoreBytesThanTheLargestPictureAreRefusedUnread) {
    Bytes huge = Png(1, 1);
    huge.resize(engine::kPictureByteLimit + 1);
    std::string error;
    EXPECT_FALSE(engine::DecodePicture(huge, {}, &error).IsValid());
    EXPECT_NE(error.find("above the limit of 8388608"), std::string::npos) << error;
}

}  // namespace
