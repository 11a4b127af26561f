#include "screenshot.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <system_error>

// Static, so the tests that read pictures with stb themselves link beside it.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace test {

bool Near(Rgb c, int r, int g, int b, int tolerance) {
    return std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance && std::abs(c.b - b) <= tolerance;
}

std::ostream& operator<<(std::ostream& os, Rgb c) { return os << "(" << c.r << "," << c.g << "," << c.b << ")"; }

Rgb Picture::At(int x, int y) const {
    const unsigned char* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return {p[0], p[1], p[2]};
}

Picture LoadPicture(const std::filesystem::path& path) {
    Picture picture;
    int channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &picture.width, &picture.height, &channels, 3);
    if (!data) return Picture{};
    picture.rgb.assign(data, data + static_cast<size_t>(picture.width) * picture.height * 3);
    stbi_image_free(data);
    return picture;
}

Picture DrawPicture(engine::Window& window, engine::World& world, const std::string& path) {
    // Tests run side by side, and some of them keep pictures under the same
    // names: each writes and reads a file of its own process, and only then
    // puts it in the named place, in one step.
    const std::string own = path + "." + std::to_string(::getpid()) + ".png";
    std::filesystem::remove(own);
    window.RequestScreenshot(own);
    window.Render(world);
    Picture picture = LoadPicture(own);
    EXPECT_FALSE(picture.rgb.empty()) << window.LastScreenshotError();
    if (picture.rgb.empty()) return picture;  // nothing to keep
    std::error_code error;
    std::filesystem::rename(own, path, error);
    EXPECT_FALSE(error) << "keeping " << own << " as " << path << ": " << error.message();
    return picture;
}

std::string Describe(const Box& b) {
    return std::to_string(b.count) + " pixels in x " + std::to_string(b.x0) + "…" + std::to_string(b.x1) + ", y " +
           std::to_string(b.y0) + "…" + std::to_string(b.y1);
}

Box Changes(const Picture& a, const Picture& b) {
    Box box;
    ForEachChange(a, b, [&](int x, int y) { box.Add(x, y); });
    return box;
}

std::map<std::string, std::string> GameEnvironment(const std::filesystem::path& root, bool window) {
    std::map<std::string, std::string> env{{"HOME", (root / "home").string()}, {"PATH", "/usr/bin:/bin"}};
    if (window) {
        env["SDL_VIDEODRIVER"] = "offscreen";
        env["SDL_AUDIODRIVER"] = "dummy";
    }
    return env;
}

}  // namespace test
