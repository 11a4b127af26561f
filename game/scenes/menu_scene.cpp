// The "Menu" scene: the scrolling city, the bike display with its camera, and
// the page list of the menu controller: main page, bike page, level page,
// settings, weapon page, the mission briefing (6) and the offers page (7),
// with the exit page and the loading overlay above them.

#include <game/scenes/bike_builder.h>
#include <game/core/widgets.h>
#include <game/scenes/front_parts.h>
#include <game/scenes/promo_pages_builder.h>
#include <game/scenes/scene_builders.h>

#include <game/frontend/car_selection.h>
#include <game/frontend/level_selection.h>
#include <game/frontend/menu_manager.h>
#include <game/frontend/motion.h>
#include <game/frontend/sound_manager.h>
#include <game/frontend/weapon_selection.h>
#include <game/promo/promo_buttons.h>

#include <engine/audio.h>
#include <engine/render.h>

#include <algorithm>
#include <cctype>

namespace game {

namespace {

using engine::Color;
using engine::Object;
using engine::Vec2;
using engine::Vec3;
using engine::World;
using namespace frontend;

constexpr Color kOrange{1, 0.6f, 0.1f, 1};
constexpr Color kGreen{0.1f, 0.7f, 0.3f, 1};
constexpr Color kBlue{0.2f, 0.35f, 0.8f, 1};
// Black at 0.6 opacity: a card or button drawn in it still lets what lies behind show through,
// while its text stays readable.
constexpr Color kDark{0, 0, 0, 0.6f};
constexpr Color kGold{1, 0.85f, 0.2f, 1};
// Used both as an anchor and as the place of stacked widgets. An anchor is a fraction of the
// parent, so {0.5, 0.5} is its middle whatever its size.
constexpr Vec2 kCentre{0.5f, 0.5f};
// Level pictures take the tint of the level's road set (three in turn), boss levels a red one.
constexpr Color kRoadTints[] = {{0.35f, 0.45f, 0.6f, 1}, {0.55f, 0.45f, 0.3f, 1}, {0.3f, 0.5f, 0.35f, 1}};
// Wins over the three road tints, so a boss level shows red whichever road set its number would
// give it.
constexpr Color kBossTint{0.6f, 0.15f, 0.12f, 1};
// The city's buildings repeat every stretch this long, so its jump back to z 0 is not seen.
constexpr float kCityRepeat = 650;
// This and the next constant are places in the controller's AllMenus list and also the numbers
// handed to ShowMenu, so a page moved in one use has to move in the other.
constexpr int kBriefingPage = 6;
constexpr int kOffersPage = 7;
// Size of AllMenus, which must stay above the highest page number. The list is filled by plain
// indexing, so a page added as number 8 needs 9 here or its slot would lie past the end.
constexpr int kPageCount = 8;

// Takes its own copy of the string, changes it in place and returns it. The lambda's parameter is
// unsigned char because std::toupper is undefined for negative values, which a plain char can
// hold. It works a byte at a time, so it suits ASCII names.
std::string ToUpper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

// What every page builder needs.
struct MenuBuild {
    // Six references and no ownership: what they refer to must outlive the struct, which lives on
    // the stack of BuildMenuScene. It is filled there by position, so a member added or moved here
    // must be matched in that initialiser. The helpers are const, yet they change the world
    // through these references.
    World& world;
    const GameData& data;
    const FrontLayout& layout;
    MenuManager& menu;
    SoundManager& sound;
    Object& canvas;

