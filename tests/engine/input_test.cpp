// Keys as the frame sees them: a key is down for every frame it was down in,
// however briefly, and pressed once per press, whatever the device's events
// did between two frames.

#include "scene_fixture.h"

#include <engine/input.h>
#include <engine/world.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

/// What a frame step read of the key "space": "D" held this frame, "P" pressed this frame.
class KeyReader : public engine::ComponentOf<KeyReader> {
public:
    static constexpr const char* kTypeName = "KeyReader";
    std::vector<std::string> seen;
    void OnFrameStep(float) override {
        engine::Input& input = GetWorld().GetInput();
        const int key = input.KeyId("space");
        seen.push_back(std::string(input.Key(key) ? "D" : "-") + (input.KeyDown(key) ? "P" : "-"));
    }
};

/// The devices' stage of each frame: sets the key as the events before that frame had it, in order.
class EventFeed {
public:
    explicit EventFeed(std::vector<std::vector<bool>> frames) : frames_(std::move(frames)) {}
    bool operator()(engine::World& world) {
        engine::Input& input = world.GetInput();
        if (next_ < frames_.size())
            for (bool down : frames_[next_]) input.SetKey(input.KeyId("space"), down);
        ++next_;
        return true;
    }

private:
    std::vector<std::vector<bool>> frames_;
    size_t next_ = 0;
};

class InputTest : public test::SceneFixture {
protected:
    InputTest() {
        LoadTestScene([this](engine::World& w, engine::Scene&) { reader = &w.CreateObject("Reader").Add<KeyReader>(); });
        Step();
        reader->seen.clear();
    }
    KeyReader* reader = nullptr;
};

struct EventCase {
    const char* what;
    /// The key's events before each frame: true down, false up.
    std::vector<std::vector<bool>> events;
    /// What each frame read.
    std::vector<std::string> seen;
};

TEST_F(InputTest, EveryPressIsSeenOnceHoweverShortItWas) {
    const EventCase cases[] = {
        {"down and up before one frame", {{true, false}, {}}, {"DP", "--"}},
        {"two taps before one frame", {{true, false, true, false}, {}}, {"DP", "--"}},
        {"held over frames", {{true}, {}, {false}, {}}, {"DP", "D-", "--", "--"}},
        {"let go and down again before one frame", {{true}, {false, true}, {}, {false}}, {"DP", "DP", "D-", "--"}},
        {"up and down again before the next frame", {{true, false}, {true}, {false}}, {"DP", "DP", "--"}},
    };
    for (const EventCase& c : cases) {
        SCOPED_TRACE(c.what);
        reader->seen.clear();
        world->SetInputStage(engine::InputStage::Devices, EventFeed(c.events));
        for (size_t i = 0; i < c.seen.size(); ++i) world->Frame(test::kFrame);
        EXPECT_EQ(reader->seen, c.seen);
    }
}

}  // namespace
