#pragma once
// The star-rating page: the player picks up to five stars; four or more
// offer the store page (and the rating reward), fewer a plain thank-you.
// Either answer ends the offers for good.

#include <engine/object.h>
#include <engine/ui.h>

#include <functional>
#include <string>
#include <vector>

namespace game::promo {

class RatePage : public engine::ComponentOf<RatePage> {
public:
    static constexpr const char* kTypeName = "RatePage";
    static void RegisterOperations(engine::ComponentType& type);

    /// Store key: "true" once the player has answered the page.
    static constexpr const char* kRatedKey = "IsRated";

    /// Set when it is created.
    static inline RatePage* instance = nullptr;

    /// Scene parts, set when the scene is built: the sliding panel, the lit
    /// star of each star button (star n at n − 1), the two answers, the text.
    engine::Object* PopUp = nullptr;
    std::vector<engine::Object*> FillStars;
    engine::Object* RateBtn = nullptr;
    engine::Object* ThankYouBtn = nullptr;
    engine::Text* Desc = nullptr;

    /// Told whenever the player answers the page; `owner` identifies the
    /// subscription for Unsubscribe. Subscribers outlive their subscription.
    static void Subscribe(const void* owner, std::function<void()> onRated);
    static void Unsubscribe(const void* owner);

    /// Shows the page with no star lit and no answer offered.
    void Open();
    /// The answers below act only while the page is open.
    /// Star button `StarCount` (1 … the number of stars) was pressed: lights
    /// the stars up to it and offers rating (4 or more) or the thank-you.
    void StarClick(int StarCount);
    /// Marks the game rated, opens its store page, pays RateCoins 2 s later.
    void RateClick();
    /// Marks the game rated and closes, paying nothing.
    void ThankYouClick();
    void Close();
    bool IsStar(int StarCount) const { return StarCount >= 1 && StarCount <= static_cast<int>(FillStars.size()); }

    /// Registers `instance` and hides the page.
    void OnCreate() override;
    void OnDestroy() override;
    unsigned StepHooks() const override { return 0; }

private:
    bool IsOpen(const char* operation) const;
    void Answered();
    static inline std::vector<std::pair<const void*, std::function<void()>>> subscribers_;
};

}  // namespace game::promo
