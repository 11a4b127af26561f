#pragma once
// A screen of the game-services platform over the game: its sign-in, its
// leaderboard, its achievements. On a phone such a screen is the platform's
// own, above the game, and the back key goes to it first: it closes, and the
// game's own back action (the exit view) does not run under it. The provider
// that shows such screens registers them; with nothing registered none is up.

namespace game::seams {

class PlatformScreen {
public:
    /// A screen of the platform covers the game.
    virtual bool ScreenUp() const = 0;
    /// Closes it as its back key would (a sign-in answered "not now").
    virtual void CloseScreen() = 0;

protected:
    ~PlatformScreen() = default;
};

/// Makes `screen` the one asked, in place of any other.
void RegisterPlatformScreen(PlatformScreen& screen);
/// Withdraws `screen`; nothing when another one has taken its place.
void UnregisterPlatformScreen(PlatformScreen& screen);

bool PlatformScreenUp();
/// Closes the screen that is up; nothing when none is.
void ClosePlatformScreen();

}  // namespace game::seams
