#pragma once
// Reading the two configuration documents into the values the promotion
// manager holds. Reading is strict and in document order: the first missing
// element or attribute, or the first value that does not parse or lies out of
// range, ends the reading of that document there; every value written before
// stays and every later one keeps what it had.

#include <engine/picture.h>

#include <pugixml.hpp>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace game::promo {

/// The values the documents set, with the defaults that hold until one arrives.
struct PromoConfig {
    static constexpr int kPageSlots = 6;
    static constexpr int kMaxMoreGames = 10;

    std::string AllCommonUrl;
    /// The category document; empty when the category names none.
    std::string MenuAdUrl;

    std::vector<int> RatingPopInLevels, SharingPopInLevels;
    int RateCoins = 0, ShareCoins = 0;
    std::vector<int> RotationAdsList{1, 2, 3}, RotationVideoAdsList{1, 2, 3};
    std::string RateDesc, ShareDesc;
    float LcAdDelay = 0, LfAdDelay = 0, PreLfAdDelay = 0, LsAdDelay = 0;
    int AdDelay = 90;
    std::string ShareUrl;
    std::array<int, kPageSlots> AdInPages{1, 0, 0, 4, 0, 6};

    /// The more-games strip: picture links, the link each opens, and the
    /// pictures (one entry per link, null until it arrives; entries with the
    /// same link share one picture).
    std::vector<std::string> MgImgLinkList, MgLinkToList;
    std::vector<std::shared_ptr<const engine::Picture>> MgImgList;

    std::string MenuAdImgLink, MenuAdLinkTo, MgLink, ExitLink;
    /// The menu advertisement picture; null until it arrives.
    std::shared_ptr<const engine::Picture> menuAdImg;
};

/// What reading the common document did besides writing values.
struct CommonReading {
    /// Both rotation lists were read in full: the rotation positions are set up again.
    bool rotationListsRead = false;
    /// `AdDelay` was written: the pacing clock opens again (last shown at −AdDelay).
    bool adDelaySet = false;
    /// A `moregames` element was read: the more-games lists were replaced.
    bool moreGamesRead = false;
    /// Every row was read.
    bool complete = false;
};

/// Applies the common document whose root element is `mainNode` (`GameData`;
/// null when it did not parse). Logs where the reading stopped.
CommonReading ReadAllCommonXmlData(pugi::xml_node mainNode, PromoConfig& config);

/// Applies the category document whose root is `mainMenuAdNode` (`games`):
/// the element named `applicationId`, else `common`. True when all four
/// links were read (the web views and the menu advertisement picture follow).
bool ReadMenuAdXmlData(pugi::xml_node mainMenuAdNode, const std::string& applicationId, PromoConfig& config);

/// The first position other than `index` whose picture link equals that of
/// `index` and whose picture is present; −1 when none (or `index` is out of range).
int IsFoundMGLink(const PromoConfig& config, int index);

}  // namespace game::promo
