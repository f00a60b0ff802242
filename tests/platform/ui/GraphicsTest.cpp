/*
 * Runs blits on the CPU over tiny grey images and compares the texels with results worked by hand.
 * Greys builds the source bytes, Target makes a render texture, Graphics::Blit fills it, and RedOf
 * reads back one channel, which is enough because the images are grey. Blits with a material go
 * through the blur shader's numbered passes: 0 and 1 blur along one axis, 2 downsamples. The blit
 * log and the active target are shared static state, so the fixture resets both before each test.
 */
#include "platform/engine/asset/Material.h"
#include "platform/engine/asset/RenderTexture.h"
#include "platform/engine/asset/Texture2D.h"
#include "platform/ui/graphics/BlurShader.h"
#include "platform/ui/graphics/Graphics.h"
#include "platform/ui/graphics/ScreenCapture.h"
#include "platform/ui/UILayerFixture.h"

#include "framework/base/Exceptions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace Engine::UI {
namespace {

// One row (or column) of grey texels, opaque.
std::vector<std::uint8_t> Greys(const std::vector<int>& values) {
    // Four bytes a texel in RGBA order. Values must lie in 0 to 255, since the cast to a byte
    // would wrap others around.
    std::vector<std::uint8_t> rgba;
    for (const int v : values) rgba.insert(rgba.end(), {std::uint8_t(v), std::uint8_t(v), std::uint8_t(v), 255});
    return rgba;
}
std::vector<int> RedOf(const Engine::Texture& texture) {
    std::vector<int> reds;
    const auto texels = texture.RGBA8();
    for (std::size_t i = 0; i < texels.size(); i += 4) reds.push_back(texels[i]);
    return reds;
}
std::shared_ptr<RenderTexture> Target(int width, int height) {
    return std::make_shared<RenderTexture>(width, height, 0, RenderTextureFormat::ARGB32);
}

class GraphicsTest : public Testing::UILayerFixture {
protected:
    void SetUp() override {
        UILayerFixture::SetUp();
        // A test below expects an empty log after refused blits, which holds only if earlier
        // tests' records are gone.
        Graphics::ClearBlitLog();
        RenderTexture::SetActive(nullptr);
    }
};

TEST_F(GraphicsTest, APlainBlitSamplesTexelCentresBilinearlyClampedAtTheEdges) {
    struct Case {
        std::vector<int> source;
        int width;
        std::vector<int> expected;
    };
    // Target texel i of w samples an n-texel source at (i + 0.5) * n / w - 0.5. For {0, 100} at
    // width 4 that is -0.25, 0.25, 0.75 and 1.25: the outer two clamp to 0 and 100, the inner two
    // mix to 25 and 75. Four texels at width 2 sample at 0.5 and 2.5, giving (0 + 100) / 2 = 50
    // and (200 + 40) / 2 = 120.
    const Case cases[] = {
        {{0, 100}, 4, {0, 25, 75, 100}},
        {{0, 100, 200, 40}, 2, {50, 120}},
        {{10, 20, 30}, 3, {10, 20, 30}},
        {{80}, 3, {80, 80, 80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        Texture2D source("row", std::uint32_t(c.source.size()), 1, Greys(c.source));
        const auto target = Target(c.width, 1);
        Graphics::Blit(source, target);
        EXPECT_EQ(RedOf(*target), c.expected);
        // A blit leaves its target behind as the active render texture.
        EXPECT_EQ(RenderTexture::Active(), target);
    }
    // Along y alike.
    Texture2D column("column", 1, 2, Greys({0, 100}));
    const auto tall = Target(1, 4);
    Graphics::Blit(column, tall);
    EXPECT_EQ(RedOf(*tall), (std::vector<int>{0, 25, 75, 100}));
}

TEST_F(GraphicsTest, TheDownsampleIsTheMeanOfTheCoveredTexels) {
    struct Case {
        std::vector<int> source;
        int width;
        std::vector<int> expected;
    };
    // In the last case each target covers 1.5 texels: (0 + 0.5 * 30) / 1.5 = 10 and (0.5 * 30 +
    // 60) / 1.5 = 50. It is the case that tells a mean from a bilinear sample, which would give
    // 7.5 and 52.5; on the even ramps above both methods agree.
    const Case cases[] = {
        {{0, 10, 20, 30}, 2, {5, 25}},
        {{0, 10, 20, 30, 40, 50, 60, 70}, 2, {15, 55}},
        {{0, 30, 60}, 2, {10, 50}},  // thirds: each target takes half of the middle texel
    };
    const auto shader = Engine::Shader::Find(BlurShader::kName);
    ASSERT_NE(shader, nullptr);
    Engine::Material material(shader);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source.size());
        Texture2D source("row", std::uint32_t(c.source.size()), 1, Greys(c.source));
        const auto target = Target(c.width, 1);
        Graphics::Blit(source, target, material, 2);
        EXPECT_EQ(RedOf(*target), c.expected);
    }
}

TEST_F(GraphicsTest, TheBlurPassesRunAlongOneAxisEach) {
    // A single bright texel in the middle of a 9 x 9 square.
    std::vector<int> values(81, 0);
    // Index 40 is row 4, column 4 of the square: 4 * 9 + 4.
    values[40] = 255;
    Texture2D source("dot", 9, 9, Greys(values));
    Engine::Material material(Engine::Shader::Find(BlurShader::kName));
    material.SetFloat("_BlurAmount", 0.5f);
    for (const int pass : {0, 1}) {
        SCOPED_TRACE(pass);
        const auto target = Target(9, 9);
        Graphics::Blit(source, target, material, pass);
        const auto red = RedOf(*target);
        for (int i = 0; i < 81; ++i) {
            // Pass 0 may spread light along row 4 only, pass 1 along column 4 only; anything off
            // that line must stay black.
            const bool onAxis = pass == 0 ? i / 9 == 4 : i % 9 == 4;
            if (!onAxis) {
                EXPECT_EQ(red[std::size_t(i)], 0) << i;
            }
        }
        // The direct neighbours of texel 40: one index away within the row, nine away within the
        // column.
        const int before = pass == 0 ? 39 : 31;
        const int after = pass == 0 ? 41 : 49;
        // The centre gives light away and both neighbours get the same share, as a symmetric
        // kernel demands.
        EXPECT_LT(red[40], 255);
        EXPECT_GT(red[std::size_t(before)], 0);
        EXPECT_EQ(red[std::size_t(before)], red[std::size_t(after)]);
    }
    // Amount 0 copies.
    material.SetFloat("_BlurAmount", 0);
    const auto copy = Target(9, 9);
    Graphics::Blit(source, copy, material, 0);
    EXPECT_EQ(RedOf(*copy), RedOf(source));
}

TEST_F(GraphicsTest, TheKernelGrowsWithTheAmountAndSumsToOne) {
    // No blur is expressed as an empty kernel, for zero and for negative amounts.
    EXPECT_TRUE(BlurShader::Kernel(0).empty());
    EXPECT_TRUE(BlurShader::Kernel(-1).empty());
    std::size_t previous = 1;
    for (const float amount : {0.2f, 0.5f, 1.0f, 2.0f}) {
        SCOPED_TRACE(amount);
        const auto kernel = BlurShader::Kernel(amount);
        // Sizes may repeat between amounts, since a kernel has a whole number of taps; they must
        // not shrink.
        EXPECT_GE(kernel.size(), previous);
        previous = kernel.size();
        // A sum of one keeps the overall brightness, and equal ends keep the image from shifting
        // to one side.
        EXPECT_NEAR(std::accumulate(kernel.begin(), kernel.end(), 0.0), 1.0, 1e-12);
        EXPECT_DOUBLE_EQ(kernel.front(), kernel.back());
    }
    // The centre plus six taps on either side: 2 * 6 + 1 = 13.
    EXPECT_EQ(BlurShader::Kernel(1.0f).size(), 13u);  // sigma 2, radius 6
}

TEST_F(GraphicsTest, APassReadsTheBoundBlitTexture) {
    Texture2D ignored("ignored", 2, 1, Greys({0, 0}));
    const auto bound = Target(2, 1);
    // Eight bytes are the two texels. The temporary vector lives until the end of the statement,
    // long enough for the copy.
    std::copy_n(Greys({40, 80}).begin(), 8, bound->Pixels().begin());
    Engine::Material material(Engine::Shader::Find(BlurShader::kName));
    material.SetRenderTexture("_BlitTexture", bound);
    const auto target = Target(1, 1);
    // The source argument is black and would give 0. The bound texture gives (40 + 80) / 2 = 60,
    // so the binding wins over the argument.
    Graphics::Blit(ignored, target, material, 2);
    EXPECT_EQ(RedOf(*target), (std::vector<int>{60}));

    const auto& record = Graphics::BlitLog().back();
    EXPECT_EQ(record.shader, BlurShader::kName);
    EXPECT_EQ(record.pass, 2);
    EXPECT_EQ(record.target, target.get());
}

TEST_F(GraphicsTest, AShaderWithoutCpuPassesIsRefused) {
    Texture2D source("t", 1, 1, Greys({1}));
    Engine::Shader::Add(std::make_shared<Engine::Shader>("Test/Plain", std::vector<std::string>{}));
    Engine::Material plain("plain", "Test/Plain");
    EXPECT_THROW(Graphics::Blit(source, Target(1, 1), plain, 0), Framework::ArgumentException);
    Engine::Material blur(Engine::Shader::Find(BlurShader::kName));
    // The blur shader has passes 0 to 2, so 3 is one past the end and refused like a shader with
    // none.
    EXPECT_THROW(Graphics::Blit(source, Target(1, 1), blur, 3), Framework::ArgumentException);
    // A refused blit leaves no record.
    EXPECT_TRUE(Graphics::BlitLog().empty());
}

TEST_F(GraphicsTest, ScreenCaptureCopiesTheFramebuffer) {
    Screen::SetResolution(4, 2, true);
    auto framebuffer = ScreenFramebuffer::Pixels();
    ASSERT_EQ(framebuffer.size(), 4u * 2 * 4);
    // The 32 bytes all differ, so a flipped row or swapped channel in the capture would show.
    for (std::size_t i = 0; i < framebuffer.size(); ++i) framebuffer[i] = std::uint8_t(i);
    RenderTexture same(4, 2, 24, RenderTextureFormat::ARGB32);
    ScreenCapture::CaptureScreenshotIntoRenderTexture(same);
    const auto texels = same.RGBA8();
    EXPECT_TRUE(std::equal(texels.begin(), texels.end(), framebuffer.begin()));

    Screen::SetResolution(2, 2, true);
    EXPECT_EQ(ScreenFramebuffer::Pixels().size(), 2u * 2 * 4);
    // Byte 5 held the value 5 at the old size, so a zero here means the old contents were not
    // carried over. It is a colour byte, the green of the second texel.
    EXPECT_EQ(ScreenFramebuffer::Pixels()[5], 0) << "a new size starts black";
}

TEST_F(GraphicsTest, RenderTextureTexelsComeWithCreateAndGoWithRelease) {
    RenderTexture texture(3, 2, 24, RenderTextureFormat::ARGB32);
    EXPECT_FALSE(texture.IsCreated());
    EXPECT_EQ(texture.DepthBits(), 24);
    // Asking for the pixels is enough to create the texture; no explicit create call is needed.
    auto texels = texture.Pixels();
    EXPECT_TRUE(texture.IsCreated());
    ASSERT_EQ(texels.size(), 3u * 2 * 4);
    texels[0] = 9;
    EXPECT_EQ(texture.RGBA8()[0], 9);
    texture.Release();
    EXPECT_FALSE(texture.IsCreated());
    // After the release the texels still read, as zeros: the 9 written above is gone.
    EXPECT_EQ(texture.RGBA8()[0], 0);

    auto active = std::make_shared<RenderTexture>(1, 1, 0, RenderTextureFormat::ARGB32);
    RenderTexture::SetActive(active);
    EXPECT_EQ(RenderTexture::Active(), active);
    active.reset();
    EXPECT_EQ(RenderTexture::Active(), nullptr) << "held weakly";
}

}  // namespace
}  // namespace Engine::UI
