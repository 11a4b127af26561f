#pragma once
// Where a page meets one of the shell's strips: the strip shows while the
// page it is placed on is shown and none of the page's covers (its exit
// question, its loading overlay) is up. The strips themselves live on the
// kept-alive shell; the pages come and go with their scenes.

#include <engine/object.h>

#include <vector>

namespace game::promo {

enum class PromoStrip { SocialFollow, MoreGames };

class PromoStripPlace : public engine::ComponentOf<PromoStripPlace> {
public:
    static constexpr const char* kTypeName = "PromoStripPlace";

    PromoStrip strip = PromoStrip::SocialFollow;
    /// Overlays of the page that hide the strip while up; each carries a
    /// PromoStripCover pointing back here. Set when the scene is built.
    std::vector<engine::Object*> covers;

    /// Shows or hides the strip for the page's and its covers' states.
    void Refresh();

    void OnEnable() override { Refresh(); }
    void OnDisable() override;
    unsigned StepHooks() const override { return 0; }
};

/// On a page's overlay: tells the page's strip place when it comes and goes.
class PromoStripCover : public engine::ComponentOf<PromoStripCover> {
public:
    static constexpr const char* kTypeName = "PromoStripCover";

    /// Set when the scene is built; in the same scene.
    PromoStripPlace* place = nullptr;

    void OnEnable() override {
        if (place) place->Refresh();
    }
    void OnDisable() override {
        if (place) place->Refresh();
    }
    unsigned StepHooks() const override { return 0; }
};

}  // namespace game::promo
