// The promotion pages on the shell the game's own builder makes: the
// rate-or-share check after a completed level, the rate page's stars and
// answers with the delayed rating reward, the share page, the social-follow
// strip's turns, the more-games strip's tiles, the rate button, and the
// strips following the pages they are placed on.

#include "frontend_fixture.h"
#include "recording_web_view.h"
#include "scene_fixture.h"

#include <game/frontend/boot_flow.h>
#include <game/level/autoplay.h>
#include <game/promo/ad_manager.h>
#include <game/promo/coins_added_popup.h>
#include <game/promo/lc_more_games.h>
#include <game/promo/promo_buttons.h>
#include <game/promo/rate_page.h>
#include <game/promo/share_page.h>
#include <game/promo/social_btns_controller.h>
#include <game/promo/web_view_controller.h>
#include <game/promo/xml_reader.h>
#include <game/scenes/promo_pages_builder.h>
#include <game/scenes/scene_builders.h>
#include <game/scenes/scenes.h>
#include <game/services/firebase_manager.h>

#include <engine/log.h>
#include <engine/store.h>
#include <engine/ui.h>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using engine::Object;
using game::promo::AdManager;
using game::promo::CoinsAddedPopUp;
using game::promo::LCMoreGames;
using game::promo::RatePage;
using game::promo::RewardDescType;
using game::promo::SharePage;
using game::promo::SocialBtnsController;

// Given to the platform in the fixture and expected back at the end of the store address that
// rating opens.
constexpr const char* kAppId = "com.example.rider";

// The promotion shell is built in a small Boot scene and kept when another scene loads. The Menu
// scene is nearly empty and exists so that tests can change scenes while a page or a payment is
// under way.
class PromoPagesTest : public test::SceneFixture {
protected:
    PromoPagesTest() {
        game::RegisterGameTypes();
        // The addresses must be in data before the Boot scene is applied below, because the
        // builder receives data at that point and not when the scene is registered.
        data.FacebookUrl = "https://facebook.example/maker";
        data.YoutubeUrl = "https://youtube.example/maker";
        data.TwitterUrl = "https://twitter.example/maker";
        data.InstagramUrl = "https://instagram.example/maker";
        platform.SetApplicationId(kAppId);
        platform.SetInternetReachable(true);
        world->RegisterScene("Boot", [this](engine::World& w, engine::Scene&) {
            Object& shell = w.CreateObject("Shell");
            // Keeps the shell and its manager alive through a scene load, which a reward still
            // waiting to be paid depends on.
            shell.Add<game::frontend::KeepAcrossScenes>();
            shell.Add<game::services::FirebaseManager>();
            game::BuildPromoShell(w, shell, data, false);
            // The recorder takes the place of the web-view plug-in, so shares and view calls end
            // up in webView.calls. The pointer refers to a fixture member and passes no ownership.
            shell.Get<game::promo::WebViewController>()->plugin = &webView;
        });
        world->RegisterScene("Menu", [](engine::World& w, engine::Scene&) { w.CreateObject("MenuRoot"); });
        // LoadScene only asks for the change; ApplyPendingSceneChange carries it out, and the step
        // then runs a first frame so that the instances are ready for the test.
        world->LoadScene("Boot");
        world->ApplyPendingSceneChange();
        Step();
    }

    AdManager& Manager() { return *AdManager::instance; }
    RatePage& Rate() { return *RatePage::instance; }
    // Checks the whole parent chain, so a button on a closed page counts as hidden. A name that is
    // not in the world also reads as hidden, so check spelling when expecting false.
    bool Shown(const char* name) const {
        Object* o = world->Find(name);
        return o && o->ActiveInHierarchy();
    }
    // A missing object is reported as a failure by name. The result is that of the click itself,
    // which is false when the button is out of use. The named object must carry a Button.
    bool Press(const char* name) {
        Object* o = world->Find(name);
        EXPECT_TRUE(o) << name;
        return o && o->Get<engine::Button>()->Click();
    }
    std::vector<bool> LitStars() {
        std::vector<bool> lit;
        // ActiveSelf looks at the star alone, so the answer does not depend on whether the page
        // around it is open.
        for (Object* star : Rate().FillStars) lit.push_back(star->ActiveSelf());
        return lit;
    }
    int32_t Balance() { return store.GetInt("TotalMoney"); }

    game::PromoData data;
    test::RecordingWebView webView;
};

// ---- the riding bot on the pages ----------------------------------------------

TEST_F(PromoPagesTest, TheBotAnswersEachPageAsAQuickPlayerOnceItsButtonIsThere) {
    // LATER on the rate page, and the close button on the share page and OK
    // on the coins pop-up once they have grown in (2.5 s after the page): the
    // page goes, nothing is rated, shared or opened, nothing is paid.
    struct Case {
        const char* page;
        // Opens the page the way the game does, through the manager or the pop-up's own instance,
        // at the moment the clock for this case starts.
        std::function<void()> show;
        float notBefore, within;  // seconds after the page shows
    };
    const Case cases[] = {
        {"RatePage", [&] { Manager().ShowRatePopUp(); }, 0.4f, 1.5f},
        {"SharePage", [&] { Manager().ShowSharePopUp(); }, 2.5f, 4},
        {"CoinsAddedPopUp", [&] { CoinsAddedPopUp::instance->Open(50, RewardDescType::Other); }, 2.5f, 4},
    };
    // Both rewards and the share address are filled in so that a wrong press by the bot would have
    // a visible effect: a changed balance or a recorded share.
    Manager().config.RateCoins = 50;
    Manager().config.ShareUrl = "https://example.org/share";
    Manager().config.ShareCoins = 150;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        store.SetInt("TotalMoney", 250);
        // A new bot for each page, so no waiting time is carried over from the page before.
        game::Autoplay bot{*world};
        // Copied before the page opens; comparing the whole list afterwards shows that the bot's
        // answer reached the plug-in with nothing.
        const std::vector<std::string> viewCalls = webView.calls;
        c.show();
        ASSERT_TRUE(Shown(c.page));
        const double shownAt = world->GetTime().unscaledTime;
        // The page is checked before the bot acts, so the loop ends on the first frame that finds
        // it closed. The bot gets at most the case's upper limit, after which the wait fails.
        ASSERT_TRUE(StepUntil(
            [&] {
                if (!Shown(c.page)) return true;
                bot.Update();
                return false;
            },
            c.within));
        const double took = world->GetTime().unscaledTime - shownAt;
        EXPECT_GE(took, c.notBefore);
        // Rewards arrive two seconds after an answer, so three seconds are enough for a wrong
        // payment to show up in the checks below.
        StepSeconds(3);
        EXPECT_NE(store.GetString("IsRated", "false"), "true");
        EXPECT_NE(store.GetString("IsFBShared", "false"), "true");
        EXPECT_TRUE(platform.OpenedURLs().empty());
        EXPECT_EQ(webView.calls, viewCalls);
        EXPECT_EQ(Balance(), 250);
        EXPECT_FALSE(Shown("CoinsAddedPopUp"));
    }
}

