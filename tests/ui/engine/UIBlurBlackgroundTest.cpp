/*
 * Checks the blurred screen capture made by UIBlurBlackground in two ways: by the list of blits it
 * issues and by the pixels it ends with. The fixture fills a 128 x 96 screen with a fixed picture,
 * wakes the component and steps frames, which must happen before a test reads the log or the
 * texture. A derived fixture puts the same picture through ImageMagick by way of PAM files and
 * compares the results, skipping its tests when the tool is absent. Screen size, picture and step
 * list are shared, so changing one changes expected values further down.
 */
#include "platform/engine/asset/RenderTexture.h"
#include "platform/engine/asset/Texture2D.h"
#include "platform/engine/services/display/Screen.h"
#include "platform/process/ProcessRunner.h"
#include "platform/ui/graphics/BlurShader.h"
#include "platform/ui/graphics/Graphic.h"
#include "platform/ui/graphics/Graphics.h"
#include "platform/ui/graphics/ScreenCapture.h"
#include "platform/ui/UILayerFixture.h"
#include "support/TempFolder.h"
#include "ui/engine/windows/UIBlurBlackground.h"
#include "ui/engine/UIEngineTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace EngineFramework {
namespace {

using Engine::RenderTexture;
using Engine::Texture2D;
using Engine::UI::Graphics;

// A picture with what blurs get wrong: sharp edges, gradients and noise.
std::vector<std::uint8_t> TestPicture(int width, int height) {
    // The left half holds a red ramp across and a green ramp down, the right half a checkerboard
    // of 8-pixel squares, and the bottom quarter noise over both. At width 128, x runs from 0 to
    // 63 on the left and red is 255 * x / 63, which covers 0 to 255 in full. The divisors need a
    // width of at least 4 and a height of at least 2.
    std::vector<std::uint8_t> rgba(std::size_t(width) * height * 4);
    // A fixed seed gives the same noise for the same size on each call, which
    // TheWholePathAgreesWithImageMagick relies on when it builds the picture a second time.
    std::uint32_t seed = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &rgba[(std::size_t(y) * width + x) * 4];
            if (x < width / 2) {
                p[0] = static_cast<std::uint8_t>(255 * x / (width / 2 - 1));
                p[1] = static_cast<std::uint8_t>(255 * y / (height - 1));
                p[2] = 128;
            } else {
                const bool on = ((x / 8) + (y / 8)) % 2 == 0;
                p[0] = on ? 250 : 5;
                p[1] = on ? 20 : 230;
                p[2] = on ? 200 : 40;
            }
            if (y >= height * 3 / 4) {
                for (int c = 0; c < 3; ++c) {
                    seed = seed * 1664525u + 1013904223u;
                    // The top byte is taken because the low bits of such a generator repeat after
                    // short periods.
                    p[c] = static_cast<std::uint8_t>(seed >> 24);
                }
            }
            p[3] = 255;
        }
    }
    return rgba;
}

// Gives a vector of its own, so Pass and Copy can return it after their local target is gone.
std::vector<std::uint8_t> Texels(const Engine::Texture& texture) {
    const auto texels = texture.RGBA8();
    return {texels.begin(), texels.end()};
}

class UIBlurBlackgroundTest : public Engine::UI::Testing::UILayerFixture {
protected:
    static constexpr int kWidth = 128;
    static constexpr int kHeight = 96;

    void SetUp() override {
        UILayerFixture::SetUp();
        RegisterUIEngineTypes();
        // The resolution comes before the copy: the picture takes 128 * 96 * 4 = 49152 bytes, and
        // std::copy doesn't check that the framebuffer has room for them.
        Engine::Screen::SetResolution(kWidth, kHeight, true);
        const auto picture = TestPicture(kWidth, kHeight);
        std::copy(picture.begin(), picture.end(), Engine::UI::ScreenFramebuffer::Pixels().begin());
        Graphics::ClearBlitLog();
    }

    // An inactive object with the image and the component, woken by Frames.
    UIBlurBlackground& Blur(float amount) {
        Engine::SceneObject& object = Engine::SceneObject::Create("Blur");
        // Inactive while it is put together, so the component first becomes active with blurAmount
        // already set.
        object.SetActive(false);
        object.AddComponent<Engine::UI::RectTransform>();
        object.AddComponent<Engine::UI::RawImage>();
        auto& blur = object.AddComponent<UIBlurBlackground>();
        blur.blurAmount = amount;
        object.SetActive(true);
        return blur;
    }

