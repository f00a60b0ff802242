/*
 * Drives two debug displays. The first counts frames in Update and draws the last computed rate in
 * OnGUI. The second creates its textures in Start, collects samples through UpdateODNum, and in
 * Update has two compute kernels fill the textures that the raw images show. Samples wait in
 * OverDrawNum, so a new one reaches the plot with the next Update, while UpdateDataInfo sets its
 * text at once.
 */
#include "render/debug/DebugOverlays.h"

#include "platform/engine/Time.h"

#include <charconv>

namespace {

std::shared_ptr<Engine::RenderTexture> NewDataTexture(int width, int height) {
    Engine::RenderTextureDescriptor descriptor;
    descriptor.width = width;
    descriptor.height = height;
    descriptor.colorFormat = Engine::RenderTextureFormat::RGBA8SNorm;
    descriptor.depthBufferBits = 0;
    auto texture = std::make_shared<Engine::RenderTexture>(descriptor);
    texture->SetFilterMode(Engine::FilterMode::Point);
    texture->SetWrapMode(Engine::TextureWrapMode::Repeat);
    return texture;
}

std::string Shortest(float value) {
    char buffer[32];
    // Without a precision, to_chars gives the shortest text that reads back as the same float. It
    // writes no terminator, hence the end pointer in the result.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return {buffer, result.ptr};
}

// `label` and `count`, red above `red`, yellow above `yellow`.
std::string CountLine(const char* label, int count, int red, int yellow) {
    std::string text = label + std::to_string(count);
    // Both limits are exclusive and red is tested first: with limits 500 and 300, 501 is red, 500
    // is yellow and 300 stays plain.
    if (count > red) return "<color=#ff0000>" + text + "</color>";
    if (count > yellow) return "<color=#ffff00>" + text + "</color>";
    return text;
}

}  // namespace

void ShowFPS::Start() {
    m_LastUpdateShowTime = Engine::Time::RealtimeSinceStartup();
    titleStyle = Engine::GUIStyle{};
    titleStyle.fontSize = 30;
    titleStyle.normal.textColor = Engine::Color{1, 0, 0, 1};
}

void ShowFPS::Update() {
    ++m_FrameUpdate;
    const float now = Engine::Time::RealtimeSinceStartup();
    const float elapsed = now - m_LastUpdateShowTime;
    if (elapsed < m_UpdateShowDeltaTime) return;
    char buffer[32];
    // Divides by the time that really passed, not by the nominal interval: 6 frames over 0.12 s
    // show 50.0.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(m_FrameUpdate) / elapsed,
                                      std::chars_format::fixed, 1);
    m_FPS.assign(buffer, result.ptr);
    m_FrameUpdate = 0;
    m_LastUpdateShowTime = now;
}

void ShowFPS::OnGUI() {
    Engine::GUI::backgroundColor = Engine::Color{0, 0, 0, 1};
    Engine::GUI::skin().label.alignment = Engine::TextAnchor::UpperLeft;
    Engine::GUI::Label({0, 0, 150, 150}, "FPS: " + m_FPS, titleStyle);
}

void OverDrawDataDisplay::Start() {
    builder.clear();
    DataDisplayTex = NewDataTexture(kHistory, 128);
    DisplayRampTex = NewDataTexture(128, 16);
    // Starts at full length with zeros, so the shader gets kHistory values from the first frame
    // on.
    OverDrawNum.assign(kHistory, Engine::Vector4{});
}

void OverDrawDataDisplay::Update() {
    if (!cps) return;
    const int dataShow = cps->FindKernel("DataShow");
    cps->SetFloat("pixelHeight", 128);
    cps->SetVectorArray("IndexData", OverDrawNum);
    cps->SetTexture(dataShow, "Result", DataDisplayTex);
    // Dispatch counts thread groups, not pixels: 256 by 128 becomes 32 by 16 groups, so the kernel
    // must use groups of 8 by 8 to cover the texture exactly.
    cps->Dispatch(dataShow, kHistory / 8, 128 / 8, 1);
    if (auto* image = OverDrawDataImage.Get()) image->SetRenderTexture(DataDisplayTex);

    const int ramp = cps->FindKernel("ColorSetterWithX");
    cps->SetTexture(ramp, "Result", DisplayRampTex);
    cps->Dispatch(ramp, 128 / 8, 16 / 8, 1);
    if (auto* image = DisplayRampImage.Get()) image->SetRenderTexture(DisplayRampTex);
}

void OverDrawDataDisplay::UpdateODNum(float overDrawNum) {
    // At 256 entries this erases one and the push makes 256 again; a list of 300 would lose 45.
    // The size test also keeps end() - 255 inside the vector.
    if (OverDrawNum.size() >= kHistory) OverDrawNum.erase(OverDrawNum.begin(), OverDrawNum.end() - (kHistory - 1));
    OverDrawNum.push_back({overDrawNum, 0, 0, 0});
}

void OverDrawDataDisplay::UpdateDataInfo(int emitNum, int psNum, float overDrawNum) {
    constexpr const char* kSeparator = "----------------";
    builder.clear();
    builder += CountLine("Particles:", psNum, 500, 300) + "\n";
    builder += std::string(kSeparator) + "\n";
    builder += CountLine("Emmiters:", emitNum, 30, 20) + "\n";
    builder += std::string(kSeparator) + "\n";
    builder += "OverDrawNum:" + Shortest(overDrawNum) + "\n";
    if (auto* info = OverDrawDataInfo.Get()) info->SetText(builder);
}