// ---- the rate-or-share check -------------------------------------------------

TEST_F(PromoPagesTest, TheCheckOffersAtMostOnePageAndOnlyWithTheNetworkOn) {
    struct Case {
        const char* what;
        bool online;
        // The level numbers that go into the rating and sharing lists of the configuration.
        std::vector<int> rate, share;
        // The stored answers are texts, not flags: an offer is open while the text is "false".
        const char* rated;
        const char* shared;
        int level;
        const char* page;  // the page that opens, or null
    };
    // The rating list is asked first and the sharing list only if rating is not offered. With
    // level 5 in both lists, an unrated game gets the rate page, a rated one the share page, and
    // one with both answers nothing. The text "maybe" is not "false", so it closes the offer like
    // "true".
    const Case cases[] = {
        {"a rate level", true, {2, 5}, {}, "false", "false", 5, "RatePage"},
        {"a share level", true, {}, {3}, "false", "false", 3, "SharePage"},
        {"both lists: rate first", true, {5}, {5}, "false", "false", 5, "RatePage"},
        {"rated already: share instead", true, {5}, {5}, "true", "false", 5, "SharePage"},
        {"both answered", true, {5}, {5}, "true", "true", 5, nullptr},
        {"a level in neither list", true, {2}, {3}, "false", "false", 4, nullptr},
        {"offline", false, {5}, {5}, "false", "false", 5, nullptr},
        {"an unknown answer counts as answered", true, {5}, {}, "maybe", "false", 5, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform.SetInternetReachable(c.online);
        Manager().config.RatingPopInLevels = c.rate;
        Manager().config.SharingPopInLevels = c.share;
        store.SetString("IsRated", c.rated);
        store.SetString("IsFBShared", c.shared);
        // Both pages are closed first, since one left open by the previous case would be taken for
        // this case's offer.
        Rate().Close();
        SharePage::instance->Close();
        // The return value tells at once whether a page will come; the page itself is still
        // waiting for its delay.
        EXPECT_EQ(Manager().CheckAndDisplayPopUp(c.level), c.page != nullptr);
        // The page comes one PopUpDelayTime later.
        StepSeconds(Manager().PopUpDelayTime - 0.1f);
        EXPECT_FALSE(Shown("RatePage"));
        EXPECT_FALSE(Shown("SharePage"));
        StepSeconds(0.2f);
        EXPECT_EQ(Shown("RatePage"), c.page && std::string(c.page) == "RatePage");
        EXPECT_EQ(Shown("SharePage"), c.page && std::string(c.page) == "SharePage");
    }
}

TEST_F(PromoPagesTest, ALevelInBothListsOffersRatingFirstAndSharingOnceRated) {
    Manager().config.RatingPopInLevels = {5};
    Manager().config.SharingPopInLevels = {5};
    // The completed level's page action runs the check.
    Manager().RunActions(game::seams::PageType::LC, 5, 0);
    StepSeconds(1.1f);
    EXPECT_TRUE(Shown("RatePage"));
    EXPECT_FALSE(Shown("SharePage"));
    // Two stars lead to the thank-you button, which stores the game as rated without a visit to
    // the store page.
    ASSERT_TRUE(Press("Star2"));
    ASSERT_TRUE(Press("ThankYouBtn"));
    EXPECT_FALSE(Shown("RatePage"));

    Manager().RunActions(game::seams::PageType::LC, 5, 0);
    StepSeconds(1.1f);
    EXPECT_FALSE(Shown("RatePage"));
    EXPECT_TRUE(Shown("SharePage"));
    // Pressing share stores the second answer, so the third check below finds nothing left to
    // offer.
    ASSERT_TRUE(Press("ShareBtn"));
    Manager().RunActions(game::seams::PageType::LC, 5, 0);
    StepSeconds(1.1f);
    EXPECT_FALSE(Shown("RatePage"));
    EXPECT_FALSE(Shown("SharePage"));
}

// ---- the rate page -------------------------------------------------------------

TEST_F(PromoPagesTest, StarsLightUpToThePressedOneAndNeverGoOutUntilTheNextOpening) {
    struct Case {
        std::vector<int> presses;
        std::vector<bool> lit;
        // True when the last press was four or five stars, which brings the rate button; otherwise
        // the thank-you button takes its place.
        bool rateOffered;
    };
    // Lit stars follow the highest press, the button follows the last one. After {5, 2} five stars
    // stay lit, yet 2 is below four, so the page offers thanks and not the store.
    const Case cases[] = {
        {{1}, {true, false, false, false, false}, false},
        {{3}, {true, true, true, false, false}, false},
        {{4}, {true, true, true, true, false}, true},
        {{5}, {true, true, true, true, true}, true},
        // Only positions below the count are lit; none is put out.
        {{5, 2}, {true, true, true, true, true}, false},
        {{2, 4}, {true, true, true, true, false}, true},
        {{4, 3}, {true, true, true, true, false}, false},
    };
    for (const Case& c : cases) {
        std::string trace;
        for (int p : c.presses) trace += std::to_string(p) + " ";
        SCOPED_TRACE("stars " + trace);
        Manager().ShowRatePopUp();
        // Opening the page puts out the stars of the previous case and hides both answer buttons
        // until a star is chosen.
        EXPECT_EQ(LitStars(), std::vector<bool>(5, false));
        EXPECT_FALSE(Shown("RateBtn"));
        EXPECT_FALSE(Shown("ThankYouBtn"));
        // Star names count from 1, while the list returned by LitStars starts at 0: Star3 lights
        // entries 0 to 2.
        for (int p : c.presses) ASSERT_TRUE(Press(("Star" + std::to_string(p)).c_str()));
        EXPECT_EQ(LitStars(), c.lit);
        EXPECT_EQ(Shown("RateBtn"), c.rateOffered);
        EXPECT_EQ(Shown("ThankYouBtn"), !c.rateOffered);
        Rate().Close();
    }
}

TEST_F(PromoPagesTest, EachStarChoiceIsReportedAsClickedFromFourStars) {
    Manager().ShowRatePopUp();
    engine::LogCapture log;
    // 4 and 5 are reported as clicked, 3 and 1 as closed. The choice itself is reported, without
    // an answer button being pressed.
    for (int star : {4, 3, 5, 1}) Rate().StarClick(star);
    EXPECT_EQ(log.Count("analytics event RatePopupClicked"), 2);
    EXPECT_EQ(log.Count("analytics event RatePopupClosed"), 2);
}

TEST_F(PromoPagesTest, ThreeStarsThankTheRiderAndPayNothing) {
    Manager().config.RateCoins = 50;
    store.SetInt("TotalMoney", 250);
    int told = 0;
    // The subscriber is called when the answer is given, and this object's address is the key for
    // taking it off again.
    RatePage::Subscribe(this, [&] { ++told; });
    Manager().ShowRatePopUp();
    ASSERT_TRUE(Press("Star3"));
    ASSERT_TRUE(Press("ThankYouBtn"));
    // The callback refers to the local count, so it has to be removed before the test returns.
    RatePage::Unsubscribe(this);
    // A low rating is stored as an answer too, which is what stops the page from being offered
    // again.
    EXPECT_EQ(store.GetString("IsRated"), "true");
    EXPECT_EQ(told, 1);
    EXPECT_FALSE(Shown("RatePage"));
    // Longer than the two seconds a rating reward would take, so a wrong payment could not slip
    // past.
    StepSeconds(3);
    EXPECT_EQ(Balance(), 250);
    EXPECT_FALSE(Shown("CoinsAddedPopUp"));
    EXPECT_TRUE(platform.OpenedURLs().empty());
}

TEST_F(PromoPagesTest, RatingOpensTheStorePageAndPaysTwoSecondsLaterAcrossASceneLoad) {
    Manager().config.RateCoins = 50;
    store.SetInt("TotalMoney", 250);
    Manager().ShowRatePopUp();
    ASSERT_TRUE(Press("Star4"));
    ASSERT_TRUE(Press("RateBtn"));
    EXPECT_EQ(store.GetString("IsRated"), "true");
    EXPECT_EQ(platform.OpenedURLs(), std::vector<std::string>{std::string("market://details?id=") + kAppId});
    EXPECT_FALSE(Shown("RatePage"));
    // The scene changes while the reward is pending. The payment still comes because the manager
    // sits on the shell that is kept across scenes.
    world->LoadScene("Menu");
    // 1.9 s is just short of the two-second delay and the next 0.2 s carries the clock over it, to
    // 2.1 s: the balance goes from 250 to 300 in between.
    StepSeconds(1.9f);
    EXPECT_EQ(Balance(), 250);
    EXPECT_FALSE(Shown("CoinsAddedPopUp"));
    StepSeconds(0.2f);
    EXPECT_EQ(Balance(), 300);
    ASSERT_TRUE(Shown("CoinsAddedPopUp"));
    EXPECT_EQ(CoinsAddedPopUp::instance->RewardDesc->text, "Your reward 50 Coins");
    EXPECT_EQ(CoinsAddedPopUp::instance->Desc->text, "Thank you for Rating!");
}

TEST_F(PromoPagesTest, RatingWithoutARewardPaysNothing) {
    store.SetInt("TotalMoney", 10);
    Manager().ShowRatePopUp();
    // No RateCoins is set in this test, so even five stars followed by the rate answer bring
    // neither coins nor the pop-up.
    Rate().StarClick(5);
    Rate().RateClick();
    StepSeconds(3);
    EXPECT_EQ(Balance(), 10);
    EXPECT_FALSE(Shown("CoinsAddedPopUp"));
}

TEST_F(PromoPagesTest, ThePagesShowTheDocumentsTextsWhenTheyHaveOne) {
    // The texts the builder put on the pages are remembered first, because a configuration without
    // a description must leave them as they are.
    const std::string builtRate = Rate().Desc->text, builtShare = SharePage::instance->Desc->text;
    Manager().ShowRatePopUp();
    Manager().ShowSharePopUp();
    EXPECT_EQ(Rate().Desc->text, builtRate);
    EXPECT_EQ(SharePage::instance->Desc->text, builtShare);
    Manager().config.RateDesc = "Rate us for 200 coins";
    Manager().config.ShareDesc = "Share for 150 coins";
    // The texts are taken over when a page opens, so both pages are opened again after the
    // configuration changes.
    Manager().ShowRatePopUp();
    Manager().ShowSharePopUp();
    EXPECT_EQ(Rate().Desc->text, "Rate us for 200 coins");
    EXPECT_EQ(SharePage::instance->Desc->text, "Share for 150 coins");
}

TEST_F(PromoPagesTest, StarsByNameMustBeStarsOfThePage) {
    Manager().ShowRatePopUp();
    // Operations found by name check their argument before the method runs, unlike the direct
    // StarClick calls in the other tests.
    const engine::Operation* star = RatePage::StaticType().Find("StarClick");
    ASSERT_TRUE(star);
    engine::LogCapture log;
    // The page has five stars, numbered 1 to 5. The values just outside on both sides and a
    // negative one are refused, and so is the text "4" below, which is not converted to a number.
    for (int bad : {0, 6, -1}) EXPECT_FALSE(star->Call(Rate(), bad)) << bad;
    EXPECT_FALSE(star->Call(Rate(), std::string("4")));
    // A refused call must leave the page as it was opened: no star lit and no answer button.
    EXPECT_EQ(LitStars(), std::vector<bool>(5, false));
    EXPECT_FALSE(Shown("RateBtn"));
    EXPECT_TRUE(star->Call(Rate(), 5));
    EXPECT_TRUE(Shown("RateBtn"));
}

TEST_F(PromoPagesTest, AnswersByNameWhileThePagesAreClosedDoNothing) {
    Manager().config.RateCoins = 50;
    Manager().config.ShareCoins = 20;
    store.SetInt("TotalMoney", 0);
    engine::LogCapture log;
    // The calls return true because their arguments are in order; it is the page that turns the
    // answer away, as it is not open.
    for (const char* answer : {"RateClick", "ThankYouClick"})
        EXPECT_TRUE(RatePage::StaticType().Find(answer)->Call(Rate(), {})) << answer;
    RatePage::StaticType().Find("StarClick")->Call(Rate(), 5);
    SharePage::StaticType().Find("ShareClick")->Call(*SharePage::instance, {});
    // One line for each of the four calls: rate, thank you, star and share.
    EXPECT_EQ(log.Count("the page is not open; nothing done"), 4);
    StepSeconds(3);
    EXPECT_EQ(Balance(), 0);
    // The keys must be absent altogether, since a stored answer would stop later offers without
    // the player having seen a page.
    EXPECT_FALSE(store.HasKey("IsRated"));
    EXPECT_FALSE(store.HasKey("IsFBShared"));
    EXPECT_TRUE(platform.OpenedURLs().empty());
    EXPECT_FALSE(Shown("CoinsAddedPopUp"));
}

// ---- the rate button -------------------------------------------------------------

TEST_F(PromoPagesTest, TheRateButtonOpensThePageUntilTheGameIsRated) {
    // The handler is added after the button it attaches to, and the step gives it a frame to
    // start. The returned pointer is good until the object is destroyed.
    auto makeButton = [&] {
        Object& o = world->CreateObject("RateButton");
        o.Add<engine::Image>();
        engine::Button& b = o.Add<engine::Button>();
        o.Add<game::promo::RateBtnHandler>();
        Step();
        return &b;
    };
    engine::Button* button = makeButton();
    EXPECT_TRUE(button->interactable);
    ASSERT_TRUE(button->Click());
    EXPECT_TRUE(Shown("RatePage"));
    Rate().StarClick(2);
    Rate().ThankYouClick();
    // The button goes out of use as soon as the rating is stored, with no frame in between. A
    // click on it is then refused and returns false.
    EXPECT_FALSE(button->interactable);
    EXPECT_FALSE(button->Click());

    // A button that starts after the answer stays out of use.
    world->Destroy(button->GetObject());
    Step();
    button = makeButton();
    EXPECT_FALSE(button->interactable);
    EXPECT_FALSE(Shown("RatePage"));
}

TEST_F(PromoPagesTest, EachButtonComponentPutsItsOperationOnItsOwnButton) {
    Manager().config.ShareUrl = "https://example.org/s";
    struct Case {
        const char* what;
        // Adds the component under test with a reward of 25, so the payment at the end can be
        // checked the same way for all cases.
        std::function<void(Object&)> attach;
        const char* url;    // opened, or null
        const char* share;  // the plug-in's share call, or null
        // The store key that marks the network as followed, or null for sharing, for which no such
        // key is checked.
        const char* usedKey;
    };
    const Case cases[] = {
        {"like", [](Object& o) { o.Add<game::promo::FBLikeHandler>().RewardCoins = 25; },
         "https://facebook.example/maker", nullptr, "FacebookUsed"},
        {"subscribe", [](Object& o) { o.Add<game::promo::YoutubeSubscribeHandler>().RewardCoins = 25; },
         "https://youtube.example/maker", nullptr, "YoutubeUsed"},
        {"follow", [](Object& o) { o.Add<game::promo::TwitterFollowHandler>().RewardCoins = 25; },
         "https://twitter.example/maker", nullptr, "TwitterUsed"},
        {"follow on pictures", [](Object& o) { o.Add<game::promo::InstagramFollowHandler>().RewardCoins = 25; },
         "https://instagram.example/maker", nullptr, "InstagramUsed"},
        {"share", [](Object& o) { o.Add<game::promo::FBShareHandler>().RewardCoins = 25; }, nullptr,
         "FBShare|https://example.org/s", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store.SetInt("TotalMoney", 0);
        Object& o = world->CreateObject(c.what);
        o.Add<engine::Image>();
        engine::Button& button = o.Add<engine::Button>();
        c.attach(o);
        Step();
        // Counted just before the click, so that a case expecting no address or no plug-in call
        // can show that its list did not grow.
        const size_t urls = platform.OpenedURLs().size(), calls = webView.calls.size();
        ASSERT_TRUE(button.Click());
        if (c.url) {
            EXPECT_EQ(platform.OpenedURLs().back(), c.url);
        } else {
            EXPECT_EQ(platform.OpenedURLs().size(), urls);
        }
        if (c.share) {
            EXPECT_EQ(webView.calls.back(), c.share);
        } else {
            EXPECT_EQ(webView.calls.size(), calls);
        }
        if (c.usedKey) {
            EXPECT_EQ(store.GetString(c.usedKey), "true");
        }
        // The coins come two seconds after the press. The balance is set to zero at the start of
        // each case, so exactly one payment of 25 must be there.
        StepSeconds(2.1f);
        EXPECT_EQ(Balance(), 25);
    }
    // A component on an object without a button says so.
    engine::LogCapture log;
    // Without a button the component reports the object's name and carries on, so a wrongly built
    // page can be found in the log.
    world->CreateObject("Bare").Add<game::promo::ShowLBHandler>();
    Step();
    EXPECT_EQ(log.Count("ShowLBHandler: \"Bare\" has no button to attach to"), 1);
}

// ---- the share page -------------------------------------------------------------

TEST_F(PromoPagesTest, SharingSharesTheLinkAndPaysTheSharingRewardTwoSecondsLater) {
    Manager().config.ShareUrl = "https://example.org/share";
    Manager().config.ShareCoins = 150;
    store.SetInt("TotalMoney", 0);
    Manager().ShowSharePopUp();
    // The close button comes in late, from nothing.
    Object& close = *SharePage::instance->CloseBtn;
    StepSeconds(1);
    EXPECT_LT(close.LocalScale().x, 0.01f);
    StepSeconds(2.5f);
    EXPECT_NEAR(close.LocalScale().x, 1, 0.01f);
    // The share button can be pressed regardless of the close button. The press stores the answer,
    // calls the plug-in and closes the page within the same call.
    ASSERT_TRUE(Press("ShareBtn"));
    EXPECT_EQ(store.GetString("IsFBShared"), "true");
    EXPECT_EQ(webView.calls.back(), "FBShare|https://example.org/share");
    EXPECT_FALSE(Shown("SharePage"));
    // 0.1 s past the delay. The balance started at 0, so the full 150 comes from the sharing
    // reward.
    StepSeconds(2.1f);
    EXPECT_EQ(Balance(), 150);
    EXPECT_EQ(CoinsAddedPopUp::instance->Desc->text, "Thank you for Sharing!");
    EXPECT_EQ(CoinsAddedPopUp::instance->RewardDesc->text, "Your reward 150 Coins");
}

TEST_F(PromoPagesTest, TheManagersShareOperationsGoToThePlugIn) {
    Manager().config.ShareUrl = "https://example.org/s";
    store.SetInt("TotalMoney", 5);
    Manager().FacebookShare(40);
    Manager().ShareIT();
    // The share to Facebook came first, so it is the last but one entry, and the call from ShareIT
    // follows it.
    EXPECT_EQ(webView.calls[webView.calls.size() - 2], "FBShare|https://example.org/s");
    EXPECT_EQ(webView.calls.back(), "shareIt|2");
    StepSeconds(2.1f);
    // 5 + 40 = 45: the 40 was the argument of FacebookShare, and ShareIT added nothing.
    EXPECT_EQ(Balance(), 45);
    // Without a plug-in nothing is shared and the line says so; the reward is still paid.
    game::promo::WebViewController::instance->plugin = nullptr;
    engine::LogCapture log;
    Manager().FacebookShare(10);
    EXPECT_EQ(log.Count("AdManager.FacebookShare: no web-view plug-in"), 1);
    StepSeconds(2.1f);
    EXPECT_EQ(Balance(), 55);
}

// ---- the social-follow strip --------------------------------------------------------

struct StripCase {
    const char* what;
    std::vector<const char*> used;  // networks already followed
    // The position to try first, in the order Facebook, YouTube, Twitter, Instagram from 0 to 3. A
    // 4 means that Instagram was last, and the search starts over at 0.
    int storedTurn;
    const char* shown;  // the button shown, or null
    // One more than the position shown, so 1 to 4. When there is nothing to show, the stored turn
    // stays as it was.
    int turnAfter;
};

TEST_F(PromoPagesTest, TheStripShowsTheNextUnusedNetworkInTurnAndStoresTheTurnAfterIt) {
    // The search starts at the stored turn, passes over used networks and wraps at the end. With
    // Facebook and Twitter used and turn 0, position 0 is passed over, 1 is shown and 2 is stored.
    // With Instagram used and turn 3, it wraps to 0 and stores 1.
    const StripCase cases[] = {
        {"nothing used, first start", {}, 0, "FacebookBtn", 1},
        {"Facebook and Twitter used", {"FacebookUsed", "TwitterUsed"}, 0, "YoutubeBtn", 2},
        {"YouTube's turn, used", {"YoutubeUsed"}, 1, "TwitterBtn", 3},
        {"Instagram's turn", {}, 3, "InstagramBtn", 4},
        {"past Instagram wraps to Facebook", {}, 4, "FacebookBtn", 1},
        {"past Instagram, Facebook used", {"FacebookUsed"}, 4, "YoutubeBtn", 2},
        {"Instagram used wraps round", {"InstagramUsed"}, 3, "FacebookBtn", 1},
        {"only Instagram left", {"FacebookUsed", "YoutubeUsed", "TwitterUsed"}, 0, "InstagramBtn", 4},
        {"all used", {"FacebookUsed", "YoutubeUsed", "TwitterUsed", "InstagramUsed"}, 2, nullptr, 2},
        {"a turn out of range reads as 0", {}, 99, "FacebookBtn", 1},
    };
    const char* buttons[] = {"FacebookBtn", "YoutubeBtn", "TwitterBtn", "InstagramBtn"};
    for (const StripCase& c : cases) {
        SCOPED_TRACE(c.what);
        // All four keys are reset before the case marks its own, as the store is shared by the
        // cases.
        for (const char* key : SocialBtnsController::kUsedKeys) store.SetString(key, "false");
        for (const char* key : c.used) store.SetString(key, "true");
        store.SetInt("ScocialBtnType", c.storedTurn);
        // Hiding first makes the next call a fresh opening, which is what moves the turn on.
        Manager().HideSocialBtns();
        Manager().ShowSocialBtns();
        // The strip itself is up even when all networks are used; it just has no button to show.
        EXPECT_TRUE(Shown("SocialStrip"));
        for (const char* button : buttons)
            EXPECT_EQ(Shown(button), c.shown && std::string(c.shown) == button) << button;
        EXPECT_EQ(store.GetInt("ScocialBtnType"), c.turnAfter);
    }
}

TEST_F(PromoPagesTest, APressPaysAfterTwoSecondsAndBringsTheNextNetwork) {
    store.SetString("FacebookUsed", "true");
    store.SetString("TwitterUsed", "true");
    store.SetInt("ScocialBtnType", 0);
    store.SetInt("TotalMoney", 0);
    Manager().ShowSocialBtns();
    SocialBtnsController& social = *SocialBtnsController::instance;
    ASSERT_TRUE(Shown("YoutubeBtn"));
    EXPECT_EQ(store.GetInt("ScocialBtnType"), 2);
    EXPECT_EQ(social.YoutubeCoinsTxt->text, std::to_string(social.YoutubeRewardCoins));
    // Guards the payment check further down: with a reward of zero it would pass without anything
    // having been paid.
    ASSERT_GT(social.YoutubeRewardCoins, 0);
    // The press does three things at once: it opens the address, marks YouTube as used and moves
    // the strip on. The turn is 2, Twitter is used, so position 3, Instagram, comes up. Only the
    // coins wait.
    ASSERT_TRUE(Press("YoutubeBtn"));
    EXPECT_EQ(platform.OpenedURLs().back(), "https://youtube.example/maker");
    EXPECT_EQ(store.GetString("YoutubeUsed"), "true");
    EXPECT_TRUE(Shown("InstagramBtn"));
    EXPECT_FALSE(Shown("YoutubeBtn"));
    StepSeconds(1.9f);
    EXPECT_EQ(Balance(), 0);
    StepSeconds(0.2f);
    EXPECT_EQ(Balance(), social.YoutubeRewardCoins);
    EXPECT_EQ(CoinsAddedPopUp::instance->Desc->text, "Thank you for Sharing!");

    // The last one: nothing is left to show.
    ASSERT_TRUE(Press("InstagramBtn"));
    EXPECT_EQ(platform.OpenedURLs().back(), "https://instagram.example/maker");
    for (const char* button : {"FacebookBtn", "YoutubeBtn", "TwitterBtn", "InstagramBtn"}) EXPECT_FALSE(Shown(button));
}

TEST_F(PromoPagesTest, EveryFollowPaysAlsoWhenTheNetworkWasUsedBefore) {
    struct Case {
        // The four follow operations share one signature, so a pointer to the member lets one loop
        // test them all.
        void (AdManager::*follow)(int);
        const char* key;
        const char* url;
    };
    const Case cases[] = {
        {&AdManager::FBLike, "FacebookUsed", "https://facebook.example/maker"},
        {&AdManager::YoutubeSubscribe, "YoutubeUsed", "https://youtube.example/maker"},
        {&AdManager::TwitterFollow, "TwitterUsed", "https://twitter.example/maker"},
        {&AdManager::InstagramFollow, "InstagramUsed", "https://instagram.example/maker"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        store.SetInt("TotalMoney", 0);
        // Marked as followed before the call: this mark keeps a network off the strip but does not
        // hold back a payment. The first call pays 30 and the second, with 0, adds nothing.
        store.SetString(c.key, "true");
        (Manager().*c.follow)(30);
        (Manager().*c.follow)(0);
        EXPECT_EQ(platform.OpenedURLs().back(), c.url);
        EXPECT_EQ(store.GetString(c.key), "true");
        StepSeconds(2.1f);
        EXPECT_EQ(Balance(), 30);
    }
}

TEST_F(PromoPagesTest, FollowsByNameRefuseNegativeCoins) {
    const engine::Operation* like = AdManager::StaticType().Find("FBLike");
    ASSERT_TRUE(like);
    engine::LogCapture log;
    // The refusal comes before the method runs, so no address is opened and the network is not
    // marked as used.
    EXPECT_FALSE(like->Call(Manager(), -5));
    EXPECT_TRUE(platform.OpenedURLs().empty());
    EXPECT_FALSE(store.HasKey("FacebookUsed"));
    EXPECT_TRUE(like->Call(Manager(), 5));
    EXPECT_EQ(store.GetString("FacebookUsed"), "true");
}

// ---- the more-games strip ------------------------------------------------------------

TEST_F(PromoPagesTest, EachOpeningShowsTheNextTileRoundTheEndAcrossRuns) {
    struct Case {
        int pictures;
        int lastShown;  // stored before; INT32_MIN for a text that is no number
        // The position expected this time, which is also the value the store must hold afterwards.
        int shown;
    };
    // The next tile is the stored one plus 1, back to 0 past the end: with 5 tiles, 3 gives 4;
    // with 3 tiles, 2 gives 0. A stored 7 with 3 tiles is out of range and starts again at 0, as
    // do -1 and a text.
    const Case cases[] = {
        {3, INT32_MIN, 0}, {3, -1, 0}, {3, 0, 1}, {3, 1, 2}, {3, 2, 0},
        {1, 0, 0},         {5, 3, 4},  {3, 7, 0},  {10, 8, 9},
    };
    LCMoreGames& strip = *LCMoreGames::instance;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pictures) + " tiles, last " + std::to_string(c.lastShown));
        // The entries share one empty picture. What matters for showing the strip is that they are
        // not null.
        Manager().config.MgImgList.assign(static_cast<size_t>(c.pictures), std::make_shared<const engine::Picture>());
        Manager().config.MgLinkToList.assign(static_cast<size_t>(c.pictures), "https://example.org/game");
        // Builds the tiles for this count; the strip cannot be shown with pictures that were not
        // there when it was built.
        strip.CreateMGList(c.pictures);
        if (c.lastShown == INT32_MIN) store.SetString("LastShownMGIndex", "none");
        else store.SetInt("LastShownMGIndex", c.lastShown);
        Manager().HideLCMoreGames();
        Manager().ShowLCMoreGames();
        EXPECT_TRUE(Shown("MoreGamesStrip"));
        std::vector<Object*> tiles;
        for (engine::Image* tile : strip.MGList) tiles.push_back(&tile->GetObject());
        int shown = -1, count = 0;
        // Counts the active tiles as well as noting the last one, so two tiles showing at once
        // would be caught.
        for (size_t i = 0; i < tiles.size(); ++i)
            if (tiles[i]->ActiveSelf()) shown = static_cast<int>(i), ++count;
        EXPECT_EQ(count, 1);
        EXPECT_EQ(shown, c.shown);
        // The store holds the tile that is showing now. The social strip works the other way round
        // and stores the turn that comes next.
        EXPECT_EQ(store.GetInt("LastShownMGIndex"), c.shown);
        EXPECT_EQ(strip.MGList[static_cast<size_t>(c.shown)]->sprite, game::promo::MoreGamesSpriteName(c.shown));
    }
}

