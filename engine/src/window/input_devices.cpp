/*
 * Turns SDL key, pad and accelerometer input into key states, axes and tilt on an Input. Events go
 * through HandleEvent as they arrive, while Update polls sticks, triggers and the sensor once the
 * frame's events are in. Each of these first calls Bind, which looks up the ids again when the
 * Input is a different one. Escape has two sources, keyboard and pad, whose states are kept apart
 * and joined on writing.
 */
#include "input_devices.h"

#include <engine/log.h>

#include <cctype>
#include <cmath>
#include <string>

namespace engine::gfx {

namespace {

constexpr float kGravity = 9.80665f;
// Past this the band left for steering is too narrow to steer by.
constexpr float kMaxDeadZone = 0.95f;

}  // namespace

void InputDevices::Open(const WindowConfig& config) {
    sensitivity_ = config.tiltSensitivity;
    // The upper limit also keeps the divisor in StickValue, 1 - deadZone_, from reaching zero.
    deadZone_ = Clamp(config.tiltDeadZone, 0.0f, kMaxDeadZone);
    if (deadZone_ != config.tiltDeadZone)
        LogWarn("tilt dead zone {} is outside 0 … {}; {} is used", config.tiltDeadZone, kMaxDeadZone, deadZone_);
    // On failure the pads and the sensor stay null, and Update then finds nothing to read;
    // keyboard events are still handled.
    subsystems_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR) == 0;
    if (!subsystems_) {
        LogDebug("no pad or sensor input: {}", SDL_GetError());
        return;
    }
    for (int i = 0; i < SDL_NumSensors(); ++i)
        if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) {
            accelerometer_ = SDL_SensorOpen(i);
            if (accelerometer_) LogDebug("accelerometer: {}", SDL_SensorGetName(accelerometer_));
            // Only the first accelerometer is tried, even if it does not open.
            break;
        }
}

// Devices are closed before the subsystems they belong to, and those are quit only if Open started
// them.
void InputDevices::Close() {
    for (SDL_GameController*& pad : pads_)
        if (pad) SDL_GameControllerClose(pad), pad = nullptr;
    if (accelerometer_) SDL_SensorClose(accelerometer_), accelerometer_ = nullptr;
    if (subsystems_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR);
    subsystems_ = false;
}

void InputDevices::Bind(Input& input) {
    if (bound_ == &input) return;
    // A new world: key ids are its own.
    bound_ = &input;
    keyIds_.clear();
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
        const char* name = SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(b));
        // -1 marks a button SDL has no name for; HandleEvent and ReleaseAll skip it.
        padKeyIds_[static_cast<size_t>(b)] = name ? input.KeyId(std::string("pad ") + name) : -1;
    }
    escapeId_ = input.KeyId("escape");
    stickId_ = input.AxisId("Steer");
    verticalId_ = input.AxisId("Vertical");
}

namespace {

// The game's name of a key: SDL's name in lower case, except where the two
// spell it differently.
std::string KeyName(SDL_Keycode key) {
    switch (key) {
        case SDLK_AC_BACK: return "escape";  // a phone's back key
        case SDLK_PAGEUP: return "page up";
        case SDLK_PAGEDOWN: return "page down";
        case SDLK_KP_ENTER: return "enter";
        case SDLK_KP_PLUS: return "[+]";
        case SDLK_KP_MINUS: return "[-]";
        case SDLK_KP_MULTIPLY: return "[*]";
        case SDLK_KP_DIVIDE: return "[/]";
        case SDLK_KP_PERIOD: return "[.]";
        default: break;
    }
    // SDL numbers keypad 1 to 9 in a row with 0 after 9, so 0 needs its own line. Keypad 7 gives 6
    // + 1, "[7]".
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return "[" + std::to_string(key - SDLK_KP_1 + 1) + "]";
    if (key == SDLK_KP_0) return "[0]";
    std::string name = SDL_GetKeyName(key);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

}  // namespace

int InputDevices::KeyIdOf(SDL_Keycode key, Input& input) {
    auto it = keyIds_.find(key);
    if (it != keyIds_.end()) return it->second;
    const std::string name = KeyName(key);
    // A nameless key is remembered as -1 too, so its name is looked up once per Input.
    int id = name.empty() ? -1 : input.KeyId(name);
    keyIds_.emplace(key, id);
    return id;
}

bool InputDevices::HandleEvent(const SDL_Event& e, Input& input) {
    Bind(input);
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Auto-repeat is taken but changes nothing, as the key is already down.
            if (e.key.repeat) return true;
            const bool down = e.type == SDL_KEYDOWN;
            int id = KeyIdOf(e.key.keysym.sym, input);
            if (id == escapeId_) {
                escapeKey_ = down;
                // Letting go of one source must not release escape while the other still holds it.
                input.SetKey(id, escapeKey_ || escapePad_);
            } else if (id >= 0) {
                input.SetKey(id, down);
            }
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            const int button = e.cbutton.button;
            if (button >= 0 && button < SDL_CONTROLLER_BUTTON_MAX && padKeyIds_[static_cast<size_t>(button)] >= 0)
                input.SetKey(padKeyIds_[static_cast<size_t>(button)], down);
            // Start sets its own "pad" key above and escape as well.
            if (button == SDL_CONTROLLER_BUTTON_START) {
                escapePad_ = down;
                input.SetKey(escapeId_, escapeKey_ || escapePad_);
            }
            return true;
        }
        // `which` is a device index when a pad is added but an instance id when one is removed,
        // hence the different lookups. With all four slots taken, a further pad is ignored.
        case SDL_CONTROLLERDEVICEADDED:
            for (SDL_GameController*& pad : pads_)
                if (!pad) {
                    pad = SDL_GameControllerOpen(e.cdevice.which);
                    if (pad) LogDebug("pad connected: {}", SDL_GameControllerName(pad));
                    break;
                }
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            for (SDL_GameController*& pad : pads_)
                if (pad && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == e.cdevice.which) {
                    SDL_GameControllerClose(pad);
                    pad = nullptr;
                }
            return true;
        default: return false;
    }
}