    // One logged blit, cut down to what the tests compare. The amount is filled for passes 0 and
    // 1, the two that blur; other steps leave it empty.
    struct Step {
        int pass;
        int width, height;
        std::optional<float> amount;
    };
    static std::vector<Step> Steps() {
        std::vector<Step> steps;
        for (const auto& record : Graphics::BlitLog()) {
            std::optional<float> amount;
            if (record.pass == 0 || record.pass == 1) amount = record.floats.at("_BlurAmount");
            steps.push_back({record.pass, record.targetWidth, record.targetHeight, amount});
        }
        return steps;
    }
};

TEST_F(UIBlurBlackgroundTest, BlurAmountChoosesTheQuarterSizePath) {
    struct Case {
        float amount;
        std::vector<Step> steps;
    };
    // An amount of 0.5 takes five steps: capture at half size, downsample to 32 x 24, two blur
    // passes and a copy back up. With 1.0 and 2.0 the downsample goes to 16 x 12 and a first pair
    // of passes runs there with 0.2 and 1.2, which is 0.8 less than the amount asked for. The
    // second pair at 32 x 24 then uses 1.0 in both cases, which makes eight steps.
    const Case cases[] = {
        {1.0f,
         {{-1, 64, 48, {}},
          {2, 16, 12, {}},
          {0, 16, 12, 0.2f},
          {1, 16, 12, 0.2f},
          {-1, 32, 24, {}},
          {0, 32, 24, 1.0f},
          {1, 32, 24, 1.0f},
          {-1, 64, 48, {}}}},
        {0.5f, {{-1, 64, 48, {}}, {2, 32, 24, {}}, {0, 32, 24, 0.5f}, {1, 32, 24, 0.5f}, {-1, 64, 48, {}}}},
        {2.0f,
         {{-1, 64, 48, {}},
          {2, 16, 12, {}},
          {0, 16, 12, 1.2f},
          {1, 16, 12, 1.2f},
          {-1, 32, 24, {}},
          {0, 32, 24, 1.0f},
          {1, 32, 24, 1.0f},
          {-1, 64, 48, {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        Graphics::ClearBlitLog();
        UIBlurBlackground& blur = Blur(c.amount);
        Frames(3);
        const auto steps = Steps();
        ASSERT_EQ(steps.size(), c.steps.size());
        for (std::size_t i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(steps[i].pass, c.steps[i].pass);
            EXPECT_EQ(steps[i].width, c.steps[i].width);
            EXPECT_EQ(steps[i].height, c.steps[i].height);
            ASSERT_EQ(steps[i].amount.has_value(), c.steps[i].amount.has_value());
            if (steps[i].amount) {
                EXPECT_NEAR(*steps[i].amount, *c.steps[i].amount, 1e-6);
            }
        }
        // The blurred result lands back in the half-size capture.
        EXPECT_EQ(Graphics::BlitLog().back().target, blur.CapturedTexture().get());
        // The intermediate targets have to be given back by the end, or each blur would leave some
        // behind.
        EXPECT_EQ(RenderTexture::TemporariesInUse(), 0);
        Engine::Destroy(&blur.GetSceneObject());
        Frames(1);
    }
}

TEST_F(UIBlurBlackgroundTest, TheCaptureIsTakenOnceAndShownOpaque) {
    UIBlurBlackground& blur = Blur(1.0f);
    int called = 0;
    blur.SetCallback([&] { ++called; });
    auto* image = blur.GetComponent<Engine::UI::RawImage>();
    EXPECT_EQ(image->Color(), (Engine::Color{1, 1, 1, 0})) << "transparent, so it is not in its own capture";

    Frames(1);  // the first end of frame: captured, not yet shown
    EXPECT_FALSE(blur.Captured());
    EXPECT_EQ(called, 0);
    Frames(1);
    ASSERT_TRUE(blur.Captured());
    EXPECT_EQ(called, 1);
    EXPECT_EQ(image->Color(), (Engine::Color{1, 1, 1, 1}));
    EXPECT_EQ(image->RenderTexture(), blur.CapturedTexture());
    EXPECT_EQ(image->MainTexture(), blur.CapturedTexture());
    // By now the component has switched its own object off, so showing the picture takes another
    // SetActive(true), as below.
    EXPECT_FALSE(blur.GetSceneObject().ActiveSelf());
    EXPECT_EQ(blur.CapturedTexture()->Width(), kWidth / 2);
    EXPECT_EQ(blur.CapturedTexture()->DepthBits(), 24);

    const std::size_t blits = Graphics::BlitLog().size();
    blur.GetSceneObject().SetActive(true);
    Frames(3);
    EXPECT_EQ(Graphics::BlitLog().size(), blits) << "enabled again it shows the same picture";
    EXPECT_EQ(called, 1);
    EXPECT_EQ(image->RenderTexture(), blur.CapturedTexture());

    // This extra reference keeps the texture object alive after the component is gone. IsCreated
    // turning false therefore shows that the texture was released and that the component didn't
    // merely drop its pointer.
    std::shared_ptr<RenderTexture> captured = blur.CapturedTexture();
    EXPECT_TRUE(captured->IsCreated());
    Engine::Destroy(&blur);
    Frames(1);
    EXPECT_FALSE(captured->IsCreated());
}

TEST_F(UIBlurBlackgroundTest, AUniformScreenStaysUniformAndAnEdgeBlursOnlyAcrossIt) {
    // A vertical edge: columns left of 64 dark, the rest light.
    auto texels = Engine::UI::ScreenFramebuffer::Pixels();
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t* p = &texels[(std::size_t(y) * kWidth + x) * 4];
            p[0] = p[1] = p[2] = x < 64 ? 20 : 220;
            p[3] = 255;
        }
    }
    UIBlurBlackground& blur = Blur(1.0f);
    Frames(3);
    const auto result = Texels(*blur.CapturedTexture());
    const int w = kWidth / 2;
    const int h = kHeight / 2;
    for (int y = 1; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            ASSERT_EQ(result[(std::size_t(y) * w + x) * 4], result[std::size_t(x) * 4]) << "rows alike at " << x;
        }
    }
    // Halving moves the edge to column 32. Columns 0 and 63 lie too far from it to be touched and
    // keep 20 and 220 exactly, while columns 29 and 34 must have moved towards each other.
    EXPECT_EQ(result[0], 20);
    EXPECT_EQ(result[std::size_t(w - 1) * 4], 220);
    EXPECT_GT(result[std::size_t(w / 2 - 3) * 4], 20) << "blurred across the edge";
    EXPECT_LT(result[std::size_t(w / 2 + 2) * 4], 220);
    EXPECT_EQ(result[3], 255);
}

// ImageMagick, when installed: a reference written by nobody here.
std::optional<std::string> ImageMagick() {
    // Tries the three names in each PATH directory in turn, so an earlier directory wins over an
    // earlier name: with magick in the first and convert-im6.q16 in the second, magick is
    // returned.
    const char* path = std::getenv("PATH");
    if (path == nullptr) return std::nullopt;
    std::stringstream dirs(path);
    for (std::string dir; std::getline(dirs, dir, ':');) {
        for (const char* name : {"convert-im6.q16", "convert-im6.q16hdri", "magick"}) {
            const std::filesystem::path candidate = std::filesystem::path(dir) / name;
            if (!dir.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate.string();
        }
    }
    return std::nullopt;
}

void WritePam(const std::filesystem::path& file, int width, int height, const std::vector<std::uint8_t>& rgba) {
    std::ofstream out(file, std::ios::binary);
    out << "P7\nWIDTH " << width << "\nHEIGHT " << height << "\nDEPTH 3\nMAXVAL 255\nTUPLTYPE RGB\nENDHDR\n";
    for (std::size_t i = 0; i < rgba.size(); i += 4) out.write(reinterpret_cast<const char*>(&rgba[i]), 3);
}

// RGB or RGB_ALPHA, 8 bits; as RGBA with alpha 255.
std::vector<std::uint8_t> ReadPam(const std::filesystem::path& file, int width, int height) {
    std::ifstream in(file, std::ios::binary);
    std::string token;
    int w = 0, h = 0, depth = 0, maxval = 0;
    in >> token;
    if (token != "P7") throw std::runtime_error("not a PAM file");
    while (in >> token && token != "ENDHDR") {
        if (token == "WIDTH") in >> w;
        else if (token == "HEIGHT") in >> h;
        else if (token == "DEPTH") in >> depth;
        else if (token == "MAXVAL") in >> maxval;
        else if (token == "TUPLTYPE") in >> token;
    }
    // Takes exactly the one newline after ENDHDR. Skipping whitespace here would also eat leading
    // pixel bytes that happen to equal a blank or newline.
    in.get();
    if (w != width || h != height || maxval != 255 || (depth != 3 && depth != 4)) {
        throw std::runtime_error("unexpected PAM header");
    }
    // Filled with 255 so that a file of depth 3, which leaves each fourth byte unread, comes out
    // opaque.
    std::vector<std::uint8_t> rgba(std::size_t(w) * h * 4, 255);
    for (std::size_t i = 0; i < rgba.size(); i += 4) in.read(reinterpret_cast<char*>(&rgba[i]), depth);
    if (!in) throw std::runtime_error("short PAM file");
    return rgba;
}

// Adds ImageMagick as the reference. The skip in SetUp keeps a test body from running without the
// tool, which lets Reference dereference convert unchecked.
class BlurReferenceTest : public UIBlurBlackgroundTest {
protected:
    void SetUp() override {
        UIBlurBlackgroundTest::SetUp();
        convert = ImageMagick();
        if (!convert) GTEST_SKIP() << "ImageMagick is not installed (scripts/install-deps.sh installs it)";
    }

    // ImageMagick run over `input` with `operations`, read back at the given size.
    std::vector<std::uint8_t> Reference(const std::vector<std::uint8_t>& input, int width, int height,
                                        const std::vector<std::string>& operations, int outWidth, int outHeight) {
        const std::filesystem::path in = folder.Path() / "in.pam";
        const std::filesystem::path out = folder.Path() / "out.pam";
        WritePam(in, width, height, input);
        // The arguments stand in the order ImageMagick applies them: input, operations, output
        // depth, output file. The depth of 8 gives the MAXVAL of 255 that ReadPam insists on.
        std::vector<std::string> argv{*convert};
        // The magick program takes the old tool's name as its first argument; the convert-im6
        // programs are that tool already.
        if (convert->ends_with("magick")) argv.emplace_back("convert");
        argv.push_back(in.string());
        argv.insert(argv.end(), operations.begin(), operations.end());
        argv.insert(argv.end(), {"-depth", "8", out.string()});
        const Process::ProcessResult result = Process::Run(argv, std::chrono::seconds(30));
        EXPECT_EQ(result.exitStatus, 0) << result.output;
        return ReadPam(out, outWidth, outHeight);
    }

    // Reports the single worst colour difference instead of one failure per channel, and leaves
    // alpha out. The position is worked back from the byte index: with width 64, index 262 is
    // texel 65, thus x 1, y 1, channel 2.
    static void ExpectClose(const std::vector<std::uint8_t>& ours, const std::vector<std::uint8_t>& reference,
                            int width, int tolerance = 2) {
        ASSERT_EQ(ours.size(), reference.size());
        int worst = 0;
        std::size_t at = 0;
        for (std::size_t i = 0; i < ours.size(); ++i) {
            if (i % 4 == 3) continue;
            const int difference = std::abs(int(ours[i]) - int(reference[i]));
            if (difference > worst) {
                worst = difference;
                at = i;
            }
        }
        EXPECT_LE(worst, tolerance) << "at x " << (at / 4) % width << ", y " << (at / 4) / width << ", channel " << at % 4;
    }

    // Our pass of the blur shader from a texture of `input`.
    static std::vector<std::uint8_t> Pass(const std::vector<std::uint8_t>& input, int width, int height, int pass,
                                          float amount, int outWidth, int outHeight) {
        const auto source = std::make_shared<Texture2D>("in", width, height, input);
        const auto target = std::make_shared<RenderTexture>(outWidth, outHeight, 0, Engine::RenderTextureFormat::ARGB32);
        Engine::Material material(Engine::Shader::Find(Engine::UI::BlurShader::kName));
        material.SetFloat("_BlurAmount", amount);
        Graphics::Blit(*source, target, material, pass);
        return Texels(*target);
    }
    static std::vector<std::uint8_t> Copy(const std::vector<std::uint8_t>& input, int width, int height, int outWidth,
                                          int outHeight) {
        const auto source = std::make_shared<Texture2D>("in", width, height, input);
        const auto target = std::make_shared<RenderTexture>(outWidth, outHeight, 0, Engine::RenderTextureFormat::ARGB32);
        Graphics::Blit(*source, target);
        return Texels(*target);
    }
    // Builds ImageMagick's kernel text from the shader's own sigma and size, so both sides blur
    // equally wide. Halving the size drops the middle weight: 7 weights give radius 3, and with
    // sigma 1.5 the vertical text is Blur:3x1.5,90, where 90 turns the row of weights into a
    // column.
    static std::string BlurKernel(float amount, bool vertical) {
        const double sigma = Engine::UI::BlurShader::Sigma(amount);
        const int radius = static_cast<int>(Engine::UI::BlurShader::Kernel(amount).size() / 2);
        std::ostringstream text;
        text << "Blur:" << radius << "x" << sigma << (vertical ? ",90" : "");
        return text.str();
    }

    std::optional<std::string> convert;
    ::Testing::TempFolder folder;
};

TEST_F(BlurReferenceTest, EachPassAgreesWithImageMagick) {
    const int w = 64;
    const int h = 48;
    const auto picture = TestPicture(w, h);
    for (const float amount : {1.0f, 0.2f, 0.5f}) {
        SCOPED_TRACE(amount);
        for (const int pass : {0, 1}) {
            SCOPED_TRACE(pass);
            // Pass 0 is held against the row kernel and pass 1 against the turned one. The edge
            // setting repeats border pixels for samples that fall outside the picture.
            ExpectClose(Pass(picture, w, h, pass, amount, w, h),
                        Reference(picture, w, h,
                                  {"-virtual-pixel", "edge", "-morphology", "Convolve", BlurKernel(amount, pass == 1)},
                                  w, h),
                        w);
        }
    }
    // The downsample, and the plain copies that shrink and enlarge.
    ExpectClose(Pass(picture, w, h, 2, 0, 16, 12), Reference(picture, w, h, {"-filter", "box", "-resize", "16x12!"}, 16, 12),
                16);
    ExpectClose(Copy(picture, w, h, 32, 24), Reference(picture, w, h, {"-filter", "box", "-resize", "32x24!"}, 32, 24),
                32);
    ExpectClose(Copy(picture, w, h, 128, 96),
                Reference(picture, w, h, {"-filter", "triangle", "-resize", "128x96!"}, 128, 96), 128);
}

TEST_F(BlurReferenceTest, TheWholePathAgreesWithImageMagick) {
    UIBlurBlackground& blur = Blur(1.0f);
    Frames(3);
    ASSERT_TRUE(blur.Captured());

    // The same steps, each from ImageMagick's own previous result.
    std::vector<std::uint8_t> step = TestPicture(kWidth, kHeight);
    // These eight steps repeat the list that BlurAmountChoosesTheQuarterSizePath expects for 1.0:
    // half size, 16 x 12, two passes with 0.2, 32 x 24, two passes with 1.0, and back to 64 x 48.
    // A change to that list has to be made here as well.
    step = Reference(step, 128, 96, {"-filter", "box", "-resize", "64x48!"}, 64, 48);
    step = Reference(step, 64, 48, {"-filter", "box", "-resize", "16x12!"}, 16, 12);
    for (const bool vertical : {false, true}) {
        step = Reference(step, 16, 12, {"-virtual-pixel", "edge", "-morphology", "Convolve", BlurKernel(0.2f, vertical)},
                         16, 12);
    }
    step = Reference(step, 16, 12, {"-filter", "triangle", "-resize", "32x24!"}, 32, 24);
    for (const bool vertical : {false, true}) {
        step = Reference(step, 32, 24, {"-virtual-pixel", "edge", "-morphology", "Convolve", BlurKernel(1.0f, vertical)},
                         32, 24);
    }
    step = Reference(step, 32, 24, {"-filter", "triangle", "-resize", "64x48!"}, 64, 48);
    // Both sides round to 8 bits after each of the eight steps and go on from
    // their own result, so a level of rounding per step can carry through.
    ExpectClose(Texels(*blur.CapturedTexture()), step, 64, 8);
}

}  // namespace
}  // namespace EngineFramework