TEST_F(PromoPagesTest, TheMoreGamesStripWaitsForItsPicturesAndTilesOpenTheirLinks) {
    LCMoreGames& strip = *LCMoreGames::instance;
    // The document named two games; no picture has arrived yet.
    Manager().config.MgImgList.assign(2, nullptr);
    Manager().config.MgLinkToList = {"https://example.org/a", "https://example.org/b"};
    Manager().ShowLCMoreGames();
    EXPECT_FALSE(Shown("MoreGamesStrip"));
    // One picture of two arrives. That alone does not open the strip, since its tiles have still
    // to be built by CreateMGList.
    Manager().config.MgImgList[1] = std::make_shared<const engine::Picture>();
    Manager().ShowLCMoreGames();
    EXPECT_FALSE(Shown("MoreGamesStrip")) << "the tiles have no pictures before the strip is built";
    strip.CreateMGList(2);
    Manager().ShowLCMoreGames();
    ASSERT_TRUE(Shown("MoreGamesStrip"));
    // The test does not fix which tile comes first; it reads the position back and uses it for
    // both the tile's name and the expected link.
    const int shown = store.GetInt("LastShownMGIndex");
    ASSERT_TRUE(Press(("MgTile" + std::to_string(shown)).c_str()));
    EXPECT_EQ(platform.OpenedURLs().back(), shown == 0 ? "https://example.org/a" : "https://example.org/b");
    // A link position the document does not have opens nothing.
    engine::LogCapture log;
    // The document has two links, at 0 and 1. Position 5 is checked before the list is read, and
    // the one address opened so far remains the only one.
    strip.MGBtnClick(5);
    EXPECT_EQ(platform.OpenedURLs().size(), 1u);
    EXPECT_EQ(log.Count("no more-games link at 5"), 1);
    Manager().HideLCMoreGames();
    EXPECT_FALSE(Shown("MoreGamesStrip"));
}

