// Music per scene, the sound manager's shared registration, button clicks,
// and the settings page's two buttons on the one master volume.

#include "frontend_fixture.h"

#include <game/frontend/menu_manager.h>
#include <game/frontend/sound_manager.h>

#include <engine/audio.h>
#include <engine/store.h>

namespace {

using game::frontend::Menu;
using game::frontend::Settings;
using game::frontend::SoundManager;

constexpr int kSettingsPage = static_cast<int>(Menu::Settings);

class SoundSettingsTest : public test::FrontendFixture {
protected:
    float& Volume() { return world->GetAudio().masterVolume; }
    Settings& OpenSettings() {
        OpenMenu();
        EXPECT_TRUE(Click(Page(0), "SettingsButton"));
        Step();
        return *Page(kSettingsPage).Get<Settings>();
    }
};

TEST_F(SoundSettingsTest, TheMenuPlaysMenuMusicAndNothingElse) {
    OpenMenu();
    SoundManager* sound = SoundManager::staticscript;
    ASSERT_NE(sound, nullptr) << "the menu's sound manager registered itself";
    EXPECT_TRUE(sound->audio_menu->IsPlaying());
    EXPECT_FALSE(sound->audio_inGame->IsPlaying());
}

TEST_F(SoundSettingsTest, ALevelPlaysTheInGameMusic) {
    store.SetInt("SelectedLevel", 2);
    world->LoadScene("Game");
    world->ApplyPendingSceneChange();
    Step();
    SoundManager* sound = world->FindComponent<SoundManager>();
    ASSERT_NE(sound, nullptr);
    EXPECT_TRUE(sound->audio_inGame->IsPlaying());
    EXPECT_FALSE(sound->audio_menu->IsPlaying());
}

TEST_F(SoundSettingsTest, AfterALevelTheResultsPageStartsNoMusic) {
    store.SetInt("SelectedLevel", 2);
    world->LoadScene("Game");
    world->ApplyPendingSceneChange();
    Step();
    game::GameManager::instance->LevelFail();
    StepSeconds(0.1f);
    ASSERT_EQ(loads.back(), "Result");
    SoundManager* sound = world->FindComponent<SoundManager>();
    ASSERT_NE(sound, nullptr);
    EXPECT_FALSE(sound->audio_inGame->IsPlaying()) << "the level's controller went with its scene";
    EXPECT_FALSE(sound->audio_menu->IsPlaying());
}

TEST_F(SoundSettingsTest, TheFirstActiveSoundManagerRegistersAndAnyThatGoesClearsTheRegistration) {
    SoundManager *first = nullptr, *second = nullptr;
    LoadTestScene([&](engine::World& w, engine::Scene&) {
        first = &w.CreateObject("First").Add<SoundManager>();
        second = &w.CreateObject("Second").Add<SoundManager>();
    });
    EXPECT_EQ(SoundManager::staticscript, first);
    second->GetObject().SetActive(false);
    EXPECT_EQ(SoundManager::staticscript, nullptr);
    second->GetObject().SetActive(true);
    EXPECT_EQ(SoundManager::staticscript, second);
}

TEST_F(SoundSettingsTest, MenuButtonsClick) {
    OpenMenu();
    SoundManager& sound = *SoundManager::staticscript;
    const unsigned before = sound.audio_btn->PlayCount();
    ASSERT_TRUE(Click(Page(0), "PlayButton"));
    EXPECT_EQ(sound.audio_btn->PlayCount(), before + 1);
    EXPECT_EQ(sound.audio_carSelection->PlayCount(), 1u) << "the bike page has its own sound";
}

TEST_F(SoundSettingsTest, TheSoundButtonSilencesEverythingAndRestoresFullVolume) {
    Settings& settings = OpenSettings();
    EXPECT_EQ(settings.SoundButn->sprite, settings.SoundSprites[1]);
    ASSERT_TRUE(Click(Page(kSettingsPage), "SoundButton"));
    EXPECT_EQ(Volume(), 0);
    EXPECT_EQ(settings.SoundButn->sprite, settings.SoundSprites[0]);
    ASSERT_TRUE(Click(Page(kSettingsPage), "SoundButton"));
    EXPECT_EQ(Volume(), 1);
    EXPECT_EQ(settings.SoundButn->sprite, settings.SoundSprites[1]);
}

TEST_F(SoundSettingsTest, TheMusicButtonSilencesEverythingButSwitchesOnlyItsOwnIcon) {
    Settings& settings = OpenSettings();
    ASSERT_TRUE(Click(Page(kSettingsPage), "MusicButton"));
    EXPECT_EQ(Volume(), 0);
    EXPECT_EQ(settings.MusicButn->sprite, settings.MusicSprites[0]);
    EXPECT_EQ(settings.SoundButn->sprite, settings.SoundSprites[1]);
    ASSERT_TRUE(Click(Page(kSettingsPage), "SoundButton"));
    EXPECT_EQ(Volume(), 1);
    EXPECT_EQ(settings.SoundButn->sprite, settings.SoundSprites[1]);
    EXPECT_EQ(settings.MusicButn->sprite, settings.MusicSprites[0]) << "the music button keeps its silent icon";
}

TEST_F(SoundSettingsTest, ASettingsPageCreatedWhileSilentShowsTheSilentSoundIcon) {
    Volume() = 0;
    Settings& settings = OpenSettings();
    EXPECT_EQ(settings.SoundButn->sprite, settings.SoundSprites[0]);
    EXPECT_EQ(settings.MusicButn->sprite, settings.MusicSprites[1]) << "left as built";
}

TEST_F(SoundSettingsTest, TheVolumeIsNotStored) {
    OpenSettings();
    const auto before = store.Entries();
    ASSERT_TRUE(Click(Page(kSettingsPage), "SoundButton"));
    ASSERT_TRUE(Click(Page(kSettingsPage), "MusicButton"));
    EXPECT_EQ(store.Entries(), before);
}

}  // namespace