// keyIds_ holds every key seen since the last Bind, so going through it reaches any that could be
// down. The two escape flags are cleared as well, or a stale one would keep escape held at the
// next event.
void InputDevices::ReleaseAll(Input& input) {
    Bind(input);
    for (const auto& [key, id] : keyIds_)
        if (id >= 0) input.SetKey(id, false);
    for (int id : padKeyIds_)
        if (id >= 0) input.SetKey(id, false);
    escapeKey_ = escapePad_ = false;
    input.SetKey(escapeId_, false);
}

// With a dead zone of 0.1, a raw 0.55 becomes 0.45 / 0.9 = 0.5, and -0.05 becomes 0. The clamp
// also takes in SDL's lowest reading, -32768, which divides to just past -1.
float InputDevices::StickValue(float raw) const {
    float v = raw;
    float magnitude = std::fabs(v);
    if (magnitude < deadZone_) return 0;
    // Rescaled past the dead zone, so the smallest push past it is a small tilt.
    return std::copysign(Clamp01((magnitude - deadZone_) / (1 - deadZone_)), v);
}

void InputDevices::Update(Input& input) {
    Bind(input);

    float padX = 0, padY = 0;
    for (SDL_GameController* pad : pads_) {
        if (!pad) continue;
        float x = StickValue(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX) / 32767.0f);
        // SDL counts a stick pushed up as negative; here up is positive.
        float y = -StickValue(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY) / 32767.0f);
        float throttle = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) / 32767.0f -
                         SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT) / 32767.0f;
        // The triggers add to the stick: right fully pressed with the stick at -0.3 gives 0.7.
        // Past the dead zone their value is used unscaled.
        if (std::fabs(throttle) > deadZone_) y = Clamp(y + throttle, -1.0f, 1.0f);
        if (x != 0 || y != 0) {
            padX = x, padY = y;
            // The first pad in use supplies both axes; pads are not mixed.
            break;
        }
    }

    Vec3 tilt{};
    if (accelerometer_) {
        float data[3] = {};
        if (SDL_SensorGetData(accelerometer_, data, 3) == 0) {
            // The sensor measures in the device's own axes (m/s², pointing away
            // from gravity); the game wants g pointing towards it, in the
            // screen's axes, which turn with the display.
            float dx = -data[0] / kGravity, dy = -data[1] / kGravity, dz = -data[2] / kGravity;
            // Upright in portrait the sensor reads about +9.8 on y, giving a tilt of (0, -1, 0).
            // Turned to landscape, the same pull shows on the device's x and the swap brings it
            // back to the screen's y.
            switch (SDL_GetDisplayOrientation(0)) {
                case SDL_ORIENTATION_LANDSCAPE: tilt = {-dy, dx, dz}; break;
                case SDL_ORIENTATION_LANDSCAPE_FLIPPED: tilt = {dy, -dx, dz}; break;
                case SDL_ORIENTATION_PORTRAIT_FLIPPED: tilt = {-dx, -dy, dz}; break;
                default: tilt = {dx, dy, dz}; break;
            }
            tilt.x *= sensitivity_;
            // Half the stick's dead zone, applied after sensitivity and without rescaling: at 0.1,
            // a tilt of 0.04 drops to 0 and 0.06 stays 0.06.
            if (std::fabs(tilt.x) < deadZone_ * 0.5f) tilt.x = 0;
        }
    }
    tilt.x = Clamp(tilt.x, -1.0f, 1.0f);
    const float vertical = Clamp(padY, -1.0f, 1.0f);

    // Idle devices leave the values alone (a script may be driving them) but
    // write the zero once when a device lets go. The stick is a steering ask,
    // which the game's hand turns into tilt as it does the steering keys'.
    if (accelerometer_) input.acceleration = tilt;
    // Stick values of 0.5, 0, 0 over three frames write 0.5, then 0, then nothing.
    if (padX != 0 || lastStick_ != 0) input.SetAxis(stickId_, padX);
    if (vertical != 0 || lastVertical_ != 0) input.SetAxis(verticalId_, vertical);
    lastStick_ = padX, lastVertical_ = vertical;
}

}  // namespace engine::gfx
