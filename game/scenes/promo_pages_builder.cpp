/*
 * Builds the promotion interface as object trees: two dimmed pop-up pages, and two side strips on
 * a canvas of their own. Each page or strip gets its controller component first; the widgets made
 * after it are bound to that controller's operations by name, and those it has to change are
 * handed to it as pointers. What is shown when is left to the controllers, as no call here
 * switches an object off. PlaceStrip is the scenes' side of the strips: it marks a page as a place
 * for one strip and links the page's overlays to that mark.
 */
#include <game/scenes/promo_pages_builder.h>

#include <game/core/widgets.h>

#include <game/promo/lc_more_games.h>
#include <game/promo/rate_page.h>
#include <game/promo/share_page.h>
#include <game/promo/social_btns_controller.h>

#include <string>

namespace game {

using engine::Color;
using engine::Object;
using engine::World;

namespace {

// Above the scenes' own interfaces, below the services' screens and the
// promotion pop-ups, so a pop-up or an advertisement covers a strip.
constexpr int kStripsDrawOrder = 50;
constexpr Color kPanel{0.1f, 0.11f, 0.15f, 1};
// The same colour as kPanel, but slightly see-through, since a strip lies beside a scene's own
// interface rather than on a dimmed page.
constexpr Color kStripPanel{0.1f, 0.11f, 0.15f, 0.85f};
constexpr Color kGold{1, 0.85f, 0.2f, 1};
constexpr Color kGreen{0.1f, 0.7f, 0.3f, 1};
constexpr Color kGrey{0.35f, 0.37f, 0.42f, 1};
constexpr Color kUnlitStar{0.3f, 0.32f, 0.38f, 1};
constexpr Color kDim{0, 0, 0, 0.6f};
// The step is measured between star centres, so neighbouring stars stand 105 - 90 = 15 units
// apart. A star size above the step would make them overlap.
constexpr float kStarSize = 90, kStarStep = 105;

// The component sits on the dimmed backdrop and the visible box is its child "PopUp", so the
// controller can handle the box apart from the page that carries it.
void BuildRatePage(World& world, Object& canvas) {
    Object& page =
        CreateImage(world, &canvas, "RatePage", {0.5f, 0.5f}, {0, 0}, engine::kReferenceResolution, kDim).GetObject();
    auto& rate = page.Add<promo::RatePage>();
    Object& popUp = CreateImage(world, &page, "PopUp", {0.5f, 0.5f}, {0, 0}, {720, 440}, kPanel).GetObject();
    CreateText(world, &popUp, "Title", {0.5f, 1}, {0, -55}, {680, 60}, "RATE US", 44, kGold);
    rate.Desc = &CreateText(world, &popUp, "Desc", {0.5f, 1}, {0, -115}, {680, 44},
                            "Enjoying Moto Brawl? Give it five stars!", 28);
    for (int n = 1; n <= kRateStars; ++n) {
        // Centres the row on the pop-up for any star count. With five stars the middle is 3, so n
        // = 1 gives (1 - 3) * 105 = -210, n = 3 gives 0 and n = 5 gives 210. Dividing by 2.0f
        // keeps the half step an even count needs.
        const float x = (n - (kRateStars + 1) / 2.0f) * kStarStep;
        engine::Button& star = CreateButton(world, &popUp, "Star" + std::to_string(n), {0.5f, 0.5f}, {x, 10},
                                            {kStarSize, kStarSize}, "", kUnlitStar);
        star.GetObject().Get<engine::Image>()->sprite = "star";
        // The click passes the star's number counted from 1, while FillStars is indexed from 0:
        // star 3 sends 3 and its lit copy is FillStars[2].
        star.onClick.push_back(Bind(rate, "StarClick", n));
        // The gold copy is a child of the grey star with the same size and sprite, so it covers
        // the star exactly when shown and uncovers it when hidden.
        engine::Image& lit =
            CreateImage(world, &star.GetObject(), "FillStar", {0.5f, 0.5f}, {0, 0}, {kStarSize, kStarSize}, kGold);
        lit.sprite = "star";
        rate.FillStars.push_back(&lit.GetObject());
    }
    engine::Button& rateBtn = CreateButton(world, &popUp, "RateBtn", {0.5f, 0}, {0, 110}, {280, 76}, "RATE", kGreen);
    rateBtn.onClick.push_back(Bind(rate, "RateClick"));
    // THANK YOU has the same anchor, offset and size as RATE. RatePage receives both objects
    // below, so that it can swap one for the other in place.
    engine::Button& thanks =
        CreateButton(world, &popUp, "ThankYouBtn", {0.5f, 0}, {0, 110}, {280, 76}, "THANK YOU", kGreen);
    thanks.onClick.push_back(Bind(rate, "ThankYouClick"));
    // Leaving without an answer keeps the offer for a later level.
    engine::Button& later = CreateButton(world, &popUp, "LaterBtn", {0.5f, 0}, {0, 40}, {200, 44}, "LATER", kGrey);
    later.onClick.push_back(Bind(rate, "Close"));
    rate.PopUp = &popUp;
    rate.RateBtn = &rateBtn.GetObject();
    rate.ThankYouBtn = &thanks.GetObject();
}

void BuildSharePage(World& world, Object& canvas) {
    // Built like the rate page: a dimmed full-size backdrop carries the component, and the box is
    // a child of it.
    Object& page =
        CreateImage(world, &canvas, "SharePage", {0.5f, 0.5f}, {0, 0}, engine::kReferenceResolution, kDim).GetObject();
    auto& share = page.Add<promo::SharePage>();
    Object& popUp = CreateImage(world, &page, "PopUp", {0.5f, 0.5f}, {0, 0}, {700, 380}, kPanel).GetObject();
    CreateText(world, &popUp, "Title", {0.5f, 1}, {0, -60}, {660, 60}, "SHARE", 44, kGold);
    share.Desc = &CreateText(world, &popUp, "Desc", {0.5f, 0.5f}, {0, 30}, {660, 44},
                             "Share Moto Brawl with your friends", 28);
    engine::Button& shareBtn =
        CreateButton(world, &popUp, "ShareBtn", {0.5f, 0}, {0, 80}, {280, 76}, "SHARE", kGreen);
    shareBtn.onClick.push_back(Bind(share, "ShareClick"));
    // Anchored to the top right corner. The centre is 40 units in and half the button is 28, which
    // leaves a margin of 12 units on both sides.
    engine::Button& close = CreateButton(world, &popUp, "CloseBtn", {1, 1}, {-40, -40}, {56, 56}, "X", kGrey);
    close.onClick.push_back(Bind(share, "Close"));
    share.PopUp = &popUp;
    // SharePage gets the close button as an object it can change; the share button reaches it only
    // through the ShareClick binding.
    share.CloseBtn = &close.GetObject();
}

// One network's follow button: its name and the coins it pays.
Object& BuildFollowButton(World& world, Object& strip, promo::SocialBtnsController& social, const char* name,
                          const char* label, Color color, const char* operation, engine::Text*& coinsText) {
    // The position is fixed, so the follow buttons lie on top of one another in the strip. The
    // strip has room for one at a time, and the controller holds a pointer to each.
    engine::Button& button = CreateButton(world, &strip, name, {0.5f, 0}, {0, 55}, {200, 90}, "", color);
    // The operation is found by its name on the controller, so the string must match a registered
    // operation of SocialBtnsController exactly.
    button.onClick.push_back(Bind(social, operation));
    CreateText(world, &button.GetObject(), "Label", {0.5f, 0.5f}, {0, 16}, {200, 40}, label, 26);
    engine::Image& coin =
        CreateImage(world, &button.GetObject(), "Coin", {0.5f, 0.5f}, {-36, -22}, {26, 26}, kGold);
    coin.sprite = "coin";
    // coinsText is a reference to the caller's pointer, so this line fills the controller's own
    // field, such as FBCoinsTxt. The "0" is only the starting text; the reward is not written into
    // it here.
    coinsText = &CreateText(world, &button.GetObject(), "Coins", {0.5f, 0.5f}, {32, -22}, {80, 32}, "0", 24, kGold);
    coinsText->align = engine::TextAlign::Left;
    return button.GetObject();
}

void BuildSocialStrip(World& world, Object& canvas) {
    // On the left of the main page, between the offers and the exit button.
    Object& strip =
        CreateImage(world, &canvas, "SocialStrip", {0, 0.5f}, {130, 0}, {220, 150}, kStripPanel).GetObject();
    // Added before the buttons, because each of them binds its click to this component and stores
    // its text in one of its fields.
    auto& social = strip.Add<promo::SocialBtnsController>();
    CreateText(world, &strip, "Title", {0.5f, 1}, {0, -24}, {210, 36}, "FOLLOW US", 26, kGold);
    social.FacebookBtn = &BuildFollowButton(world, strip, social, "FacebookBtn", "FACEBOOK", Color{0.23f, 0.35f, 0.6f, 1},
                                            "FacebookBtnClick", social.FBCoinsTxt);
    social.YoutubeBtn = &BuildFollowButton(world, strip, social, "YoutubeBtn", "YOUTUBE", Color{0.8f, 0.12f, 0.12f, 1},
                                           "YoutubeBtnClick", social.YoutubeCoinsTxt);
    social.TwitterBtn = &BuildFollowButton(world, strip, social, "TwitterBtn", "TWITTER", Color{0.15f, 0.6f, 0.9f, 1},
                                           "TwitterBtnClick", social.TwitterCoinsTxt);
    social.InstagramBtn = &BuildFollowButton(world, strip, social, "InstagramBtn", "INSTAGRAM",
                                             Color{0.75f, 0.25f, 0.55f, 1}, "InstagramBtnClick", social.InstagramCoinsTxt);
    // The chain gives the four networks the same reward, 100 coins each. A network that should pay
    // differently needs an assignment of its own.
    social.FBRewardCoins = social.YoutubeRewardCoins = social.TwitterRewardCoins = social.InstagramRewardCoins =
        kSocialFollowCoins;
}

void BuildMoreGamesStrip(World& world, Object& canvas) {
    // Right of the level-complete panel.
    Object& strip =
        CreateImage(world, &canvas, "MoreGamesStrip", {1, 0.5f}, {-130, 0}, {220, 270}, kStripPanel).GetObject();
    auto& moreGames = strip.Add<promo::LCMoreGames>();
    CreateText(world, &strip, "Title", {0.5f, 1}, {0, -26}, {210, 36}, "MORE GAMES", 26, kGold);
    // Makes one tile for each game the configuration can hold, however many there really are. The
    // tiles share one position, like the follow buttons.
    for (int i = 0; i < promo::PromoConfig::kMaxMoreGames; ++i) {
        engine::Button& tile = CreateButton(world, &strip, "MgTile" + std::to_string(i), {0.5f, 0}, {0, 110},
                                            {190, 190}, "", Color::White());
        // Tiles count from 0, unlike the stars: the index sent with the click is also the tile's
        // place in MGList, so both must be kept in the same order.
        tile.onClick.push_back(Bind(moreGames, "MGBtnClick", i));
        moreGames.MGList.push_back(tile.GetObject().Get<engine::Image>());
    }
}

}  // namespace

void BuildPromoPages(World& world, Object& shell, Object& canvas, promo::AdManager& manager, const PromoData& data) {
    manager.FacebookUrl = data.FacebookUrl;
    manager.YoutubeUrl = data.YoutubeUrl;
    manager.TwitterUrl = data.TwitterUrl;
    manager.InstagramUrl = data.InstagramUrl;
    BuildRatePage(world, canvas);
    BuildSharePage(world, canvas);

    // The strips hang under the shell and not under a scene, so one set serves the pages of
    // several scenes.
    Object& strips = CreateCanvasUnder(world, shell, "PromoStripsCanvas", kStripsDrawOrder);
    BuildSocialStrip(world, strips);
    BuildMoreGamesStrip(world, strips);
}

// Adds a place to the page and a cover component to each overlay. The two sides refer to each
// other by plain pointers, so the page and its covers should belong to the same scene and go
// together.
void PlaceStrip(Object& page, promo::PromoStrip strip, std::initializer_list<Object*> covers) {
    auto& place = page.Add<promo::PromoStripPlace>();
    place.strip = strip;
    for (Object* cover : covers) {
        // A null entry is skipped, so a caller may pass an overlay that its scene did not build.
        if (!cover) continue;
        place.covers.push_back(cover);
        cover->Add<promo::PromoStripCover>().place = &place;
    }
}

}  // namespace game
