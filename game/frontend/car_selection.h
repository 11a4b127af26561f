#pragma once
// The bike selection page: one of the ten bikes at a time with its card,
// arrows without wrap-around, buying with coins, and going on with an owned
// bike to the page that follows (menu page 6).

#include <game/core/seams/balance.h>

#include <engine/object.h>
#include <engine/ui.h>

#include <vector>

namespace game::frontend {

class MenuManager;

class CarSelection : public engine::ComponentOf<CarSelection> {
public:
    static constexpr const char* kTypeName = "CarSelection";
    static void RegisterOperations(engine::ComponentType& type);

    /// The page, set at its start; cleared when it goes.
    static inline CarSelection* instance = nullptr;

    /// The menu the page belongs to, set when the menu scene is built.
    MenuManager* menu = nullptr;
    /// Parents of the ten bike models and of the ten stat cards, bike 1 first.
    engine::Object* BikesParent = nullptr;
    engine::Object* SpecsParent = nullptr;
    /// Their children, collected at the page start.
    std::vector<engine::Object*> AllCars;
    std::vector<engine::Object*> AllSpecs;
    /// Bike shown, 1 … 10.
    int CurIndex = 1;
    /// Coins; bike N costs entry N − 1.
    std::vector<int> CarPrices;
    /// Price of a bike for sale, on its backing patch.
    engine::Text* PriceText = nullptr;
    engine::Object* PricePatch = nullptr;
    /// Buy and go-on buttons, lock mark, right and left arrows.
    engine::Object* BuyButton = nullptr;
    engine::Object* PlayButton = nullptr;
    engine::Object* Lock = nullptr;
    engine::Object* NextImg = nullptr;
    engine::Object* PrevImag = nullptr;
    /// Balance, both rewritten in the frame after any change; the first also
    /// at once when the shown bike changes or is bought.
    engine::Text* MoneyAvail = nullptr;
    engine::Text* TOtalMoney = nullptr;

    /// Steps one bike right (`inc`) or left, stopping at bikes 1 and 10; the
    /// left arrow is hidden on bike 1 and the right one on bike 10.
    void UpdateIndex(bool inc);
    /// Shows the current bike, its card, and either the go-on button or its price.
    void UpdateCars();
    /// Buys the current bike when the balance covers its price.
    void BuyCar();
    /// Takes an owned bike on: stores "SelectedCar" and shows menu page 6.
    void GotoLevel();

    void OnCreate() override;
    void OnStart() override;
    void OnFrameStep(float dt) override;
    void OnDestroy() override;

private:
    bool IsOwned(int bike) const;
    void ShowArrows();

    seams::BalanceWatch balance_;
};

}  // namespace game::frontend
