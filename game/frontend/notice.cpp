/*
 * Shows a short message over the active scene for a given time. ShowNotice finds the scene's
 * notice or builds one at first use, then hands it the line; the frame step counts down and hides
 * the panel, which stays ready for the next message.
 */
#include <game/frontend/notice.h>

#include <game/core/widgets.h>

namespace game::frontend {

// A new message replaces the current one and restarts the time; nothing is queued. `seconds` must
// be above 0, because the countdown does not run otherwise and the panel would stay up.
void Notice::Show(std::string line, float seconds) {
    if (text) text->text = std::move(line);
    remaining = seconds;
    if (panel) panel->SetActive(true);
}

void Notice::OnFrameStep(float) {
    if (remaining <= 0) return;
    // Unscaled time lets the notice run out even while the game is paused with a time scale of 0.
    remaining -= GetWorld().GetTime().unscaledDeltaTime;
    if (remaining <= 0 && panel) {
        remaining = 0;
        panel->SetActive(false);
    }
}

Notice& ShowNotice(engine::World& world, std::string line, float seconds) {
    Notice* notice = nullptr;
    for (engine::Component* c : world.LiveComponents())
        if (&c->Type() == &Notice::StaticType() && !c->IsDestroyed() &&
            c->GetObject().GetScene() == world.ActiveScene()) {
            notice = static_cast<Notice*>(c);
            break;
        }
    if (!notice) {
        engine::Object& canvas = CreateCanvas(world, "PlatformNoticeCanvas");
        // A notice answers what the player just pressed, often on a page of
        // the promotion shell: it draws over those pages and the web views.
        canvas.Get<engine::RectTransform>()->drawOrder = kNoticeDrawOrder;
        engine::Image& panel = CreateImage(world, &canvas, "PlatformNoticePanel", {0.5f, 1}, {0, -150}, {1000, 70},
                                           engine::Color{0, 0, 0, 0.75f});
        engine::Text& text = CreateText(world, &panel.GetObject(), kNoticeTextName, {0.5f, 0.5f}, {0, 0}, {960, 60},
                                        "", 26);
        // The component sits on the canvas, which stays active, while the panel alone is switched
        // off.
        notice = &canvas.Add<Notice>();
        notice->panel = &panel.GetObject();
        notice->text = &text;
    }
    notice->Show(std::move(line), seconds);
    return *notice;
}

}  // namespace game::frontend