    // Makes a page the size of the reference resolution in the middle of the canvas, switched off,
    // so building one page after another shows none of them. The caller fills it and puts it in
    // AllMenus under its page number.
    Object& Page(std::string name) const {
        Object& page = CreateRect(world, &canvas, std::move(name), kCentre, {0, 0}, engine::kReferenceResolution);
        page.SetActive(false);
        return page;
    }
    // Passes the one SoundManager along, so page builders need not carry it and the menu's buttons
    // share it.
    engine::Button& Button(Object& parent, std::string name, const WidgetRect& rect, std::string label,
                           Color color) const {
        return PlaceButton(world, &parent, std::move(name), rect, std::move(label), color, sound);
    }
    // A button that shows menu page `page`, with the page's own sound when it has one.
    engine::Button& PageButton(Object& parent, std::string name, const WidgetRect& rect, std::string label, Color color,
                               int page) const {
        // The listeners are added sound first, then the page change. Going by the target page, not
        // by the button, means a BACK button gets the page's sound too: BACK on the weapon page
        // leads to the level page and so also runs LevelSelectionPage.
        engine::Button& b = Button(parent, std::move(name), rect, std::move(label), color);
        if (page == static_cast<int>(Menu::CarSelection)) b.onClick.push_back(Bind(sound, "CarSelectionPage"));
        if (page == static_cast<int>(Menu::LevelSelection)) b.onClick.push_back(Bind(sound, "LevelSelectionPage"));
        b.onClick.push_back(Bind(menu, "ShowMenu", page));
        return b;
    }
    // An arrow drawn by its picture, pointing right when `right`.
    engine::Button& Arrow(Object& page, const WidgetRect& rect, bool right) const {
        // White leaves the picture's own colours as they are, and the empty label keeps text off
        // it. The sprite is set through the Image on the button's object, fetched without a check,
        // so PlaceButton must go on providing one.
        engine::Button& arrow = Button(page, right ? "NextButton" : "PrevButton", rect, "", Color::White());
        arrow.GetObject().Get<engine::Image>()->sprite = right ? "arrow_right" : "arrow_left";
        return arrow;
    }
    // There is no record of visited pages: the caller names a fixed target. The chain back from
    // the weapon page is therefore level page, briefing, bike page, main page, however the player
    // got there.
    engine::Button& BackButton(Object& page, int to) const {
        return PageButton(page, "BackButton", layout.pageBack, "BACK", kBlue, to);
    }
    engine::Text& Title(Object& page, std::string text) const {
        return PlaceText(world, &page, "Title", layout.pageTitle, std::move(text), 52, kOrange);
    }
    // Shows "0" until the caller's component writes the balance, so the returned text has to be
    // stored in that component's field.
    engine::Text& Coins(Object& page) const {
        return PlaceText(world, &page, "Coins", layout.pageCoins, "0", 36, kGold);
    }
};

// Lays the whole block list twice, the second time one repeat further along z. A block defined at
// z 40 stands at 40 and at 690; once the city has slid back by 650, the second copy is where the
// first began, and the jump to the start changes nothing in view.
void BuildCity(World& world, const FrontendData& fe) {
    Object& city = world.CreateObject("MenuCity");
    city.Add<MenuCityMoment>().speed = fe.citySpeed;
    for (float repeat : {0.0f, kCityRepeat})
        for (const CityBlockDef& block : fe.city)
            CreateProp(world, &city, "Block", block.mesh, block.position + Vec3{0, 0, repeat}, block.scale, block.color);
}

// The bike models on a turntable with the camera that shows them; switched
// off until the bike page has been shown.
Object& BuildBikeDisplay(World& world, const GameData& data, Object*& bikesParent) {
    // The bike display stands 500 units to the side of the street that the menu camera looks
    // along, so the turntable and the city do not share a place.
    Object& rig = world.CreateObject("BikeCam");
    rig.SetLocalPosition({500, 0, 0});
    Object& eye = world.CreateObject("Camera", &rig);
    // From 1.3 up and 3.8 back, tilted down 10 degrees, the line of sight meets the turntable's
    // axis about 0.63 above its top (1.3 - 3.8 * tan 10), near the middle of a bike.
    eye.SetLocalPosition({0, 1.3f, -3.8f});
    eye.SetLocalRotation(engine::Quat::Euler(10, 0, 0));
    eye.Add<engine::Camera>();
    // The slab is 0.1 thick and centred at -0.05, which puts its top at height 0, the level the
    // wheels stand on.
    CreateProp(world, &rig, "Turntable", "box", {0, -0.05f, 0}, {3, 0.1f, 3}, Color{0.2f, 0.2f, 0.24f, 1});
    Object& bikes = world.CreateObject("Bikes", &rig);
    // Turning the shared parent gives the bikes the same angled view, and leaves each bike's own
    // rotation untouched.
    bikes.SetLocalRotation(engine::Quat::Euler(0, 120, 0));
    // The models stand on one spot, all switched off, in the order of data.bikes. The spec cards
    // of the bike page follow the same order, so one index picks both a model and its card.
    for (size_t i = 0; i < data.bikes.size(); ++i) {
        const BikeDef& def = data.bikes[i];
        // Body, wheels and rider where the level's bike carries them, resting on the turntable.
        const float rest = BikeRestHeight(def);
        Object& bike = CreateProp(world, &bikes, "Bike_" + std::to_string(i + 1), def.mesh, {0, rest, 0}, Vec3::One(),
                                  def.color);
        // The wheel model is scaled to the diameter in height and length and to 0.15 in width, so
        // the tyre size follows the bike's data.
        const float diameter = def.wheels.Radius * 2;
        // One wheel half the wheelbase ahead and one half behind. The bike itself is raised by
        // rest, so its wheels are lowered by the same amount: with radius 0.35 and rest 0.6 a
        // wheel sits at -0.25 in the bike, 0.35 above the turntable, and just touches it.
        for (float z : {def.wheelBase * 0.5f, -def.wheelBase * 0.5f})
            CreateProp(world, &bike, "Wheel", "wheel", {0, def.wheels.Radius - rest, z}, {0.15f, diameter, diameter},
                       Color{0.1f, 0.1f, 0.1f, 1});
        // Seated at 60 percent of the body's height and slightly behind the middle, so the rider
        // follows the size of each bike.
        Object& rider = CreateProp(world, &bike, "Rider", "rider", {0, def.bodySize.y * 0.6f, -0.1f}, Vec3::One(),
                                   Color::White());
        auto& skin = rider.Add<TextureTest>();
        skin.charText = "checker";
        skin.skinMat = rider.Get<engine::MeshRenderer>();
        bike.SetActive(false);
    }
    // Handed out through the reference parameter because the return value is the rig, which the
    // controller switches, while the bike page needs the parent of the models inside it.
    bikesParent = &bikes;
    rig.SetActive(false);
    return rig;
}

// The main page has no controller component of its own: its buttons call the MenuManager, which
// also receives the coin text. PLAY leads to the bike page, so a bike is chosen before the level.
Object& BuildMainPage(const MenuBuild& b) {
    const FrontLayout& l = b.layout;
    Object& page = b.Page("MainPage");
    engine::Text& title = PlaceText(b.world, &page, "Title", l.mainTitle, "MOTO BRAWL", 80, kOrange);
    title.GetObject().Add<ScaleObj>();
    engine::Text& coins = PlaceText(b.world, &page, "Coins", l.mainCoins, "0", 36, kGold);
    b.menu.MoneyAvail = &coins;

    engine::Button& play =
        b.PageButton(page, "PlayButton", l.mainPlay, "PLAY", kGreen, static_cast<int>(Menu::CarSelection));
    play.GetObject().Add<ButtonHighLightScript>();
    engine::Button& settings =
        b.PageButton(page, "SettingsButton", l.mainSettings, "SETTINGS", kBlue, static_cast<int>(Menu::Settings));
    engine::Button& offers = b.PageButton(page, "OffersButton", l.mainOffers, "OFFERS", kOrange, kOffersPage);
    engine::Button& exit = b.Button(page, "ExitButton", l.mainExit, "EXIT", kDark);
    // Goes to ShowExit and not ShowMenu, because the exit question is not in the page list: it
    // lies over the main page, which stays visible behind it.
    exit.onClick.push_back(Bind(b.menu, "ShowExit", true));
    engine::Button& privacy = b.Button(page, "PrivacyButton", l.mainPrivacy, "PRIVACY", kDark);
    privacy.onClick.push_back(Bind(b.menu, "Prviacy"));
    engine::Button& more = b.Button(page, "MoreGamesButton", l.mainMoreGames, "MORE GAMES", kDark);
    more.onClick.push_back(Bind(b.menu, "moreGames"));
    engine::Button& board = b.Button(page, "LeaderboardButton", l.mainLeaderboard, "TOP", kBlue);
    board.onClick.push_back(Bind(b.menu, "ShowLeaderBoard"));
    engine::Button& trophies = b.Button(page, "AchievementsButton", l.mainAchievements, "AWARDS", kBlue);
    trophies.onClick.push_back(Bind(b.menu, "ShowAchievements"));

    // The entrance takes widgets in lists grouped by how they come in. It holds plain pointers, so
    // it is filled last, when the widgets exist, and a widget removed from the page must leave its
    // list too. A widget in no list is left out of the entrance.
    auto& entrance = page.Add<Trackstweener>();
    entrance.movefrom_obj = {&title.GetObject()};
    entrance.fromLeft_obj = {&play.GetObject(), &settings.GetObject(), &offers.GetObject()};
    entrance.scalefrom_obj = {&coins.GetObject()};
    entrance.fromDown_obj = {&privacy.GetObject(), &more.GetObject(), &exit.GetObject()};
    entrance.fromRight_obj = {&board.GetObject(), &trophies.GetObject()};
    return page;
}

// The CarSelection component is added first and its fields are filled as the widgets are made. The
// models it pages through are not on this page but under the bike display, which is why their
// parent comes in as a parameter.
Object& BuildBikePage(const MenuBuild& b, Object& bikesParent) {
    const FrontLayout& l = b.layout;
    Object& page = b.Page("CarSelectionPage");
    auto& cars = page.Add<CarSelection>();
    cars.menu = &b.menu;
    cars.BikesParent = &bikesParent;
    // Prices come from the front-end data, while models and spec cards come from data.bikes, so
    // the two lists have to be kept in the same order and length.
    cars.CarPrices = b.data.frontend.bikePrices;
    engine::Text& title = b.Title(page, "CHOOSE YOUR BIKE");
    engine::Button& back = b.BackButton(page, static_cast<int>(Menu::MainMenu));
    cars.TOtalMoney = &b.Coins(page);

    Object& specs = PlaceRect(b.world, &page, "Specs", l.bikeSpecs);
    for (size_t i = 0; i < b.data.bikes.size(); ++i) {
        const BikeDef& def = b.data.bikes[i];
        // The cards lie on top of one another in the middle of the specs area and start switched
        // off, so the page must show one at a time.
        Object& card = CreateImage(b.world, &specs, "Spec_" + std::to_string(i + 1), kCentre, {0, 0}, l.bikeSpecs.size,
                                   kDark)
                           .GetObject();
        CreateText(b.world, &card, "Name", {0.5f, 1}, {0, -40}, {l.bikeSpecs.size.x, 50}, ToUpper(def.name), 36, kOrange);
        // The casts drop the fraction and do not round: a mass of 149.9 reads "MASS 149 KG".
        const std::string lines[] = {"POWER " + std::to_string(static_cast<int>(def.setting.bikePower)),
                                     "TOP SPEED " + std::to_string(static_cast<int>(def.setting.LimitForwardSpeed)),
                                     "MASS " + std::to_string(static_cast<int>(def.mass)) + " KG"};
        // Lines go down in steps of 50 from 20 above the middle: 20, -30 and -80, clear of the
        // name at the top.
        for (int k = 0; k < 3; ++k)
            CreateText(b.world, &card, "Stat" + std::to_string(k + 1), kCentre, {0, 20.0f - 50 * k},
                       {l.bikeSpecs.size.x, 40}, lines[k], 28);
        card.SetActive(false);
    }
    cars.SpecsParent = &specs;

    Object& balance = PlaceRect(b.world, &page, "Balance", l.bikeBalance);
    CreateText(b.world, &balance, "Label", {0, 0.5f}, {90, 0}, {160, 40}, "COINS", 26);
    // A second coin text next to the one in TOtalMoney. CarSelection gets both, so a change of
    // balance has to reach the two of them.
    cars.MoneyAvail = &CreateText(b.world, &balance, "Value", {1, 0.5f}, {-90, 0}, {160, 40}, "0", 30, kGold);

    engine::Button& prev = b.Arrow(page, l.bikePrev, false);
    // False steps back and true steps forward. The arrow objects are also handed to the component,
    // so it can reach them as well as be called by them.
    prev.onClick.push_back(Bind(cars, "UpdateIndex", false));
    cars.PrevImag = &prev.GetObject();
    engine::Button& next = b.Arrow(page, l.bikeNext, true);
    next.onClick.push_back(Bind(cars, "UpdateIndex", true));
    cars.NextImg = &next.GetObject();

    // The buy button sits over the go-on button, so it covers it while a bike is for sale.
    engine::Button& play = b.Button(page, "PlayButton", l.bikeBuy, "RIDE", kGreen);
    play.onClick.push_back(Bind(cars, "GotoLevel"));
    cars.PlayButton = &play.GetObject();
    // Shares its rectangle with RIDE and has to be made after it, since later siblings are drawn
    // on top. CarSelection holds both objects.
    engine::Button& buy = b.Button(page, "BuyButton", l.bikeBuy, "BUY", kOrange);
    buy.onClick.push_back(Bind(cars, "BuyCar"));
    cars.BuyButton = &buy.GetObject();

    engine::Image& patch = PlaceImage(b.world, &page, "PricePatch", l.bikePrice, kDark);
    engine::Image& padlock = CreateImage(b.world, &patch.GetObject(), "Padlock", {0, 0.5f}, {30, 0}, {36, 36},
                                         Color::White());
    padlock.sprite = "lock";
    // The padlock is 36 wide and centred 30 from the left, so it covers 12 to 48. Taking 60 off
    // the text's width and moving it 20 right starts the text at 50 and ends it 10 short of the
    // right edge: on a patch 300 wide it runs from 50 to 290.
    cars.PriceText = &CreateText(b.world, &patch.GetObject(), "PriceText", kCentre, {20, 0},
                                 {l.bikePrice.size.x - 60, l.bikePrice.size.y}, "0", 34, kGold);
    cars.PricePatch = &patch.GetObject();
    engine::Image& lock = PlaceImage(b.world, &page, "Lock", l.bikeLock, Color::White());
    lock.sprite = "lock";
    cars.Lock = &lock.GetObject();

    auto& entrance = page.Add<Trackstweener>();
    entrance.movefrom_obj = {&title.GetObject()};
    entrance.fromLeft_obj = {&back.GetObject(), &specs, &balance, &prev.GetObject()};
    entrance.scalefrom_obj = {&patch.GetObject()};
    entrance.fromDown_obj = {&play.GetObject(), &buy.GetObject()};
    entrance.fromRight_obj = {&next.GetObject(), &cars.TOtalMoney->GetObject()};
    return page;
}

// Builds, for each level, a picture and a select button, both switched off, and hands them to
// LevelSelection. BACK leads to the briefing, the page that comes before this one.
Object& BuildLevelPage(const MenuBuild& b) {
    const FrontLayout& l = b.layout;
    Object& page = b.Page("LevelSelectionPage");
    auto& levels = page.Add<LevelSelection>();
    levels.menu = &b.menu;
    engine::Text& title = b.Title(page, "CHOOSE A LEVEL");
    engine::Button& back = b.BackButton(page, kBriefingPage);
    levels.TOtalMoney = &b.Coins(page);

    const Vec2 size = l.levelPicture.size;
    const std::vector<int>& bosses = b.data.levels.bossLevels;
    Object& pictures = PlaceRect(b.world, &page, "Levels", l.levelPicture);
    Object& buttons = PlaceRect(b.world, &page, "SelectButtons", l.levelSelect);
    // Counts from 1 because the level number is what is shown, what bossLevels holds and what
    // SelectLevel takes. Each pass adds one entry to each of the component's five lists, so level
    // n is at n - 1 in all of them; skipping an entry for one level would shift those after it.
    for (int n = 1; n <= static_cast<int>(b.data.levels.levels.size()); ++n) {
        const std::string number = std::to_string(n);
        const bool boss = std::find(bosses.begin(), bosses.end(), n) != bosses.end();
        // The tints go round in threes: levels 1, 4 and 7 take the first, and level 6 takes the
        // third, since (6 - 1) % 3 is 2.
        engine::Image& picture = CreateImage(b.world, &pictures, "Level_" + number, kCentre, {0, 0}, size,
                                             boss ? kBossTint : kRoadTints[(n - 1) % 3]);
        Object& p = picture.GetObject();
        // Child 0 veils a locked level, child 1 marks an open one.
        CreateImage(b.world, &p, "LockedShade", kCentre, {0, 0}, size, Color{0, 0, 0, 0.55f});
        CreateText(b.world, &p, "OpenBadge", {1, 1}, {-70, -30}, {120, 40}, "OPEN", 26, kGreen)
            .GetObject()
            .SetActive(false);
        // The padlock sits below the objective, so a locked level's goal stays readable.
        engine::Image& lock = CreateImage(b.world, &p, "Lock", kCentre, {0, -50}, {100, 100}, Color::White());
        lock.sprite = "lock";
        levels.locksIMG.push_back(&lock);
        // The fill is 4 smaller than this frame both ways, which leaves a border of 2 all round:
        // on a picture 600 wide the frame is 540 and the fill 536.
        engine::Image& frame = CreateImage(b.world, &p, "BarFrame", {0.5f, 0}, {0, 24}, {size.x - 60, 16}, kDark);
        levels.barFillings.push_back(
            &CreateImage(b.world, &frame.GetObject(), "BarFill", kCentre, {0, 0}, {size.x - 64, 12}, kGreen));
        CreateText(b.world, &p, "Name", {0.5f, 1}, {0, -30}, {size.x, 50}, "LEVEL " + number + (boss ? "  BOSS" : ""), 40);
        // The level's objective, as its heads-up display states it.
        const int target = b.data.levels.levels[n - 1].killTarget;
        // The boss test comes first, so a boss level never shows a kill target. Level 1 asks only
        // for the finish, and any other level states its number: a target of 12 reads "TAKE DOWN
        // 12 RIDERS".
        const std::string goal = boss     ? "BEAT THE BOSS RIDER"
                                 : n == 1 ? "REACH THE FINISH"
                                          : "TAKE DOWN " + std::to_string(target) + " RIDERS";
        CreateText(b.world, &p, "Goal", kCentre, {0, 50}, {size.x, 50}, goal, 34, kGold);
        p.SetActive(false);
        levels.menuTrackImages.push_back(&picture);

        engine::Button& select = PlaceButton(b.world, &buttons, "Select_" + number, {kCentre, {0, 0}, l.levelSelect.size},
                                             "PLAY LEVEL " + number, kGreen, b.sound);
        // Binds the level number itself, not the list index.
        select.onClick.push_back(Bind(levels, "SelectLevel", n));
        select.GetObject().SetActive(false);
        levels.selectMission.push_back(select.GetObject().Get<engine::Image>());
        // Found by name and used without a check, so the text that PlaceButton makes must keep the
        // name "Label". Holding it lets the component change the caption.
        levels.selectLabels.push_back(select.GetObject().FindDescendant("Label")->Get<engine::Text>());
    }

    engine::Button& prev = b.Arrow(page, l.levelPrev, false);
    prev.onClick.push_back(Bind(levels, "prevArrow"));
    engine::Button& next = b.Arrow(page, l.levelNext, true);
    next.onClick.push_back(Bind(levels, "nextArrow"));

    auto& entrance = page.Add<Trackstweener>();
    entrance.movefrom_obj = {&title.GetObject()};
    entrance.fromLeft_obj = {&back.GetObject(), &prev.GetObject()};
    // The entrance moves the parents of the pictures and buttons, so it acts on whichever level is
    // switched on and need not list each one.
    entrance.scalefrom_obj = {&pictures};
    entrance.fromDown_obj = {&buttons};
    entrance.fromRight_obj = {&next.GetObject(), &levels.TOtalMoney->GetObject()};
    return page;
}

Object& BuildSettingsPage(const MenuBuild& b) {
    const FrontLayout& l = b.layout;
    Object& page = b.Page("SettingsPage");
    auto& settings = page.Add<Settings>();
    engine::Text& title = b.Title(page, "SETTINGS");
    engine::Button& back = b.BackButton(page, static_cast<int>(Menu::MainMenu));
    // Place 0 is the off icon and place 1 the on icon, in both lists. The buttons below are built
    // with place 1.
    settings.SoundSprites = {"icon_sound_off", "icon_sound_on"};
    settings.MusicSprites = {"icon_music_off", "icon_music_on"};
    // An icon button with its name underneath.
    auto iconButton = [&](const char* name, const WidgetRect& rect, const char* label, const char* operation,
                          const std::string& icon) -> engine::Button& {
        // Built with an empty caption because the name goes under the icon: 30 below its bottom
        // edge and 80 wider than it, so a word longer than the icon still fits.
        engine::Button& button = b.Button(page, name, rect, "", Color::White());
        button.onClick.push_back(Bind(settings, operation));
        button.GetObject().Get<engine::Image>()->sprite = icon;
        CreateText(b.world, &button.GetObject(), "Label", {0.5f, 0}, {0, -30}, {rect.size.x + 80, 40}, label, 30);
        return button;
    };
    // The two operations differ by one character: "Mute" belongs to the sound button and "Mute1"
    // to the music button below.
    engine::Button& sound = iconButton("SoundButton", l.settingsSound, "SOUND", "Mute", settings.SoundSprites[1]);
    settings.SoundButn = sound.GetObject().Get<engine::Image>();
    engine::Button& music = iconButton("MusicButton", l.settingsMusic, "MUSIC", "Mute1", settings.MusicSprites[1]);
    settings.MusicButn = music.GetObject().Get<engine::Image>();
    engine::Button& rate = b.Button(page, "RateButton", l.pageAction, "RATE US", kOrange);
    // No click is bound here; the handler sits on the button's own object.
    rate.GetObject().Add<promo::RateBtnHandler>();

    auto& entrance = page.Add<Trackstweener>();
    entrance.movefrom_obj = {&title.GetObject()};
    entrance.fromLeft_obj = {&back.GetObject()};
    entrance.scalefrom_obj = {&sound.GetObject(), &music.GetObject()};
    entrance.fromDown_obj = {&rate.GetObject()};
    return page;
}

// The work is split in two: WeaponSelection pages through the weapons, while a WeaponPanel on each
// preview holds that weapon's number, price and buttons.
Object& BuildWeaponPage(const MenuBuild& b) {
    const FrontLayout& l = b.layout;
    Object& page = b.Page("WeaponSelectionPage");
    auto& weapons = page.Add<WeaponSelection>();
    engine::Text& title = b.Title(page, "CHOOSE YOUR WEAPON");
    engine::Button& back = b.BackButton(page, static_cast<int>(Menu::LevelSelection));
    weapons.MOneyText = &b.Coins(page);

    Object& previews = PlaceRect(b.world, &page, "Previews", l.weaponPreview);
    Object& specs = PlaceRect(b.world, &page, "Specs", l.weaponSpecs);
    Object& names = PlaceRect(b.world, &page, "Names", l.weaponName);
    const std::vector<WeaponDef>& defs = b.data.frontend.weapons;
    // Each weapon adds one entry to the previews, the spec cards and the names, all switched off,
    // so one index picks the three parts of a weapon.
    for (size_t i = 0; i < defs.size(); ++i) {
        const WeaponDef& def = defs[i];
        const std::string number = std::to_string(i + 1);
        Object& p = CreateImage(b.world, &previews, "Weapon_" + number, kCentre, {0, 0}, l.weaponPreview.size, kDark)
                        .GetObject();
        engine::Image& picture =
            CreateImage(b.world, &p, "Picture", kCentre, {0, 0}, {240, 240}, Color::White());
        // The picture goes by the weapon's place in the data, counted from 1, so reordering the
        // weapons there means renaming their icons.
        picture.sprite = "weapon_icon_" + number;
        auto& panel = p.Add<WeaponPanel>();
        // Weapons are numbered from 1 here: the entry at index 2 is weapon 3.
        panel.WeaponNum = static_cast<int>(i) + 1;
        panel.WeaponCost = def.price;
        panel.Unlocked = def.unlocked;
        engine::Button& select = b.Button(p, "SelectButton", l.weaponBuy, "SELECT", kGreen);
        select.onClick.push_back(Bind(panel, "SelectWeapon"));
        panel.Select = &select.GetObject();
        // Lies in the same rectangle as SELECT and, being made later, covers it while both are on.
        // The panel holds both buttons and can show the one that applies.
        engine::Button& buy = b.Button(p, "BuyButton", l.weaponBuy, "BUY", kOrange);
        buy.onClick.push_back(Bind(panel, "BuyWeapon"));
        panel.Buy = &buy.GetObject();
        panel.PriceText = &PlaceText(b.world, &p, "PriceText", l.weaponPrice, "", 28, kGold);
        p.SetActive(false);
        weapons.AllWeapons.push_back(&p);

        Object& card =
            CreateImage(b.world, &specs, "Spec_" + number, kCentre, {0, 0}, l.weaponSpecs.size, kDark).GetObject();
        const std::pair<const char*, int> stats[] = {{"DAMAGE", def.damage}, {"SPEED", def.speed}, {"REACH", def.reach}};
        for (int k = 0; k < 3; ++k) {
            // The three rows stand at 60, 0 and -60, and label and bar share the same height.
            const float y = 60.0f - 60 * k;
            CreateText(b.world, &card, std::string(stats[k].first), {0, 0.5f}, {70, y}, {120, 40}, stats[k].first, 24);
            // The stat out of 10 as a bar growing from its left end.
            const float full = l.weaponSpecs.size.x - 160;
            // On a card 460 wide the full length is 300, so a stat of 7 gives a bar of 210.
            // Starting at 140, a 10 ends 20 short of the right edge. Nothing limits the value
            // here, so the data has to keep stats between 0 and 10.
            engine::Image& bar = CreateImage(b.world, &card, std::string(stats[k].first) + "Bar", {0, 0.5f}, {140, y},
                                             {full * stats[k].second / 10.0f, 14}, kOrange);
            // Makes the position mean the bar's left end. With a centred pivot a bar 210 wide at
            // 140 would start at 35, over the label, which runs from 10 to 130.
            bar.GetObject().Get<engine::RectTransform>()->pivot = {0, 0.5f};
        }
        card.SetActive(false);
        weapons.allSpecifications.push_back(&card);

        Object& name = CreateText(b.world, &names, "Name_" + number, kCentre, {0, 0}, l.weaponName.size,
                                  ToUpper(def.name), 44, kOrange)
                           .GetObject();
        name.SetActive(false);
        weapons.allKnifeNames.push_back(&name);
    }

    engine::Button& prev = b.Arrow(page, l.weaponPrev, false);
    prev.onClick.push_back(Bind(weapons, "ChangeWeapon", false));
    engine::Button& next = b.Arrow(page, l.weaponNext, true);
    next.onClick.push_back(Bind(weapons, "ChangeWeapon", true));

    auto& entrance = page.Add<Trackstweener>();
    entrance.movefrom_obj = {&title.GetObject(), &names};
    entrance.fromLeft_obj = {&back.GetObject(), &prev.GetObject()};
    entrance.scalefrom_obj = {&previews};
    entrance.fromRight_obj = {&next.GetObject(), &specs, &weapons.MOneyText->GetObject()};
    return page;
}

// Page 6, after the bike page's go-on: what a level asks, and on to the levels.
Object& BuildBriefingPage(const MenuBuild& b) {
    Object& page = b.Page("BriefingPage");
    engine::Text& title = b.Title(page, "MISSIONS");
    engine::Button& back = b.BackButton(page, static_cast<int>(Menu::CarSelection));
    std::string bosses;
    // Puts the comma before each number but the first: 5, 10 and 15 become "5, 10, 15", with
    // nothing to trim at the end.
    for (int level : b.data.levels.bossLevels) bosses += (bosses.empty() ? "" : ", ") + std::to_string(level);
    Object& text = CreateImage(b.world, &page, "Briefing", kCentre, {0, 40}, {1000, 220}, kDark).GetObject();
    CreateText(b.world, &text, "Line1", kCentre, {0, 50}, {1000, 50}, "Take down the enemy riders, then reach the finish.",
               32);
    CreateText(b.world, &text, "Line2", kCentre, {0, -10}, {1000, 50}, "Pass a checkpoint to earn a second chance after a crash.",
               28);
    // With no boss levels the line is left out, since the sentence would have no numbers to end
    // on.
    if (!bosses.empty())
        CreateText(b.world, &text, "Line3", kCentre, {0, -70}, {1000, 50}, "Boss riders wait in levels " + bosses + ".",
                   28, kOrange);
    // Made as a page button, so the level page's own sound comes with it.
    engine::Button& go =
        b.PageButton(page, "LevelsButton", b.layout.pageAction, "SELECT LEVEL", kGreen, static_cast<int>(Menu::LevelSelection));
    go.GetObject().Add<ButtonHighLightScript>();

    auto& entrance = page.Add<Trackstweener>();
    entrance.movefrom_obj = {&title.GetObject()};
    entrance.fromLeft_obj = {&back.GetObject()};
    entrance.scalefrom_obj = {&text};
    entrance.fromDown_obj = {&go.GetObject()};
    return page;
}

// Page 7, the offers; showing it asks the promotion shell for a full-screen advertisement.
Object& BuildOffersPage(const MenuBuild& b) {
    Object& page = b.Page("OffersPage");
    engine::Text& title = b.Title(page, "OFFERS");
    engine::Button& back = b.BackButton(page, static_cast<int>(Menu::MainMenu));
    engine::Image& text = CreateImage(b.world, &page, "Offer", kCentre, {0, 40}, {1000, 120}, kDark);
    CreateText(b.world, &text.GetObject(), "Line", kCentre, {0, 0}, {1000, 60}, "More rides from the makers of Moto Brawl",
               34);
    engine::Button& more = b.Button(page, "MoreGamesButton", b.layout.pageAction, "MORE GAMES", kOrange);
    // Calls the same operation as MORE GAMES on the main page, so a change to it shows in both
    // places.
    more.onClick.push_back(Bind(b.menu, "moreGames"));

    auto& entrance = page.Add<Trackstweener>();
    entrance.movefrom_obj = {&title.GetObject()};
    entrance.fromLeft_obj = {&back.GetObject()};
    entrance.scalefrom_obj = {&text.GetObject()};
    entrance.fromDown_obj = {&more.GetObject()};
    return page;
}

// Not made with Page, because it needs a half-transparent shade over the full screen to dim the
// page behind it. The question sits on a panel inside the shade, so switching the shade switches
// both. NO calls ShowExit with false and leaves the page list alone.
Object& BuildExitPage(const MenuBuild& b) {
    const FrontLayout& l = b.layout;
    engine::Image& shade =
        CreateImage(b.world, &b.canvas, "ExitPage", kCentre, {0, 0}, engine::kReferenceResolution, Color{0, 0, 0, 0.5f});
    engine::Image& panel = PlaceImage(b.world, &shade.GetObject(), "Panel", l.exitPanel, Color{0.1f, 0.1f, 0.14f, 1});
    CreateText(b.world, &panel.GetObject(), "Question", {0.5f, 1}, {0, -90}, {l.exitPanel.size.x, 60}, "QUIT MOTO BRAWL?",
               40);
    engine::Button& yes = b.Button(panel.GetObject(), "YesButton", l.exitYes, "YES", kOrange);
    yes.onClick.push_back(Bind(b.menu, "Quit"));
    engine::Button& no = b.Button(panel.GetObject(), "NoButton", l.exitNo, "NO", kGreen);
    no.onClick.push_back(Bind(b.menu, "ShowExit", false));
    shade.GetObject().SetActive(false);
    return shade.GetObject();
}

}  // namespace

// Builds the parts in order of need: the controller, the sounds the buttons use, the bike display
// the bike page refers to, then the canvas and its pages. The scene parameter has no name because
// objects are made through the world alone.
void BuildMenuScene(World& world, engine::Scene&, const GameData& data) {
    // The controller comes alive first, so it is registered before any page.
    Object& controller = world.CreateObject("MenuManager");
    auto& menu = controller.Add<MenuManager>();
    menu.privacyUrl = data.frontend.privacyUrl;

    Object& menuSounds = world.CreateObject("MenuSounds");
    SoundManager& sound = BuildSoundManager(world, &menuSounds);
    // Switched off with the SoundManager on it. The controller gets this object and the
    // engine-sound object below, so it can turn either set of sounds on.
    menuSounds.SetActive(false);
    menu.menuSounds = &menuSounds;
    Object& selectionSounds = world.CreateObject("LvlUpgradeSelSounds");
    auto& garage = selectionSounds.Add<engine::AudioSource>();
    garage.clip = &world.GetAudio().Clip("IdleEngine");
    garage.loop = true;
    // Nothing here starts the clip: it is set to begin by itself when its object comes alive, and
    // the loop keeps it running.
    garage.playOnAwake = true;
    selectionSounds.SetActive(false);
    menu.LvlUpgradeSelSounds = &selectionSounds;

    world.CreateObject("Environment").Add<engine::Environment>();
    Object& sun = world.CreateObject("Sun");
    sun.SetRotation(engine::Quat::Euler(50, -30, 0));
    sun.Add<engine::Light>();
    // The bike display's camera is made first, so it is the one drawn from while the display is on.
    Object* bikesParent = nullptr;
    // Must run before the bike page is built: it fills in bikesParent, which is null until then
    // and is dereferenced when passed to BuildBikePage.
    menu.BikeCam = &BuildBikeDisplay(world, data, bikesParent);
    Object& camera = world.CreateObject("MenuCamera");
    camera.SetLocalPosition({0, 10, -25});
    camera.SetLocalRotation(engine::Quat::Euler(12, 0, 0));
    camera.Add<engine::Camera>();
    BuildCity(world, data.frontend);

    Object& canvas = CreateCanvas(world, "MenuCanvas");
    const MenuBuild b{world, data, data.frontend.layout, menu, sound, canvas};
    // Sizes the list before pages are stored by number. Seven pages go into eight slots, so one
    // stays null, and code that walks the list has to allow for that.
    menu.AllMenus.assign(kPageCount, nullptr);
    menu.AllMenus[static_cast<int>(Menu::MainMenu)] = &BuildMainPage(b);
    menu.AllMenus[static_cast<int>(Menu::CarSelection)] = &BuildBikePage(b, *bikesParent);
    menu.AllMenus[static_cast<int>(Menu::LevelSelection)] = &BuildLevelPage(b);
    menu.AllMenus[static_cast<int>(Menu::Settings)] = &BuildSettingsPage(b);
    menu.AllMenus[static_cast<int>(Menu::WeaponSelection)] = &BuildWeaponPage(b);
    menu.AllMenus[kBriefingPage] = &BuildBriefingPage(b);
    menu.AllMenus[kOffersPage] = &BuildOffersPage(b);
    // Made after the pages so that it is drawn over them, and before the loading overlay, which
    // therefore covers the exit question as well.
    menu.Exitpage = &BuildExitPage(b);
    menu.LoadingPanel = &CreateLoadingOverlay(world, &canvas);
    // The shell's social-follow strip shows on the main page, not under its
    // exit question or the loading overlay.
    PlaceStrip(*menu.AllMenus[static_cast<int>(Menu::MainMenu)], promo::PromoStrip::SocialFollow,
               {menu.Exitpage, menu.LoadingPanel});
}

}  // namespace game
