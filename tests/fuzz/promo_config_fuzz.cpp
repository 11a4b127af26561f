// The configuration document reader on any bytes, read both as a common and
// as a category document: it stops with a log line or reads to the end, never
// crashes, and whatever it wrote stays within the bounds the manager relies on.

#include <game/promo/xml_reader.h>

#include <engine/log.h>

#include <pugixml.hpp>

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

void CheckDelay(float d) {
    if (!std::isfinite(d) || d < 0 || d > 600) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        engine::InitLog("", engine::LogLevel::Off);
        return true;
    }();
    (void)quiet;

    pugi::xml_document doc;
    doc.load_buffer(data, size);
    game::promo::PromoConfig c;
    const game::promo::CommonReading r = game::promo::ReadAllCommonXmlData(doc.child("GameData"), c);
    if (r.complete && !r.adDelaySet) std::abort();
    if (r.adDelaySet && !r.rotationListsRead) std::abort();
    for (const auto* list : {&c.RatingPopInLevels, &c.SharingPopInLevels, &c.RotationAdsList, &c.RotationVideoAdsList})
        if (list->size() > 64) std::abort();
    CheckDelay(c.LcAdDelay);
    CheckDelay(c.LfAdDelay);
    CheckDelay(c.PreLfAdDelay);
    CheckDelay(c.LsAdDelay);
    if (c.AdDelay < 0 || c.RateCoins < 0 || c.ShareCoins < 0) std::abort();
    if (c.MgImgLinkList.size() > 10 || c.MgLinkToList.size() > c.MgImgLinkList.size() ||
        c.MgImgList.size() != c.MgImgLinkList.size())
        std::abort();
    for (int i = -1; i <= static_cast<int>(c.MgImgLinkList.size()); ++i) {
        const int found = game::promo::IsFoundMGLink(c, i);
        if (found != -1) std::abort();  // no picture has arrived
    }

    const bool applied = game::promo::ReadMenuAdXmlData(doc.child("games"), "com.quorvel.motobrawl", c);
    if (applied && doc.child("games").empty()) std::abort();
    return 0;
}
