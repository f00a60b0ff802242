/*
 * Keeps the state of a fixed set of named buttons for one frame at a time. Presses gather until
 * BeginFrame makes them the current frame's, so a press is seen for exactly one frame.
 */
#include "platform/engine/services/Input.h"

#include "framework/base/Exceptions.h"

#include <array>
#include <cstddef>
#include <string>

namespace Engine {
namespace {

constexpr std::array<std::string_view, 2> kButtons = {"Fire1", "Fire2"};

struct Buttons {
    std::array<bool, kButtons.size()> pressed{};  // since the last frame began
    std::array<bool, kButtons.size()> down{};     // this frame
};

Buttons& State() {
    static Buttons buttons;
    return buttons;
}

// An unknown name throws, so callers index the arrays without a further check.
std::size_t IndexOf(std::string_view name) {
    for (std::size_t i = 0; i < kButtons.size(); ++i) {
        if (kButtons[i] == name) return i;
    }
    throw Framework::ArgumentException("Input Button " + std::string(name) + " is not setup.");
}

}  // namespace

bool Input::GetButtonDown(std::string_view buttonName) { return State().down[IndexOf(buttonName)]; }

void Input::PressButton(std::string_view buttonName) { State().pressed[IndexOf(buttonName)] = true; }

void Input::BeginFrame() {
    Buttons& s = State();
    // Copy first, then clear: the other order would lose the presses.
    s.down = s.pressed;
    s.pressed = {};
}

void Input::Reset() { State() = {}; }

}  // namespace Engine