// ---- delayed coins and the forwards ---------------------------------------------------

TEST_F(PromoPagesTest, DelayedCoinsRefuseValuesOutOfRange) {
    store.SetInt("TotalMoney", 7);
    engine::LogCapture log;
    // NaN makes every ordered comparison false, so a plain check for too small or too large would
    // let it through. It needs a case of its own.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        float wait;
        int coins;
    };
    // Four waits that are refused, not a number, endless, negative and 601 s, and one negative
    // amount with a wait that is in order.
    for (const Case& c : {Case{nan, 5}, Case{inf, 5}, Case{-1, 5}, Case{601, 5}, Case{2, -5}})
        EXPECT_FALSE(Manager().AddCoinsWithDelay(c.wait, c.coins, RewardDescType::Other)) << c.wait << " " << c.coins;
    EXPECT_EQ(log.Count("AdManager.AddCoinsWithDelay: refuses"), 5);
    // Refused calls must not leave a payment behind; three seconds would be enough for the one
    // with a wait of 2.
    StepSeconds(3);
    EXPECT_EQ(Balance(), 7);
    // A wait of zero is allowed, and the coins are there after the next frame: 7 + 3 = 10.
    EXPECT_TRUE(Manager().AddCoinsWithDelay(0, 3, RewardDescType::Other));
    Step();
    EXPECT_EQ(Balance(), 10);
}

