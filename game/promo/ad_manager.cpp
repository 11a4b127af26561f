/*
 * Decides when advertisements are requested and shown, and takes the game from its boot scene to
 * the menu. OnStart runs the boot flow and polls the promotion documents every frame; what arrives
 * updates config, the rotation and the pictures. From then on the pages call RunActions, which
 * pre-loads advertisements early and shows them on pages switched on in config. ShowAd picks the
 * network at the current rotation position, then restarts the delay and moves on. Configure has to
 * run before OnCreate for its AdDelay to count in the first due time.
 */
#include <game/promo/ad_manager.h>

#include <game/promo/ad_network.h>
#include <game/promo/lc_more_games.h>
#include <game/promo/menu_ad_page.h>
#include <game/promo/web_view_controller.h>
#include <game/promo/welcome_gift_page.h>
#include <game/services/play_services_controller.h>

#include <engine/log.h>
#include <engine/picture.h>
#include <engine/platform.h>
#include <engine/store.h>
#include <engine/world.h>

namespace game::promo {

namespace {

constexpr const char* kSessionCountKey = "SessionCount";
constexpr const char* kGiftKey = "IsGotWelcomeGift";
constexpr int kMenuBuildIndex = 1;
// Without the menu advertisement picture the menu waits this long for it.
constexpr float kPictureWaitSeconds = 8;
// One advance of a rotation looks at no more than this many slots.
constexpr int kRotationSlotsChecked = 3;
// The codes used in the two rotation lists; 0 marks an empty slot.
constexpr int32_t kIronSource = 1, kAdmob = 2, kCobalt = 3;

const char* TrueFalse(bool b) { return b ? "True" : "False"; }

// A picture that arrived becomes a texture of the window's library, named as
// the image that draws it; with nothing drawing (headless) it is not needed.
void MakeTexture(engine::World& world, const std::string& name, const engine::Picture& picture) {
    if (picture.IsValid()) world.AddPicture(name, picture);
}

const char* PageName(seams::PageType page) {
    switch (page) {
        case seams::PageType::Menu: return "Menu";
        case seams::PageType::LvlSelection: return "LvlSelection";
        case seams::PageType::Upgrade: return "Upgrade";
        case seams::PageType::InGame: return "InGame";
        case seams::PageType::AdRequest: return "AdRequest";
        case seams::PageType::LC: return "LC";
        case seams::PageType::LF: return "LF";
        case seams::PageType::PreLF: return "PreLF";
    }
    // Null tells RunActions to log the page's number instead of a name.
    return nullptr;
}

// One advance of a rotation: on to the next slot, round the end, past empty
// slots while fewer than three were looked at.
void Advance(const std::vector<int32_t>& list, int32_t& position, int32_t& count) {
    // The caller zeroes count before a fresh advance. From slot 0 of {1, 0, 3} the loop passes the
    // empty slot 1 and stops at slot 2. From -1 in {0, 0, 0, 2} it stops at slot 2 after three
    // looks, though that slot is empty.
    if (list.empty()) return;
    do {
        ++count;
        ++position;
        if (position < 0 || position >= static_cast<int32_t>(list.size())) position = 0;
    } while (list[static_cast<size_t>(position)] == 0 && count < kRotationSlotsChecked);
}

}  // namespace

void AdManager::RegisterOperations(engine::ComponentType& type) {
    type.Add("LoadFirstScene", &AdManager::LoadFirstScene);
    type.Add("GoToPush", &AdManager::GoToPush);
    type.Add("SetInitialAdIndex", &AdManager::SetInitialAdIndex);
    type.Add("setNextInterstitialAdIndex", &AdManager::setNextInterstitialAdIndex);
    type.Add("setNextVideoAdIndex", &AdManager::setNextVideoAdIndex);
    type.Add("RequestAd", &AdManager::RequestAd);
    type.Add("RequestAdWithDelay", &AdManager::RequestAdWithDelay);
    type.Add("RequestRewardVideo", &AdManager::RequestRewardVideo);
    type.Add("ShowAd", &AdManager::ShowAd);
    type.Add("ShowToast", &AdManager::ShowToast);
    RegisterPageOperations(type);
    RegisterRewardOperations(type);
}

void AdManager::Configure(const PromoData& data) {
    config = InitialPromoConfig(data);
    // The scene's values are kept beside config because OnStart hands both to the document reader.
    sceneValues = data;
    WelcomeGiftReward = data.WelcomeGiftReward;
    RewardToWatchAnotherVideo = data.RewardToWatchAnotherVideo;
    PrivacyUrl = data.PrivacyPolicyUrl;
}

void AdManager::OnCreate() {
    instance = this;
    // Dates the last advertisement one full delay back, so the first one is due at time 0: with a
    // delay of 30 this is -30, and -30 + 30 = 0.
    LastAdShownTime = -static_cast<float>(config.AdDelay);
    seams::RegisterPageActions(*this);
    RegisterRewardVideos(*this);
}

void AdManager::OnDestroy() {
    if (instance == this) instance = nullptr;
    seams::UnregisterPageActions(*this);
    UnregisterRewardVideos(*this);
}

void AdManager::OnStart() {
    if (RunsBootFlow) {
        if (Loading) Loading->SetActive(true);
        LoadFirstScene();
    }
    engine::Store& store = GetWorld().GetStore();
    // SessionCount holds the number of earlier sessions, 0 on the first. The upper bound leaves
    // room for the + 1 in the next line without overflow.
    SessionCount = store.ReadInt(kSessionCountKey, 0, {0, INT32_MAX - 1});
    store.SetInt(kSessionCountKey, SessionCount + 1);
    GetObject().SetName("AdManager");
    SetInitialAdIndex();
    GetWorld().GetTime().timeScale = 1;
    if (!RunsBootFlow) return;
    // The reader's start: both documents side by side, polled once a frame
    // until every fetch that follows from them has ended.
    documents->Start(sceneValues, config, GetWorld().GetDownloads(), isWifi_OR_Data_Availble());
    // The condition does the work itself: each check polls the documents once and then asks
    // whether they are done.
    StartSequence(engine::Sequence().Until([this] {
        PollDocuments();
        return documents->Done();
    }));
}

void AdManager::PollDocuments() {
    LCMoreGames* strip = LCMoreGames::instance;
    const DocumentEvents arrived = documents->Poll(config, {IsMenuLoaded, strip && strip->IsCreatedMGList});
    // The positions were found in the old lists and may be empty or out of range in the new ones,
    // so both rotations start over.
    if (arrived.rotationListsRead) SetInitialAdIndex();
    // Keeps the due time at 0 under the new delay; the old date with a longer delay would hold the
    // first advertisement back.
    if (arrived.adDelaySet) LastAdShownTime = -static_cast<float>(config.AdDelay);
    if (arrived.dummyUrlsReady && WebViewController::instance)
        WebViewController::instance->LoadDummyUrls(config.ExitLink, config.MgLink);
    if (arrived.menuAdPictureArrived) {
        // The texture is added first, since the page set just below draws it by name and
        // MenuAdPictureArrived may start the menu.
        MakeTexture(GetWorld(), kMenuAdSprite, *config.menuAdImg);
        if (menuAdPage) menuAdPage->SetMenuAdTexture();
        MenuAdPictureArrived();
    }
    if (arrived.createMGList > 0) {
        // A picture that did not arrive is skipped, but the strip is still given the full count.
        for (int i = 0; i < arrived.createMGList; ++i)
            if (const auto& picture = config.MgImgList[static_cast<size_t>(i)])
                MakeTexture(GetWorld(), MoreGamesSpriteName(i), *picture);
        if (strip) strip->CreateMGList(arrived.createMGList);
    }
}

void AdManager::LoadFirstScene() {
    if (Loading) Loading->SetActive(false);
    engine::Store& store = GetWorld().GetStore();
    // The key's presence marks a player who has already been given the gift and goes on to the
    // menu; without it the gift page opens instead.
    if (store.HasKey(kGiftKey)) {
        if (IsMenuLoaded) return;
        engine::LogDebug("------OpenMenuScene");
        if (Loading) Loading->SetActive(true);
        // The wait is only an upper limit. If the picture comes after 3 seconds,
        // MenuAdPictureArrived opens the menu then, and this sequence finds it loaded when its 8
        // seconds are over.
        OpenMenuScene(menuAdImg ? 0 : kPictureWaitSeconds, false);
        return;
    }
    engine::LogDebug("------Give welcome gift");
    // Written before the page opens, so a later call, in this run or the next, takes the menu
    // branch and the gift is offered once.
    store.SetString(kGiftKey, "true");
    if (welcomeGift) welcomeGift->Open();
    else engine::LogError("AdManager: the boot scene has no welcome gift page");
}

void AdManager::OpenMenuScene(float waitTime, bool IsFromXml) {
    StartSequence(engine::Sequence().Wait(waitTime).Then([this, IsFromXml] {
        // Several of these sequences can be waiting at once; the first to finish loads the menu
        // and the others stop here.
        if (IsMenuLoaded) return;
        engine::LogDebug("-------- CallToOpenMenuScene IsFromXml={}", TrueFalse(IsFromXml));
        GetWorld().LoadScene(kMenuBuildIndex);
        IsMenuLoaded = true;
    }));
}

// No page of the game calls it; the world refuses the unknown scene with its own log line.
void AdManager::GoToPush() { GetWorld().LoadScene("PushController"); }

void AdManager::MenuAdPictureArrived() {
    menuAdImg = true;
    // An open gift page holds the menu back. The picture is remembered in menuAdImg, so the next
    // LoadFirstScene opens the menu without waiting.
    const bool giftShowing = welcomeGift && welcomeGift->GetObject().ActiveInHierarchy();
    if (!giftShowing && GetWorld().GetStore().GetString(kGiftKey) == "true") OpenMenuScene(0, true);
}

void AdManager::OnSceneLoaded(int buildIndex, engine::LoadMode mode) {
    engine::LogDebug("{}", mode == engine::LoadMode::Single ? "Single" : "Additive");
    if (buildIndex != kMenuBuildIndex) return;
    if (Loading) Loading->SetActive(false);
    // The page opens once per run. If the picture is not there at the first menu load,
    // IsMenuAdOpened stays false and a later load can still open it.
    if (PageOn(0) && menuAdImg && !IsMenuAdOpened) {
        if (menuAdPage) menuAdPage->Open();
        else engine::LogError("AdManager: the boot scene has no menu advertisement page");
        IsMenuAdOpened = true;
    }
}

// A slot is on when it holds its own number counted from 1. With {1, 0, 3}, slots 0 and 2 are on,
// slot 1 is off, and slot 3 lies outside the list and counts as off.
bool AdManager::PageOn(int slot) const {
    return slot >= 0 && slot < static_cast<int>(config.AdInPages.size()) && config.AdInPages[static_cast<size_t>(slot)] == slot + 1;
}

void AdManager::RunActions(PageType CurrentPage, int LvlNo, int score) {
    const char* name = PageName(CurrentPage);
    engine::LogDebug("----- RunActions pageType={}", name ? name : std::to_string(static_cast<int32_t>(CurrentPage)));
    auto* services = services::PlayServicesController::instance;
    switch (CurrentPage) {
        case PageType::Menu:
            if (services) services->CheckAutoSignIn();
            // Slots 1 and 2 belong to level selection and upgrade, the pages that show an
            // interstitial later; the menu only loads it ahead for them.
            if (PageOn(1) || PageOn(2)) RequestAd();
            RequestRewardVideo();
            break;
        case PageType::LvlSelection:
            RequestRewardVideo();
            if (PageOn(1)) Invoke(&AdManager::ShowAd, "ShowAd", config.LsAdDelay);
            break;
        case PageType::Upgrade:
            RequestRewardVideo();
            if (PageOn(2)) Invoke(&AdManager::ShowAd, "ShowAd", config.LsAdDelay);
            break;
        case PageType::InGame:
            RequestRewardVideo();
            // Slots 3, 4 and 5 are the LC, PreLF and LF pages. One request made during play serves
            // whichever of them comes first.
            if (PageOn(3) || PageOn(4) || PageOn(5)) RequestAd();
            break;
        case PageType::AdRequest: RequestAd(); break;
        case PageType::LC:
            CheckAndDisplayPopUp(LvlNo);
            if (PageOn(3)) Invoke(&AdManager::ShowAd, "ShowAd", config.LcAdDelay);
            if (services) {
                services->Check_UnlockAchievement(LvlNo);
                // A score of 0 or less is not submitted.
                if (score >= 1) services->SubmitScoreToLB(score);
            }
            break;
        case PageType::LF:
            if (PageOn(5)) Invoke(&AdManager::ShowAd, "ShowAd", config.LfAdDelay);
            break;
        case PageType::PreLF:
            if (PageOn(4)) Invoke(&AdManager::ShowAd, "ShowAd", config.PreLfAdDelay);
            break;
    }
}

void AdManager::ShowAchievements() {
    if (auto* services = services::PlayServicesController::instance) services->ShowAchievements();
}

void AdManager::ShowLeaderBoards() {
    if (auto* services = services::PlayServicesController::instance) services->ShowLeaderBoards();
}

void AdManager::SetInitialAdIndex() {
    engine::LogDebug("---- SetInitialAdIndex");
    // Starting at -1 makes the first advance land on slot 0. The counts are zeroed too, as a count
    // left at 3 would end the advance after one step even on an empty slot.
    AdIndexAtRAdsList = -1;
    AdIndexAtVideoRAdsList = -1;
    RotationAdCheckCount = 0;
    setNextInterstitialAdIndex();
    RotationVideoAdCheckCount = 0;
    setNextVideoAdIndex();
}

void AdManager::setNextInterstitialAdIndex() { Advance(config.RotationAdsList, AdIndexAtRAdsList, RotationAdCheckCount); }

void AdManager::setNextVideoAdIndex() {
    Advance(config.RotationVideoAdsList, AdIndexAtVideoRAdsList, RotationVideoAdCheckCount);
}

float AdManager::Clock() const { return static_cast<float>(GetWorld().GetTime().time); }

bool AdManager::isWifi_OR_Data_Availble() const { return GetWorld().GetPlatform().InternetReachable(); }

void AdManager::RequestAd() {
    engine::LogDebug("-------Gameconcontroller RequestAd");
    if (!isWifi_OR_Data_Availble()) return;
    // Drops a request still waiting from an earlier page, so that no more than one is pending.
    CancelInvoke("RequestAdWithDelay");
    const float due = LastAdShownTime + static_cast<float>(config.AdDelay);
    const float clock = Clock();
    // Waits half of the remaining time, which leaves the other half for loading. With the last
    // show at 100, a delay of 60 and the clock at 120, the due time is 160 and the request goes
    // out at 140.
    if (clock < due) Invoke(&AdManager::RequestAdWithDelay, "RequestAdWithDelay", (due - clock) * 0.5f);
    else RequestAdWithDelay();
    AdNetwork* ads = AdNetwork::instance;
    engine::LogDebug("------- Request Ad IsEnableCobaltInterstitial={}", TrueFalse(ads && ads->IsEnableCobaltInterstital));
}

void AdManager::RequestAdWithDelay() {
    AdNetwork* ads = AdNetwork::instance;
    const std::vector<int32_t>& list = config.RotationAdsList;
    const bool inList = AdIndexAtRAdsList >= 0 && AdIndexAtRAdsList < static_cast<int32_t>(list.size());
    const int32_t code = inList ? list[static_cast<size_t>(AdIndexAtRAdsList)] : 0;
    if (ads) {
        // AdMob loads only when the rotation stands on its code and slot 1 is filled; ironSource
        // likewise needs its code and a filled slot 0. With {1, 2}, position 0 loads ironSource
        // and position 1 loads AdMob.
        if (list.size() >= 2 && list[1] != 0 && code == kAdmob) ads->RequestAdmobInterstitial();
        if (!list.empty() && list[0] != 0 && code == kIronSource) ads->LoadIronSourceInterstitial();
        // Cobalt is not loaded here, only allowed as a fallback, and for that its code may stand
        // anywhere in the list.
        for (int32_t c : list)
            if (c == kCobalt) ads->IsEnableCobaltInterstital = true;
    }
    engine::LogDebug("------- Request Ad IsEnableCobaltInterstitial={}", TrueFalse(ads && ads->IsEnableCobaltInterstital));
}

void AdManager::RequestRewardVideo() {
    AdNetwork* ads = AdNetwork::instance;
    if (!ads) return;
    // Looks at the whole list, not at the current position. If the code occurs twice, AdController
    // turns the second request away while the first is under way.
    for (int32_t c : config.RotationVideoAdsList)
        if (c == kAdmob) ads->RequestAdmobRewardBasedVideo();
    for (int32_t c : config.RotationVideoAdsList) {
        if (c == kCobalt) {
            ads->IsEnableCobaltReward = true;
            break;
        }
        engine::LogDebug("------- Request Ad IsEnableCobaltReward={}", TrueFalse(ads->IsEnableCobaltReward));
    }
}

void AdManager::ShowAd() {
    const std::vector<int32_t>& list = config.RotationAdsList;
    const bool inList = AdIndexAtRAdsList >= 0 && AdIndexAtRAdsList < static_cast<int32_t>(list.size());
    const int32_t code = inList ? list[static_cast<size_t>(AdIndexAtRAdsList)] : 0;
    const float clock = Clock(), due = LastAdShownTime + static_cast<float>(config.AdDelay);
    engine::LogDebug("------------ Show Ad ----------- AdIndexAtRAdsList={}", AdIndexAtRAdsList);
    engine::LogDebug("ShowAd time={}ReqTime To AdDisplay={}:::Adindex={}:::AdType={}:::count={}", clock, due,
                     AdIndexAtRAdsList, code, list.size());
    // A position outside the list (a document read stopped between the
    // lists) shows nothing, as an empty list does.
    if (!inList || clock < due) {
        engine::LogError("------- Wait for addelay or Ads Not Activated");
        return;
    }
    AdNetwork* ads = AdNetwork::instance;
    switch (code) {
        case kIronSource:
            engine::LogDebug("----- Show Iron source Interstitial Ad");
            if (ads) ads->ShowIronSourceInterstitial();
            break;
        case kAdmob:
            engine::LogDebug("----- Show Admobe Interstitial Ad");
            if (ads) ads->ShowAdmobInterstitial();
            break;
        case kCobalt:
            engine::LogDebug("----- Show Cobalt interstitial Ad");
            if (ads) ads->ShowCobaltAd();
            break;
        // Reached when the advance stopped on an empty slot. The delay still restarts and the
        // rotation still moves on below.
        default: engine::LogError("----------- Ads Not Activated"); break;
    }
    // Counts from the attempt, not from an advertisement seen: the next one waits the full delay
    // even if no network had anything to show.
    LastAdShownTime = clock;
    RotationAdCheckCount = 0;
    setNextInterstitialAdIndex();
}

}  // namespace game::promo

namespace game::promo {

void AdManager::ShowToast(const std::string& msg) {
    // Without a web view controller the message is dropped without a log line.
    if (WebViewController::instance) WebViewController::instance->ShowToastMsg(msg);
}

}  // namespace game::promo
