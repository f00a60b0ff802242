/*
 * Collects drawn labels in one shared list that the next BeginFrame empties.
 */
#include "platform/engine/services/display/GUI.h"

namespace Engine {
namespace {

GUISkin& Skin() {
    static GUISkin skin;
    return skin;
}

std::vector<GUILabel>& DrawnLabels() {
    static std::vector<GUILabel> labels;
    return labels;
}

}  // namespace

Color GUI::backgroundColor{1, 1, 1, 1};

GUISkin& GUI::skin() { return Skin(); }

void GUI::Label(const Rect& position, std::string text, const GUIStyle& style) {
    // Background colour and skin alignment are copied now, so later changes to either leave this
    // label as it was drawn.
    DrawnLabels().push_back({position, std::move(text), style, backgroundColor, Skin().label.alignment});
}

// This is the live list, not a copy: later drawing or clearing shows through it.
const std::vector<GUILabel>& GUI::Labels() { return DrawnLabels(); }

void GUI::BeginFrame() { DrawnLabels().clear(); }

void GUI::Reset() {
    backgroundColor = Color{1, 1, 1, 1};
    Skin() = GUISkin{};
    DrawnLabels().clear();
}

}  // namespace Engine