TEST_F(PromoPagesTest, TheMoreGamesViewGoesThroughTheBridge) {
    Manager().ShowMoreGames();
    EXPECT_TRUE(game::promo::WebViewController::instance->showWebView);
    // Searching backwards from position 0 can match at the very start only, so this tests the
    // call's name and leaves its arguments open.
    EXPECT_EQ(webView.calls.back().rfind("showMoreGamesView|", 0), 0u) << webView.calls.back();
}

// ---- the strips on the real menu and results pages ------------------------------------

class PromoStripsOnPagesTest : public test::FrontendFixture {
protected:
    PromoStripsOnPagesTest() {
        // A later start: the boot scene goes on to the menu without the gift page.
        store.SetString("IsGotWelcomeGift", "true");
        world->LoadScene("Boot");
        world->ApplyPendingSceneChange();
        Step();
    }
    bool Shown(const char* name) const {
        Object* o = world->Find(name);
        return o && o->ActiveInHierarchy();
    }
    int32_t Balance() { return store.GetInt("TotalMoney"); }
    /// Frames until the boot scene has opened the menu and the menu has started.
    void ReachMenu() {
        // A failed ASSERT leaves this helper but not the test that called it, so the caller's
        // later checks would still run and fail too.
        ASSERT_TRUE(StepUntil([&] { return !loads.empty() && loads.back() == "Menu"; }, 20));
        Step();
        Step();
    }
};

