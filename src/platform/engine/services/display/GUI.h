#pragma once

#include "platform/engine/math/Color.h"
#include "platform/engine/math/Rect.h"

#include <string>
#include <vector>

namespace Engine {

enum class TextAnchor { UpperLeft = 0, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft,
                        LowerCenter, LowerRight };

struct GUIStyleState {
    Color textColor{0, 0, 0, 1};
};

struct GUIStyle {
    int fontSize = 0;
    TextAnchor alignment = TextAnchor::UpperLeft;
    GUIStyleState normal;
};

struct GUISkin {
    GUIStyle label;
};

// One label as the GUI stage drew it, with the state in force then.
struct GUILabel {
    Rect position;
    std::string text;
    GUIStyle style;
    Color backgroundColor;
    TextAnchor skinLabelAlignment = TextAnchor::UpperLeft;
};

// The immediate-mode GUI: behaviours draw from OnGUI, which the engine calls
// once per frame after rendering. Nothing is rasterised; the labels of the
// last GUI stage are kept. Main thread only.
class GUI {
public:
    static Color backgroundColor;
    static GUISkin& skin();

    static void Label(const Rect& position, std::string text, const GUIStyle& style);

    // The labels drawn since the current (or last) stage began.
    static const std::vector<GUILabel>& Labels();
    // Called by the engine when a stage begins: the labels are forgotten.
    static void BeginFrame();
    // Default colours and skin, no labels.
    static void Reset();
};

}  // namespace Engine
