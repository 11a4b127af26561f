/*
 * Shows one more-games tile per opening and remembers its index in the store, so the turn carries
 * over to later runs. CreateMGList must have run with at least one picture before Open shows
 * anything; links and pictures come from the AdManager's configuration, and without a manager
 * nothing opens.
 */
#include <game/promo/lc_more_games.h>

#include <game/promo/ad_manager.h>

#include <engine/log.h>
#include <engine/platform.h>
#include <engine/store.h>
#include <engine/world.h>

#include <algorithm>

namespace game::promo {

namespace {
constexpr const char* kLastShownKey = "LastShownMGIndex";
}  // namespace

std::string MoreGamesSpriteName(int index) { return "MgImg" + std::to_string(index); }

void LCMoreGames::RegisterOperations(engine::ComponentType& type) {
    type.Add("Open", &LCMoreGames::Open);
    type.Add("Close", &LCMoreGames::Close);
    type.Add("MGBtnClick", &LCMoreGames::MGBtnClick)
        .Range(0, PromoConfig::kMaxMoreGames - 1);
}

void LCMoreGames::OnCreate() {
    instance = this;
    IsCreatedMGList = false;
    GetObject().SetActive(false);
}

void LCMoreGames::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void LCMoreGames::CreateMGList(int count) {
    const int tiles = static_cast<int>(MGList.size());
    // Open indexes MGList with values below MgListCount, so the count must not exceed the tiles:
    // 12 pictures for 10 tiles become 10, and a negative count becomes 0.
    if (count < 0 || count > tiles) {
        engine::LogError("LCMoreGames.CreateMGList: {} pictures for {} tiles", count, tiles);
        count = count < 0 ? 0 : tiles;
    }
    MgListCount = count;
    IsCreatedMGList = true;
    for (int i = 0; i < count; ++i)
        if (MGList[static_cast<size_t>(i)]) MGList[static_cast<size_t>(i)]->sprite = MoreGamesSpriteName(i);
}

void LCMoreGames::Open() {
    const AdManager* manager = AdManager::instance;
    if (!manager) return;
    // The pictures' list holds one entry per link from the document on, each
    // empty until its picture arrives: the strip needs one that has. Before
    // the strip is built its tiles have no picture at all, so it waits.
    const auto& pictures = manager->config.MgImgList;
    const bool anyPicture = std::any_of(pictures.begin(), pictures.end(), [](const auto& p) { return p != nullptr; });
    if (!anyPicture || !IsCreatedMGList || MgListCount <= 0) return;
    GetObject().SetActive(true);
    // Every tile is hidden first, so the one shown last time does not stay beside the new one.
    for (engine::Image* tile : MGList)
        if (tile) tile->GetObject().SetActive(false);
    engine::Store& store = GetWorld().GetStore();
    // With nothing stored, -1 + 1 starts at tile 0. With 5 tiles, a stored 4 gives 5, which wraps
    // to 0; so does an index left from a longer list.
    int next = store.ReadInt(kLastShownKey, -1, {-1, PromoConfig::kMaxMoreGames}) + 1;
    if (next >= MgListCount) next = 0;
    if (engine::Image* tile = MGList[static_cast<size_t>(next)]) tile->GetObject().SetActive(true);
    store.SetInt(kLastShownKey, next);
}

void LCMoreGames::MGBtnClick(int index) {
    const AdManager* manager = AdManager::instance;
    // The links are a separate list from the tiles, so the index is checked against its own size.
    if (!manager || index < 0 || index >= static_cast<int>(manager->config.MgLinkToList.size())) {
        engine::LogError("LCMoreGames.MGBtnClick: no more-games link at {}", index);
        return;
    }
    GetWorld().GetPlatform().OpenURL(manager->config.MgLinkToList[static_cast<size_t>(index)]);
}

void LCMoreGames::Close() { GetObject().SetActive(false); }

}  // namespace game::promo