TEST_F(PromoStripsOnPagesTest, TheSocialStripShowsOnTheMainPageOnlyAndNotUnderItsOverlays) {
    ReachMenu();
    game::frontend::MenuManager& menu = *game::frontend::MenuManager::instance;
    EXPECT_TRUE(Shown("MainPage"));
    EXPECT_TRUE(Shown("SocialStrip"));
    // The exit question lies over the main page without leaving it, so the strip has to go and
    // come back with the question.
    menu.ShowExit(true);
    EXPECT_FALSE(Shown("SocialStrip"));
    menu.ShowExit(false);
    EXPECT_TRUE(Shown("SocialStrip"));
    ASSERT_TRUE(Click(Page(0), "SettingsButton"));
    EXPECT_FALSE(Shown("SocialStrip"));
    // Page 0 is the main page and page 4 the settings; going back to the main page brings the
    // strip up again.
    ASSERT_TRUE(Click(Page(4), "BackButton"));
    EXPECT_TRUE(Shown("SocialStrip"));
    // Play moves on to another menu page, where the strip has no place.
    ASSERT_TRUE(Click(Page(0), "PlayButton"));
    EXPECT_FALSE(Shown("SocialStrip"));
}

TEST_F(PromoStripsOnPagesTest, TheMoreGamesStripShowsBesideTheLevelCompletePanelUntilThePageLeaves) {
    AdManager& manager = *AdManager::instance;
    manager.config.MgImgList.assign(3, std::make_shared<const engine::Picture>());
    manager.config.MgLinkToList.assign(3, "https://example.org/game");
    // Must follow the two lists above: the tiles are built from pictures that are already there.
    LCMoreGames::instance->CreateMGList(3);
    store.SetInt("LevelsUnlocked", 2);
    // The results page reads the last run when it opens, so this is set before the scene is
    // loaded: level 2, not completed.
    game::GameManager::lastRun = {2, false};
    world->LoadScene("Result");
    Step(2);
    EXPECT_FALSE(Shown("MoreGamesStrip")) << "not beside the level-failed panel";
    // Four openings for three tiles give positions 0, 1, 2 and 0 again. The first being 0 also
    // shows that the visit to the level-failed panel did not use up a turn.
    for (int opening = 0; opening < 4; ++opening) {
        game::GameManager::lastRun = {2, true};
        world->LoadScene("Result");
        Step(2);
        ASSERT_TRUE(Shown("LCPanel"));
        EXPECT_TRUE(Shown("MoreGamesStrip"));
        EXPECT_EQ(store.GetInt("LastShownMGIndex"), opening % 3);
        // HOME: the loading overlay comes up and the strip goes.
        ASSERT_TRUE(Click(*world->Find("LCPanel"), "HomeButton"));
        // Checked straight after the click, while the results scene is still up, so the strip goes
        // with the overlay and not with the scene.
        EXPECT_FALSE(Shown("MoreGamesStrip"));
        StepSeconds(1.3f);
        EXPECT_EQ(loads.back(), "Menu");
        EXPECT_FALSE(Shown("MoreGamesStrip"));
    }
}

