// Music per scene, the sound manager's shared registration, button clicks,
// and the settings page's two buttons on the one master volume.

#include "frontend_fixture.h"

#include <game/combat/bike_control.h>
#include <game/frontend/menu_manager.h>
#include <game/frontend/sound_manager.h>
#include <game/level/game_manager.h>
#include <game/level/level_timer.h>

#include <engine/audio.h>
#include <engine/store.h>

namespace {

using game::frontend::Menu;
using game::frontend::Settings;
using game::frontend::SoundManager;

// Page() takes a plain int, so the enum value is cast once here; Page(0) in the tests is the page
// that holds the Settings and Play buttons.
constexpr int kSettingsPage = static_cast<int>(Menu::Settings);

// Adds two shortcuts to the shared frontend fixture. The sound buttons act on one volume held by
// the world's audio, so a test checks both that number and the icons, which can disagree with each
// other.
class SoundSettingsTest : public test::FrontendFixture {
protected:
    // Returns a reference into the world's audio, so a test can set the volume as well as read it.
    float& Volume() { return world->GetAudio().masterVolume; }
    // Goes to the page the way a player does, through the menu's own button. The function returns
    // a value, so ASSERT cannot be used in it: a failed click is recorded and the run goes on to
    // the page lookup.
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
    // The level number has to be in the store before the scene is loaded, because the "Game" scene
    // is the same for every level.
    store.SetInt("SelectedLevel", 2);
    world->LoadScene("Game");
    // LoadScene leaves the change pending; this line carries it out, and the Step after it runs
    // the new scene's first frame.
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
    // Fails the level directly instead of letting the clock run out; a tenth of a second is then
    // enough to reach the results.
    game::GameManager::instance->LevelFail();
    StepSeconds(0.1f);
    ASSERT_EQ(loads.back(), "Result");
    // Looked up afresh after the scene change, since the level's own sound manager belonged to the
    // scene that was left.
    SoundManager* sound = world->FindComponent<SoundManager>();
    ASSERT_NE(sound, nullptr);
    EXPECT_FALSE(sound->audio_inGame->IsPlaying()) << "the level's controller went with its scene";
    EXPECT_FALSE(sound->audio_menu->IsPlaying());
}

TEST_F(SoundSettingsTest, TheResultsPagePlaysTheJingleOfTheRunsOutcome) {
    struct Case { bool won; };
    // The second pass loads the level from the results page of the first, so it also shows that
    // the earlier win jingle does not carry over into a failed run.
    for (Case c : {Case{true}, Case{false}}) {
        SCOPED_TRACE(c.won ? "won" : "failed");
        store.SetInt("SelectedLevel", 2);
        world->LoadScene("Game");
        world->ApplyPendingSceneChange();
        Step();
        game::GameManager& gm = *game::GameManager::instance;
        // As the finish line does when the kill target is met.
        gm.LevelCompleted = c.won;
        if (c.won) gm.LevelComplete();
        else gm.LevelFail();
        StepSeconds(0.1f);
        ASSERT_EQ(loads.back(), "Result");
        SoundManager* sound = world->FindComponent<SoundManager>();
        ASSERT_NE(sound, nullptr);
        // The two checks are opposites: a won run needs the win jingle playing and the fail jingle
        // silent, a failed run the reverse.
        EXPECT_EQ(sound->audio_levelWin->IsPlaying(), c.won);
        EXPECT_EQ(sound->audio_levelFail->IsPlaying(), !c.won);
    }
}

// In a level the sound manager voices the clock's last seconds, a checkpoint
// and the bike reversing, read from the level's state.
TEST_F(SoundSettingsTest, ALevelVoicesTheClocksLastSecondsCheckpointsAndReversing) {
    store.SetInt("SelectedLevel", 2);
    store.SetInt("popUp2", 1);  // level 2's story board read before: the bike is the player's at once
    world->LoadScene("Game");
    world->ApplyPendingSceneChange();
    Step();
    SoundManager* sound = world->FindComponent<SoundManager>();
    ASSERT_NE(sound, nullptr);
    EXPECT_TRUE(sound->audio_ambience->IsPlaying()) << "the road's ambience under the music";
    auto* clock = world->FindComponent<game::TimerScript>();
    ASSERT_NE(clock, nullptr);

    struct Tick { float secondsLeft; bool ticks; };
    // Read in order: 9.5 and 5.5 are too early, 5.0 gives the first tick, 4.6 lies in the second
    // that has already ticked, and 4.0 and 0.2 give one more each. The count therefore ends at
    // before + 3.
    const Tick ticks[] = {{9.5f, false}, {5.5f, false}, {5.0f, true}, {4.6f, false}, {4.0f, true}, {0.2f, true}};
    const unsigned before = sound->audio_timer->PlayCount();
    // A running total, compared after every row, so a missing tick and a surplus one both fail at
    // the row where they happen.
    unsigned expected = before;
    for (const Tick& t : ticks) {
        clock->TimerTimeInSec = t.secondsLeft;
        Step();
        if (t.ticks) ++expected;
        EXPECT_EQ(sound->audio_timer->PlayCount(), expected) << t.secondsLeft << " s left";
    }
    // Wind the clock back, or it runs out below and the level (with its sounds) is left.
    clock->TimerTimeInSec = 100;

    game::GameManager& gm = *game::GameManager::instance;
    const unsigned jingles = sound->audio_park->PlayCount();
    // Changing the saved position is what passes for a checkpoint here. Two frames are stepped so
    // that a jingle repeated on the second one would push the count past one.
    gm.prevSavePos += 100;
    Step(2);
    EXPECT_EQ(sound->audio_park->PlayCount(), jingles + 1) << "once per checkpoint";

    // Holding the brake brings the bike to rest, into reverse gear and backward.
    ASSERT_EQ(sound->audio_reverse->PlayCount(), 0u) << "riding forward is no reversing";
    gm.Brake(true);
    // Gear 0 is reverse. The beep is awaited separately, because it comes when the bike starts to
    // move backward and not necessarily on the frame of the gear change.
    ASSERT_TRUE(StepUntil([&] { return gm.Bike_Control->currentGear == 0; }, 10));
    ASSERT_TRUE(StepUntil([&] { return sound->audio_reverse->PlayCount() == 1; }, 2)) << "as the bike starts backward";
    // The first beep has just sounded, so 2.5 s more take in those at about 1 s and 2 s, which
    // makes three. The half second to spare keeps the next beep out.
    StepSeconds(2.5f);
    EXPECT_EQ(sound->audio_reverse->PlayCount(), 3u) << "again each second while it reverses";
    gm.Brake(false);
    ASSERT_TRUE(StepUntil([&] { return gm.Bike_Control->currentGear > 0; }, 10));
    // Counted again here, since the bike may have beeped on while it was still leaving reverse;
    // only beeps after this point are wrong.
    const unsigned beeps = sound->audio_reverse->PlayCount();
    StepSeconds(3);
    EXPECT_EQ(sound->audio_reverse->PlayCount(), beeps) << "riding forward again is silent";
}

TEST_F(SoundSettingsTest, TheFirstActiveSoundManagerRegistersAndAnyThatGoesClearsTheRegistration) {
    // The registration is a single slot. The first manager takes it and the second leaves it
    // alone, yet switching the second off empties it although the first is still active. Switching
    // the second on again then fills the empty slot with the second.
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
    // Play counts are compared rather than IsPlaying, so a click that sounded twice would fail as
    // well.
    EXPECT_EQ(sound.audio_btn->PlayCount(), before + 1);
    EXPECT_EQ(sound.audio_carSelection->PlayCount(), 1u) << "the bike page has its own sound";
}

TEST_F(SoundSettingsTest, TheSoundButtonSilencesEverythingAndRestoresFullVolume) {
    Settings& settings = OpenSettings();
    // Index 1 of the sprite pair is the icon for sound on and index 0 the silent one. The page
    // opens at full volume, so it starts on 1.
    EXPECT_EQ(settings.SoundButn->sprite, settings.SoundSprites[1]);
    ASSERT_TRUE(Click(Page(kSettingsPage), "SoundButton"));
    // The volume is compared exactly: the button switches between 0 and 1 with no level in
    // between.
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
    // The sound button goes by the volume, not by its icon. The music button took the volume to 0
    // while this icon still showed sound on, so the press restores 1 and the icon stays where it
    // was.
    ASSERT_TRUE(Click(Page(kSettingsPage), "SoundButton"));
    EXPECT_EQ(Volume(), 1);
    EXPECT_EQ(settings.SoundButn->sprite, settings.SoundSprites[1]);
    EXPECT_EQ(settings.MusicButn->sprite, settings.MusicSprites[0]) << "the music button keeps its silent icon";
}

TEST_F(SoundSettingsTest, ASettingsPageCreatedWhileSilentShowsTheSilentSoundIcon) {
    // Has to come before the page is opened, because the sound icon is matched to the volume when
    // the page is created. The music icon is not matched, so it shows index 1 even in silence.
    Volume() = 0;
    Settings& settings = OpenSettings();
    EXPECT_EQ(settings.SoundButn->sprite, settings.SoundSprites[0]);
    EXPECT_EQ(settings.MusicButn->sprite, settings.MusicSprites[1]) << "left as built";
}

TEST_F(SoundSettingsTest, TheVolumeIsNotStored) {
    OpenSettings();
    // Taken after the page is open, so that anything stored on the way there does not count.
    // Comparing all the entries catches a new key as well as a changed value.
    const auto before = store.Entries();
    ASSERT_TRUE(Click(Page(kSettingsPage), "SoundButton"));
    ASSERT_TRUE(Click(Page(kSettingsPage), "MusicButton"));
    EXPECT_EQ(store.Entries(), before);
}

}  // namespace
