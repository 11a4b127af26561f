/*
 * Runs the road's pickups and effects from trigger overlaps, tweens and timed sequences. The
 * physics world reports an overlap on every step, so coins and pick-up volumes pass each report
 * through TriggerEntries and act on the first one only. A coin then flies off by tween and is
 * reset when the tween ends; a pick-up volume calls its bound operations, which is how a booster's
 * hide-and-show sequence can be started. Components that hold pointers into their own tree
 * redirect them in OnCloned, so that a copy works on its own parts.
 */
#include <game/combat/pickups.h>

#include <game/combat/traffic_car.h>

#include <engine/tween.h>
#include <engine/world.h>

#include <algorithm>
#include <random>

namespace game {

namespace {

// One generator serves all packs, so which group a pack shows depends on the seed and on the order
// in which the packs start.
std::mt19937& CoinRandom() {
    static std::mt19937 random{1};
    return random;
}

engine::Object* RemapObject(const engine::CloneMap& map, engine::Object* o) { return o ? map.Remap(o) : nullptr; }

}  // namespace

// ---- trigger entries ------------------------------------------------------------------------

bool TriggerEntries::Enter(const engine::Collider& other) {
    // Colliders are told apart by address; one already listed is still inside, so its report is no
    // new entry.
    if (std::find(inside_.begin(), inside_.end(), &other) != inside_.end()) return false;
    inside_.push_back(&other);
    return true;
}

void TriggerEntries::Exit(const engine::Collider& other) { std::erase(inside_, &other); }

// ---- coins --------------------------------------------------------------------------------------

void AddCoins::RegisterOperations(engine::ComponentType& type) {
    type.Add("FlyAway", &AddCoins::FlyAway);
    type.Add("ResetCoin", &AddCoins::ResetCoin);
}

// Taken once at the start, before a flight has moved the coin; each reset returns to this
// position.
void AddCoins::OnStart() { initpos = GetObject().LocalPosition(); }

void AddCoins::OnTriggerStay(engine::Collider& other) {
    // The tag is compared once per entry, not on every step of the overlap.
    static const int playerTag = engine::Object::TagIdOf("Player");
    // Enter comes first so that a collider is noted whatever its tag, and the tag comparison is
    // skipped on later steps.
    if (entries_.Enter(other) && other.GetObject().TagId() == playerTag) FlyAway();
}

void AddCoins::OnTriggerExit(engine::Collider& other) { entries_.Exit(other); }

void AddCoins::FlyAway() {
    engine::Object& coin = GetObject();
    engine::Tweens& tweens = GetWorld().GetTweens();
    // The target mixes spaces on purpose: the coin's world x and y, offset,
    // taken as a position in its parent's space; z stays where it is.
    const engine::Vec3 world = coin.Position();
    const engine::Vec3 local = coin.LocalPosition();
    engine::TweenDef move;
    move.duration = kFlightSeconds;
    move.ease = engine::Ease::InOutSine;
    tweens.MoveTo(coin, {world.x + 5, world.y + 200, local.z}, move);

    engine::TweenDef shrink = move;
    // Only the shrink carries the callback: both tweens last equally long, and one reset is enough
    // for the flight.
    shrink.onComplete = [this] { ResetCoin(); };
    tweens.ScaleTo(coin, {0, 0, coin.LocalScale().z}, shrink);
}

void AddCoins::ResetCoin() {
    engine::Object& coin = GetObject();
    // Motions are cancelled before the pose is restored, since a tween still running would write
    // over the restored position or scale.
    GetWorld().GetTweens().CancelAll(coin);
    coin.SetLocalPosition(initpos);
    coin.SetLocalScale(engine::Vec3::One());
}

// ---- coin packs -----------------------------------------------------------------------------------

void SetCoinsPack::SeedRandom(uint32_t seed) { CoinRandom().seed(seed); }

// Hides the groups first, then shows the drawn one. If the draw hits a null entry, the pack stays
// without coins and CoinsCollider is left as it was.
void SetCoinsPack::OnStart() {
    for (engine::Object* group : CoinsSet)
        if (group) group->SetActive(false);
    if (CoinsSet.empty()) return;
    // The bounds are inclusive: three groups give 0, 1 or 2. With no groups, size() - 1 would wrap
    // round to a huge index, hence the return above.
    std::uniform_int_distribution<size_t> pick(0, CoinsSet.size() - 1);
    engine::Object* shown = CoinsSet[pick(CoinRandom())];
    if (!shown) return;
    shown->SetActive(true);
    CoinsCollider.clear();
    // Inactive parts are left out of this search, so the group has to be switched on before its
    // colliders are collected.
    shown->GetAllInChildren(CoinsCollider, false);
    for (engine::BoxCollider* box : CoinsCollider) box->isTrigger = true;
}

void SetCoinsPack::OnCloned(const engine::CloneMap& map) {
    for (engine::Object*& group : CoinsSet) group = RemapObject(map, group);
    for (engine::BoxCollider*& box : CoinsCollider) box = map.Remap(box);
}

// ---- boosters -----------------------------------------------------------------------------------

void BoosterHandler::RegisterOperations(engine::ComponentType& type) {
    type.Add("AddBoosterCount", &BoosterHandler::AddBoosterCount);
}

void BoosterHandler::OnStart() {
    // A Booster set in the scene wins; the search by name is only the fallback.
    if (!Booster) Booster = GetObject().FindChild("Boost");
}

void BoosterHandler::OnCloned(const engine::CloneMap& map) { Booster = RemapObject(map, Booster); }

// With disableTime 0.5 the sound plays and the booster vanishes 0.5 s after the call, and it is
// back at 2.5 s.
void BoosterHandler::AddBoosterCount() {
    StartSequence(engine::Sequence()
                      .Wait(disableTime)
                      .Then([this] {
                          PlayPickUpSound();
                          SetTouchable(false);
                      })
                      .Wait(kHiddenSeconds)
                      .Then([this] { SetTouchable(true); }));
}

void BoosterHandler::SetTouchable(bool touchable) {
    // The box sits on the handler's own object, not on Booster, so hiding Booster alone would
    // leave the trigger touchable. Either may be missing.
    auto* box = GetObject().Get<engine::BoxCollider>();
    if (touchable) {
        if (Booster) Booster->SetActive(true);
        if (box) box->SetEnabled(true);
    } else {
        if (box) box->SetEnabled(false);
        if (Booster) Booster->SetActive(false);
    }
}

void BoosterHandler::PlayPickUpSound() {
    const std::vector<std::string>& clips = VX_TarvoProperties::Get().mainMenuClips;
    // The ninth clip has index 8, so a shorter list means no sound.
    if (clips.size() < 9) return;
    engine::World& world = GetWorld();
    engine::Object& holder = world.CreateObject("Main Menu Soundtrack", &GetObject());
    auto& source = holder.Add<engine::AudioSource>();
    source.clip = &world.GetAudio().Clip(clips[8]);
    source.volume = 1;
    source.loop = false;
    source.Play();
    // The source goes once its clip has played out.
    StartSequence(engine::Sequence()
                      .WaitFrame()
                      .Until([&source] { return !source.IsPlaying(); })
                      .Then([&world, &holder] { world.Destroy(holder); }));
}

// ---- spinner --------------------------------------------------------------------------------------

void Rotate::OnFrameStep(float dt) {
    // The spin is only seen: nothing else reads the turned pose.
    if (speed == 0 || !GetWorld().Drawing()) return;
    // The turn is multiplied on the right of the local rotation, which makes it a turn about the
    // object's own axes.
    engine::Object& o = GetObject();
    // With speed 2, yRotation 90 and a 0.02 s frame, k is 0.04 and the object turns 3.6 degrees.
    const float k = dt * static_cast<float>(speed);
    // Coins turn about one axis; skip the three-axis composition for them.
    const engine::Quat turn =
        xRotation == 0 && zRotation == 0
            ? engine::Quat::AngleAxis(static_cast<float>(yRotation) * k, engine::Vec3::Up())
            : engine::Quat::Euler(static_cast<float>(xRotation) * k, static_cast<float>(yRotation) * k,
                                  static_cast<float>(zRotation) * k);
    // Renormalised so rounding does not build up over a long level.
    o.SetLocalRotation(engine::Normalize(o.LocalRotation() * turn));
}

// ---- win celebration ---------------------------------------------------------------------------------

void WinPartiles::OnStart() {
    // Three effects come on at 0, 0.3 and 0.6 s. A null entry switches nothing on but still takes
    // up its 0.3 s.
    engine::Sequence steps;
    for (engine::Object* effect : AllParticles)
        steps.Then([effect] {
                 if (effect) effect->SetActive(true);
             })
            .Wait(kSpacingSeconds);
    StartSequence(std::move(steps));
}

void WinPartiles::OnCloned(const engine::CloneMap& map) {
    for (engine::Object*& effect : AllParticles) effect = RemapObject(map, effect);
}

// ---- pick-up volume --------------------------------------------------------------------------------

void PickUpVolume::OnEnable() { tagId_ = engine::Object::TagIdOf(tag); }

void PickUpVolume::OnTriggerStay(engine::Collider& other) {
    // A collider with another tag is noted too, so it is compared once per entry. tagId_ dates
    // from the last OnEnable; changing `tag` later has no effect until the volume is enabled
    // again.
    if (!entries_.Enter(other) || other.GetObject().TagId() != tagId_) return;
    for (const engine::ButtonBinding& binding : onEnter) binding.op.Call(binding.arg);
}

void PickUpVolume::OnTriggerExit(engine::Collider& other) { entries_.Exit(other); }

void PickUpVolume::OnCloned(const engine::CloneMap& map) {
    // A binding to a part of the copied tree must call the copy's component,
    // found at the same place among its object's components.
    for (engine::ButtonBinding& binding : onEnter) {
        engine::Component* original = binding.op.target;
        if (!original) continue;
        engine::Object& from = original->GetObject();
        engine::Object* to = map.Remap(&from);
        // An object that maps to itself lies outside the copied tree, so the binding goes on
        // calling the shared original.
        if (to == &from) continue;
        // The index found here is used on the copy's list as well, which relies on both objects
        // having the same components in the same order.
        const auto& parts = from.Components();
        for (size_t i = 0; i < parts.size(); ++i)
            if (parts[i].get() == original) binding.op.target = to->Components()[i].get();
    }
}

}  // namespace game