TEST_F(PromoStripsOnPagesTest, TheSettingsPageHasARateButtonThatOpensTheRatePage) {
    ReachMenu();
    ASSERT_TRUE(Click(Page(0), "SettingsButton"));
    Step();
    ASSERT_TRUE(Click(Page(4), "RateButton"));
    EXPECT_TRUE(Shown("RatePage"));
    RatePage::instance->StarClick(5);
    RatePage::instance->RateClick();
    // The settings page stays open under the rate page, and its button goes out of use the moment
    // the rating is given.
    EXPECT_FALSE(ButtonOf(Page(4), "RateButton").interactable);
}

// ---- from the boot scene to a rating ---------------------------------------------------

// A common document of the game's kind, read by the game's document reader:
// the rate page after the level whose completion unlocks level 2.
constexpr const char* kCommonDocument = R"(<GameData>
  <PopUpLvls RateInLvls="2_6" ShareInLvls="3"/>
  <Coins RateCoins="50" ShareCoins="20"/>
  <AdType RotationType="1_2_3" RotationRewardType="1_2_3"/>
  <Desc RateDesc="Enjoying the ride? Rate us!" ShareDesc="Tell your friends"/>
  <Addelay lcaddelay="0" lfaddelay="0" prelfdelay="0" upldelay="0" Addelay="90"/>
  <shareLink urlFB="https://example.org/share"/>
  <AdIn pages="1_0_0_0_0_0"/>
