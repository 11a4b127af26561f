/*
 * Copies two XML documents into PromoConfig field by field, with no rollback. Element wraps a node
 * and checks presence, form and range; its getters throw Stop at the first bad value, and the two
 * reading functions catch it, log it and report how far they came. The order of their statements
 * is therefore part of the behaviour: it decides which values a bad document still changes.
 * IsFoundMGLink works on the result, looking for a picture already held for an equal link.
 */
#include <game/promo/xml_reader.h>

#include <engine/log.h>

#include <charconv>
#include <cmath>
#include <string_view>

namespace game::promo {

namespace {

constexpr std::size_t kMaxTextBytes = 4096;
constexpr std::size_t kMaxListSize = 64;
constexpr int kMaxCoins = 1000000;
constexpr int kMaxAdDelay = 86400;      // a day, seconds
constexpr double kMaxPageDelay = 600;   // seconds, as promo.json allows

// Where and why the reading of a document ended early.
struct Stop {
    // `where` is an element's name, or element and attribute joined by a dot, as in
    // "Coins.RateCoins".
    std::string where, problem;
};

// One element's attributes, read in order; each getter throws Stop.
class Element {
public:
    // In pugixml a null node has no children, so a null parent ends in the same "missing" stop as
    // an absent element.
    Element(pugi::xml_node parent, const char* name) : name_(name), node_(parent.child(name)) {
        if (!node_) throw Stop{name_, "missing"};
    }
    /// `node` itself, present.
    static Element Of(pugi::xml_node node) { return Element(node); }

    bool Has(const std::string& attribute) const { return static_cast<bool>(node_.attribute(attribute.c_str())); }

    std::string Text(const std::string& attribute) const {
        std::string value = Raw(attribute);
        if (value.size() > kMaxTextBytes) Fail(attribute, "longer than " + std::to_string(kMaxTextBytes) + " bytes");
        return value;
    }
    int Integer(const std::string& attribute, int lo, int hi) const {
        const std::string value = Raw(attribute);
        int n = 0;
        if (!ParseInt(value, n)) Fail(attribute, "\"" + Cut(value) + "\" is not an integer");
        if (n < lo || n > hi) Fail(attribute, Cut(value) + " is outside " + std::to_string(lo) + " … " + std::to_string(hi));
        return n;
    }
    float Decimal(const std::string& attribute, double lo, double hi) const {
        const std::string value = Raw(attribute);
        double d = 0;
        const char* begin = value.data();
        const char* end = begin + value.size();
        // from_chars takes no leading '+', so one is skipped here. A '-' behind it would then
        // parse, so "+-5" is turned into an empty range, which from_chars refuses; "+5" reads as
        // 5.
        if (begin != end && *begin == '+' && ++begin != end && *begin == '-') begin = end;
        // The fixed format knows no exponent: "1e3" stops at the 'e', ptr falls short of end and
        // the value is refused. Infinity and NaN can parse, hence the isfinite test.
        const auto [ptr, ec] = std::from_chars(begin, end, d, std::chars_format::fixed);
        if (value.empty() || ec != std::errc() || ptr != end || !std::isfinite(d))
            Fail(attribute, "\"" + Cut(value) + "\" is not a decimal number");
        if (d < lo || d > hi) Fail(attribute, Cut(value) + " is outside " + std::to_string(lo) + " … " + std::to_string(hi));
        return static_cast<float>(d);
    }
    /// Empties `out`, then appends each value as it is read, so a bad value
    /// leaves the ones before it. More than `maxSize` values: the first
    /// `maxSize` are kept and the reading ends.
    void List(const std::string& attribute, std::vector<int>& out, std::size_t maxSize = kMaxListSize) const {
        // Fetched before `out` is emptied, so a missing attribute leaves the old list whole.
        const std::string value = Raw(attribute);
        out.clear();
        ForEachListValue(attribute, value, maxSize, [&](std::size_t, int n) { out.push_back(n); });
    }
    template <class F> void ForEachListValue(const std::string& attribute, const std::string& value,
                                             std::size_t maxSize, F&& take) const {
        std::size_t start = 0, count = 0;
        // Values are parted by '_': "5_10_15" hands over 5, 10 and 15 with positions 0, 1 and 2.
        // An empty part is not an integer, so "5_" hands over 5 and then fails on value 2.
        while (true) {
            const std::size_t sep = value.find('_', start);
            const std::string part = value.substr(start, sep == std::string::npos ? std::string::npos : sep - start);
            // Tested before the part is parsed: with a limit of 6, a seventh value ends the
            // reading whatever it holds, after six were taken.
            if (count == maxSize) Fail(attribute, "more than " + std::to_string(maxSize) + " values");
            int n = 0;
            if (!ParseInt(part, n)) Fail(attribute, "value " + std::to_string(count + 1) + " \"" + Cut(part) + "\" is not an integer");
            take(count++, n);
            if (sep == std::string::npos) return;
            start = sep + 1;
        }
    }
    [[noreturn]] void Fail(const std::string& attribute, std::string problem) const {
        throw Stop{name_ + "." + attribute, std::move(problem)};
    }

private:
    explicit Element(pugi::xml_node node) : name_(node.name()), node_(node) {}

    std::string Raw(const std::string& attribute) const {
        // Presence is tested on the attribute, not on its text, so one written as "" passes here
        // and is left to the getter to judge.
        const pugi::xml_attribute a = node_.attribute(attribute.c_str());
        if (!a) Fail(attribute, "missing");
        return a.value();
    }
    static bool ParseInt(std::string_view s, int& out) {
        const char* begin = s.data();
        const char* end = begin + s.size();
        // A sign, then digits only: "+-5" and "5 " are not integers.
        if (begin != end && *begin == '+' && ++begin != end && *begin == '-') return false;
        // A number too large for int makes from_chars report an error, so it is refused, not
        // wrapped.
        const auto [ptr, ec] = std::from_chars(begin, end, out);
        return ec == std::errc() && ptr == end;
    }
    static std::string Cut(const std::string& s) { return s.size() <= 40 ? s : s.substr(0, 40) + "…"; }

