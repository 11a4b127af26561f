#pragma once
// A full-screen advertisement covering the game, as the promotion shell
// shows it: while one is up the level takes no keys (Escape and the pad's B
// belong to the advertisement), and the riding bot closes it as a player
// would once its close button shows. The shell registers what it shows when
// it is created; with nothing registered no advertisement is ever up.

namespace game::seams {

class FullScreenAd {
public:
    /// An advertisement covers the game.
    virtual bool AdUp() const = 0;
    /// Its close button shows: a close now closes it.
    virtual bool AdClosable() const = 0;

protected:
    ~FullScreenAd() = default;
};

/// Makes `ad` the one asked, in place of any other.
void RegisterFullScreenAd(FullScreenAd& ad);
/// Withdraws `ad`; nothing when another one has taken its place.
void UnregisterFullScreenAd(FullScreenAd& ad);

bool FullScreenAdUp();
bool FullScreenAdClosable();

}  // namespace game::seams
