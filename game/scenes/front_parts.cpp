/*
 * Builds the shared pieces of the front-end scenes on top of the widget helpers. The Place
 * functions unpack a WidgetRect into the anchor, position and size that the Create functions take,
 * so scenes can pass layout entries whole. PlaceButton needs a SoundManager, so a scene calls
 * BuildSoundManager before it places buttons.
 */
#include <game/scenes/front_parts.h>

#include <game/core/widgets.h>

namespace game {

using engine::Object;
using engine::World;
using frontend::SoundManager;

SoundManager& BuildSoundManager(World& world, Object* parent) {
    Object& root = world.CreateObject("SoundManager", parent);
    auto& sound = root.Add<SoundManager>();
    struct Player {
        const char* name;
        const char* clip;
        bool loop;
        engine::AudioSource* SoundManager::*field;
    };
    // Each row names the child object, its clip, whether it loops and the SoundManager field that
    // will point at it. Object and clip names differ in places: "CarSelection" plays "switchGear".
    // Only the music and ambience rows loop.
    const Player players[] = {
        {"MenuMusic", "menuMusic", true, &SoundManager::audio_menu},
        {"InGameMusic", "gameMusic", true, &SoundManager::audio_inGame},
        {"Ambience", "ambience", true, &SoundManager::audio_ambience},
        {"Button", "button", false, &SoundManager::audio_btn},
        {"LevelSelection", "nitro", false, &SoundManager::audio_levelSelection},
        {"CarSelection", "switchGear", false, &SoundManager::audio_carSelection},
        {"LevelWin", "win", false, &SoundManager::audio_levelWin},
        {"LevelFail", "fail", false, &SoundManager::audio_levelFail},
        {"Park", "checkpoint", false, &SoundManager::audio_park},
        {"Timer", "timer", false, &SoundManager::audio_timer},
        {"Reverse", "reverse", false, &SoundManager::audio_reverse},
    };
    for (const Player& p : players) {
        auto& source = world.CreateObject(p.name, &root).Add<engine::AudioSource>();
        source.clip = &world.GetAudio().Clip(p.clip);
        source.loop = p.loop;
        // The member pointer selects which field of `sound` to set, so one loop wires them all. A
        // SoundManager source missing from the table would not be set here.
        sound.*p.field = &source;
    }
    return sound;
}

Object& PlaceRect(World& world, Object* parent, std::string name, const WidgetRect& rect) {
    return CreateRect(world, parent, std::move(name), rect.anchor, rect.position, rect.size);
}

engine::Image& PlaceImage(World& world, Object* parent, std::string name, const WidgetRect& rect, engine::Color color) {
    return CreateImage(world, parent, std::move(name), rect.anchor, rect.position, rect.size, color);
}

engine::Text& PlaceText(World& world, Object* parent, std::string name, const WidgetRect& rect, std::string text,
                        int fontSize, engine::Color color) {
    return CreateText(world, parent, std::move(name), rect.anchor, rect.position, rect.size, std::move(text), fontSize,
                      color);
}

engine::Button& PlaceButton(World& world, Object* parent, std::string name, const WidgetRect& rect, std::string label,
                            engine::Color color, SoundManager& sound) {
    engine::Button& button =
        CreateButton(world, parent, std::move(name), rect.anchor, rect.position, rect.size, std::move(label), color);
    // Added here so that the click precedes whatever the caller appends to onClick later;
    // BuildResultScene adds its page operation this way.
    button.onClick.push_back(Bind(sound, "ButtonSound"));
    return button;
}

Object& CreateLoadingOverlay(World& world, Object* parent) {
    engine::Image& overlay = CreateImage(world, parent, "LoadingPanel", {0.5f, 0.5f}, {0, 0},
                                         engine::kReferenceResolution, engine::Color{0.05f, 0.05f, 0.08f, 1});
    CreateText(world, &overlay.GetObject(), "Label", {0.5f, 0.5f}, {0, 0}, {600, 60}, "LOADING...", 44);
    // Switched off only after the label is in place. The caller keeps the returned object and
    // switches it on when a load begins.
    overlay.GetObject().SetActive(false);
    return overlay.GetObject();
}

}  // namespace game