    std::string name_;
    pugi::xml_node node_;
};

void LogStop(const char* document, const Stop& stop) {
    engine::LogError("{} document: {}: {}; the later values keep theirs", document, stop.where, stop.problem);
}

void ReadMoreGames(pugi::xml_node node, PromoConfig& config) {
    const Element games = Element::Of(node);
    config.MgImgLinkList.clear();
    for (int n = 1; n <= PromoConfig::kMaxMoreGames; ++n) {
        const std::string name = "mgImgLink" + std::to_string(n);
        if (games.Has(name)) config.MgImgLinkList.push_back(games.Text(name));
    }
    config.MgLinkToList.clear();
    for (std::size_t n = 1; n <= config.MgImgLinkList.size(); ++n) {
        const std::string name = "mgLinkto" + std::to_string(n);
        if (games.Has(name)) config.MgLinkToList.push_back(games.Text(name));
    }
    // One null slot per link. The earlier pictures are let go here, but live on for anyone else
    // sharing them.
    config.MgImgList.assign(config.MgImgLinkList.size(), nullptr);
}

}  // namespace

CommonReading ReadAllCommonXmlData(pugi::xml_node mainNode, PromoConfig& config) {
    engine::LogError("---------- ReadingXmlData ------------");
    CommonReading reading;
    try {
        // Each Element is built just before its attributes are read, so a missing one stops
        // nothing earlier: without `Desc`, the levels, coins and rotation lists are already in
        // place.
        const Element popUps(mainNode, "PopUpLvls");
        popUps.List("RateInLvls", config.RatingPopInLevels);
        popUps.List("ShareInLvls", config.SharingPopInLevels);
        const Element coins(mainNode, "Coins");
        config.RateCoins = coins.Integer("RateCoins", 0, kMaxCoins);
        config.ShareCoins = coins.Integer("ShareCoins", 0, kMaxCoins);
        const Element adType(mainNode, "AdType");
        adType.List("RotationType", config.RotationAdsList);
        adType.List("RotationRewardType", config.RotationVideoAdsList);
        reading.rotationListsRead = true;
        const Element desc(mainNode, "Desc");
        config.RateDesc = desc.Text("RateDesc");
        config.ShareDesc = desc.Text("ShareDesc");
        const Element delay(mainNode, "Addelay");
        config.LcAdDelay = delay.Decimal("lcaddelay", 0, kMaxPageDelay);
        config.LfAdDelay = delay.Decimal("lfaddelay", 0, kMaxPageDelay);
        config.PreLfAdDelay = delay.Decimal("prelfdelay", 0, kMaxPageDelay);
        config.LsAdDelay = delay.Decimal("upldelay", 0, kMaxPageDelay);
        config.AdDelay = delay.Integer("Addelay", 0, kMaxAdDelay);
        reading.adDelaySet = true;
        const Element share(mainNode, "shareLink");
        config.ShareUrl = share.Text("urlFB");
        const Element adIn(mainNode, "AdIn");
        // Value k goes to slot k − 1; the slots past the list keep theirs.
        const std::string pages = adIn.Text("pages");
        // "2_0_1" sets slots 0 to 2 and leaves slots 3 to 5, which are 4, 0 and 6 by default.
        adIn.ForEachListValue("pages", pages, PromoConfig::kPageSlots,
                              [&](std::size_t slot, int n) { config.AdInPages[slot] = n; });
        // This element is optional: without it the old lists stay and the reading still counts as
        // complete.
        if (mainNode.child("moregames")) {
            ReadMoreGames(mainNode.child("moregames"), config);
            reading.moreGamesRead = true;
        }
        reading.complete = true;
    } catch (const Stop& stop) {
        LogStop("common", stop);
    }
    return reading;
}

bool ReadMenuAdXmlData(pugi::xml_node mainMenuAdNode, const std::string& applicationId, PromoConfig& config) {
    // An empty identifier or an unknown name leaves `app` null, which leads to `common`. The two
    // are not merged: an application's own element must carry all four links itself.
    pugi::xml_node app = applicationId.empty() ? pugi::xml_node() : mainMenuAdNode.child(applicationId.c_str());
    if (app) {
        engine::LogDebug("---------- found");
    } else {
        engine::LogDebug("not found");
        app = mainMenuAdNode.child("common");
    }
    try {
        // Thrown inside the try, so a missing `common` is logged and answered like any other stop.
        if (!app) throw Stop{"common", "missing"};
        const Element entry = Element::Of(app);
        config.MenuAdImgLink = entry.Text("mimg");
        config.MenuAdLinkTo = entry.Text("linkto");
        config.MgLink = entry.Text("MgLink");
        config.ExitLink = entry.Text("exitLink");
        return true;
    } catch (const Stop& stop) {
        LogStop("category", stop);
        return false;
    }
}

// With links A, B, A and only the first picture present, index 2 gives 0, while index 0 gives −1
// because position 2 has no picture yet.
int IsFoundMGLink(const PromoConfig& config, int index) {
    const auto& links = config.MgImgLinkList;
    if (index < 0 || static_cast<std::size_t>(index) >= links.size()) return -1;
    for (std::size_t i = 0; i < links.size(); ++i)
        if (static_cast<int>(i) != index && links[i] == links[index] && i < config.MgImgList.size() &&
            config.MgImgList[i])
            return static_cast<int>(i);
    return -1;
}

}  // namespace game::promo