</GameData>)";

// Adds nothing to its base; it gives the long run its own test suite name, so that it can be
// picked out by a filter.
class PromoPagesJourneyTest : public PromoStripsOnPagesTest {};

TEST_F(PromoPagesJourneyTest, FinishingLevelOneOffersTheRatePageAndFourStarsPayTheRatingReward) {
    // Without a connection the check after the level would offer no page at all.
    platform.SetInternetReachable(true);
    ReachMenu();
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(kCommonDocument));
    // Writes straight into the running manager's configuration, and the test stops if the reader
    // does not report the document as complete.
    ASSERT_TRUE(game::promo::ReadAllCommonXmlData(doc.child("GameData"), AdManager::instance->config).complete);
    store.SetInt("TotalMoney", 250);

    // From the main page to level 1, as a player goes.
    ASSERT_TRUE(Click(Page(0), "PlayButton"));
    // A second between clicks lets one page give way to the next before a button on the new page
    // is pressed.
    StepSeconds(1);
    ASSERT_TRUE(Click(Page(1), "PlayButton"));
    StepSeconds(1);
    ASSERT_TRUE(Click(Page(6), "LevelsButton"));
    StepSeconds(1);
    ASSERT_TRUE(Click(Page(2), "Select_1"));
    StepSeconds(1);
    ASSERT_TRUE(Click(Page(5), "SelectButton"));
    game::Autoplay bot{*world};
    // The bot rides frame by frame until the results scene is active. The scene is checked before
    // the bot acts, so it is not driven in a scene it has just left. 200 s is the limit.
    ASSERT_TRUE(StepUntil(
        [&] {
            if (world->ActiveScene()->name == "Result") return true;
            bot.Update();
            return false;
        },
        200));
    bot.Release();
    Step();
    ASSERT_TRUE(Shown("LCPanel"));
    EXPECT_EQ(loads, (std::vector<std::string>{"Boot", "Menu", "Loading", "Game", "Result"}));
    EXPECT_TRUE(game::GameManager::lastRun.LevelCompleted);
    EXPECT_EQ(store.GetInt("LevelsUnlocked"), 2);
    // A level that ended early or was skipped would reach the same scene; more than 20 s of game
    // time shows that it was played.
    EXPECT_GT(world->GetTime().time, 20) << "the level was ridden";
    // Taken after the ride, because the level may change the balance by itself. The reward is
    // measured against this value and not against 250.
    const int32_t afterLevel = Balance();

    // Finishing level 1 unlocked level 2, and 2 is the first entry of the document's rating list
    // "2_6", so this press leads to the rate page about a second later.
    ASSERT_TRUE(Click(*world->Find("LCPanel"), "NextButton"));
    StepSeconds(0.9f);
    EXPECT_FALSE(Shown("RatePage"));
    StepSeconds(0.2f);
    ASSERT_TRUE(Shown("RatePage"));
    EXPECT_EQ(RatePage::instance->Desc->text, "Enjoying the ride? Rate us!");
    // The results page leaves for the menu under the page, which stays up.
    StepSeconds(0.5f);
    EXPECT_EQ(loads.back(), "Menu");
    // The page belongs to the promotion shell, which outlives the results scene, so it is still
    // there over the menu and can be answered.
    ASSERT_TRUE(Shown("RatePage"));

    ASSERT_TRUE(Click(*world->Find("RatePage"), "Star4"));
    ASSERT_TRUE(Click(*world->Find("RatePage"), "RateBtn"));
    EXPECT_EQ(platform.OpenedURLs().back(), "market://details?id=" + platform.ApplicationId());
    // The two-second delay counts from the press in the menu: nothing at 1.9 s, and the document's
    // 50 coins by 2.1 s.
    StepSeconds(1.9f);
    EXPECT_EQ(Balance(), afterLevel);
    StepSeconds(0.2f);
    EXPECT_EQ(Balance(), afterLevel + 50);
    ASSERT_TRUE(Shown("CoinsAddedPopUp"));
    EXPECT_EQ(CoinsAddedPopUp::instance->RewardDesc->text, "Your reward 50 Coins");
    EXPECT_EQ(CoinsAddedPopUp::instance->Desc->text, "Thank you for Rating!");
}

}  // namespace
