/*
 * Turns promo.json into a PromoData, stopping with a DataError at the first field that breaks a
 * rule. LoadPromoData parses the file through JsonReader, refuses unknown keys, resolves the
 * packaged folder and then fills the fields one by one. Small helpers check each kind of value:
 * words, web links, documents and the category. Later, CategoryDocumentUrl combines the loaded
 * common URL and category into the address of the second document.
 */
#include <game/core/promo_data.h>

#include <game/core/json_reader.h>

#include <nlohmann/json.hpp>

#include <array>
#include <filesystem>

namespace game {

namespace {

using nlohmann::json;

constexpr const char* kFile = "promo.json";
constexpr std::size_t kMaxUrlBytes = 2048;
constexpr std::size_t kMaxIdBytes = 200;
// The packaged documents: promo.json names them relative to the asset folder.
constexpr std::string_view kPackagedPrefix = "file:promo/";

// Indexed by GameCategory, so the order must follow the enumerators: Category casts the matching
// position straight to the enum.
constexpr std::array<const char*, 8> kCategoryNames = {"Driving", "Simulation", "Action", "Racing",
                                                       "Casual",  "Tapping",    "Match3", "Other"};
// Runs parallel to kCategoryNames; the last entry breaks the naming pattern, as Other reads
// Innovative.xml.
constexpr std::array<const char*, 8> kCategoryFiles = {"Driving.xml", "Simulation.xml", "Action.xml",
                                                       "Racing.xml",  "Casual.xml",     "Tapping.xml",
                                                       "Match3.xml",  "Innovative.xml"};

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Identifiers and links are handed to the networks or opened as pages, so
// never empty and never holding a control character or a space.
std::string Word(const JsonReader& r, const json& root, const char* key, std::size_t maxBytes) {
    std::string text = r.Text(r.Member(root, "", key), key, maxBytes);
    if (text.empty()) r.Fail(key, "must not be empty");
    // Read as unsigned char because plain char may be signed: the UTF-8 byte 0xC3 would then be
    // -61 and count as a control character.
    for (unsigned char c : text)
        if (c <= 0x20 || c == 0x7f) r.Fail(key, "holds a space or a control character");
    return text;
}

std::string WebLink(const JsonReader& r, const json& root, const char* key) {
    std::string url = Word(r, root, key, kMaxUrlBytes);
    if (!StartsWith(url, "https://") && !StartsWith(url, "http://"))
        r.Fail(key, "must be an http:// or https:// URL, found \"" + Excerpt(url) + "\"");
    return url;
}

// An http(s) URL as given, or a packaged document turned into a file URL
// inside the packaged folder.
std::string DocumentUrl(const JsonReader& r, const json& root, const char* key, const std::string& folder) {
    const std::string url = Word(r, root, key, kMaxUrlBytes);
    if (StartsWith(url, "https://") || StartsWith(url, "http://")) return url;
    if (!StartsWith(url, kPackagedPrefix))
        r.Fail(key, "must be an http:// or https:// URL or \"file:promo/<file>\", found \"" + Excerpt(url) + "\"");
    // The prefix is 11 bytes long, so "file:promo/common.xml" leaves "common.xml".
    const std::string name = url.substr(kPackagedPrefix.size());
    // A slash, "." or ".." would lead to a subfolder, the folder itself or its parent instead of a
    // file directly inside it.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        r.Fail(key, "must name one file of the promo folder, found \"" + Excerpt(url) + "\"");
    return "file://" + folder + "/" + name;
}

GameCategory Category(const JsonReader& r, const json& root) {
    const std::string name = r.Text(r.Member(root, "", "Game_Category"), "Game_Category", 32);
    // The match is exact, including case: "Racing" is found at index 3, which is
    // GameCategory::Racing, while "racing" fails.
    for (std::size_t i = 0; i < kCategoryNames.size(); ++i)
        if (name == kCategoryNames[i]) return static_cast<GameCategory>(i);
    r.Fail("Game_Category", "must be one of Driving, Simulation, Action, Racing, Casual, Tapping, Match3, Other, "
                            "found \"" + Excerpt(name) + "\"");
}

}  // namespace

// A value outside the enum gives an empty name instead of reading past the table;
// CategoryDocumentUrl then returns an empty URL.
const char* CategoryDocumentFile(GameCategory category) {
    const auto i = static_cast<std::size_t>(category);
    return i < kCategoryFiles.size() ? kCategoryFiles[i] : "";
}

std::string CategoryDocumentUrl(const std::string& commonUrl, GameCategory category) {
    const std::string file = CategoryDocumentFile(category);
    const std::size_t slash = commonUrl.rfind('/');
    const std::size_t scheme = commonUrl.find("://");
    if (file.empty() || slash == std::string::npos || scheme == std::string::npos || slash < scheme + 3)
        return {};
    return commonUrl.substr(0, slash + 1) + file;
}

PromoData LoadPromoData(const std::string& assetDir) {
    const JsonReader r(ReadDataFile(assetDir + "/" + kFile, kFile), kFile);
    const json& root = r.Object(r.Root(), "");
    // Every key listed here is also read below through Member, so each is required as well as
    // allowed. A new field needs both an entry here and a read below.
    r.OnlyKnown(root, "",
                {"AllCommonUrl", "Game_Category", "ApplicationId", "AdmobAdUnitID", "AdmobRewardID", "IronSourceID",
                 "CobaltGameID", "CobaltPlacementId", "bannerId", "LsAdDelay", "LcAdDelay", "LfAdDelay",
                 "PreLfAdDelay", "WelcomeGiftReward", "RewardToWatchAnotherVideo", "PrivacyPolicyUrl", "FacebookUrl",
                 "TwitterUrl", "YoutubeUrl", "InstagramUrl"});

    PromoData d;
    std::error_code ec;
    // The error_code overload reports a failure through ec rather than a filesystem exception, so
    // callers still see a DataError.
    const std::filesystem::path folder = std::filesystem::absolute(assetDir + "/promo", ec);
    if (ec) r.Fail("AllCommonUrl", "the promo folder under \"" + Excerpt(assetDir) + "\" cannot be resolved");
    // Must be set before AllCommonUrl, whose file URL is built from it. The normalising removes
    // "." and ".." steps from the path text alone, without looking at the disk.
    d.packagedFolder = folder.lexically_normal().string();
    d.AllCommonUrl = DocumentUrl(r, root, "AllCommonUrl", d.packagedFolder);
    d.Game_Category = Category(r, root);
    d.ApplicationId = Word(r, root, "ApplicationId", kMaxIdBytes);
    d.AdmobAdUnitID = Word(r, root, "AdmobAdUnitID", kMaxIdBytes);
    d.AdmobRewardID = Word(r, root, "AdmobRewardID", kMaxIdBytes);
    d.IronSourceID = Word(r, root, "IronSourceID", kMaxIdBytes);
    d.CobaltGameID = Word(r, root, "CobaltGameID", kMaxIdBytes);
    d.CobaltPlacementId = Word(r, root, "CobaltPlacementId", kMaxIdBytes);
    d.bannerId = Word(r, root, "bannerId", kMaxIdBytes);
    // Member fails on a missing key, so the defaults in PromoData never stand in for an absent
    // delay.
    const auto delay = [&](const char* key) {
        return r.Number(r.Member(root, "", key), key, 0, PromoData::kMaxPageDelay);
    };
    d.LsAdDelay = delay("LsAdDelay");
    d.LcAdDelay = delay("LcAdDelay");
    d.LfAdDelay = delay("LfAdDelay");
    d.PreLfAdDelay = delay("PreLfAdDelay");
    // Int takes whole numbers only, so 50 passes while 50.5 is refused.
    const auto coins = [&](const char* key) { return r.Int(r.Member(root, "", key), key, 0, PromoData::kMaxReward); };
    d.WelcomeGiftReward = coins("WelcomeGiftReward");
    d.RewardToWatchAnotherVideo = coins("RewardToWatchAnotherVideo");
    d.PrivacyPolicyUrl = WebLink(r, root, "PrivacyPolicyUrl");
    d.FacebookUrl = WebLink(r, root, "FacebookUrl");
    d.TwitterUrl = WebLink(r, root, "TwitterUrl");
    d.YoutubeUrl = WebLink(r, root, "YoutubeUrl");
    d.InstagramUrl = WebLink(r, root, "InstagramUrl");
    return d;
}

}  // namespace game
