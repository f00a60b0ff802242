/*
 * Plays small clips through the decoder and compares what reaches the textures with what the
 * ffmpeg command gives for the same bytes. A clip is generated once, handed over as bytes, decoded
 * on a separate thread and shown by engine frames on a manual clock. Tests therefore wait in real
 * time until a frame is ready, then advance engine time by just over one interval to show it. The
 * valid area of the textures is packed and compared by MD5, or by signal-to-noise ratio where the
 * conversions differ. The last tests drive the fallback player over the same decoder fixture.
 */
#include "media/video/SandpiperVideoDecoder.h"

#include "media/MediaTypes.h"
#include "media/video/VideoFallbackPlayer.h"
#include "platform/engine/EngineFixture.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/services/app/Application.h"
#include "platform/ui/graphics/Graphic.h"
#include "platform/ui/layout/RectTransform.h"
#include "support/Command.h"
#include "support/TempFolder.h"
#include "support/WaitUntil.h"

extern "C" {
#include <libavutil/md5.h>
}

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace EngineFramework {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A clip made by ffmpeg from its test sources; made once per process.
const Bytes& Clip(const std::string& name, const std::string& arguments) {
    // The key is the name alone, so one name must go with one set of arguments. Map nodes do not
    // move, so references handed out earlier stay valid as clips are added.
    static std::map<std::string, Bytes> clips;
    static ::Testing::TempFolder folder;
    auto found = clips.find(name);
    if (found != clips.end()) return found->second;
    const std::string path = (folder.Path() / name).string();
    const auto made = Framework::Testing::RunCommand("ffmpeg -nostdin -loglevel error -y " + arguments + " " + path + " 2>&1");
    // ASSERT returns from a void function and cannot be used in one with a result, so a failure is
    // recorded here and the caller runs on.
    EXPECT_EQ(made.status, 0) << made.output;
    std::ifstream in(path, std::ios::binary);
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return clips.emplace(name, std::move(bytes)).first->second;
}


// The MD5 of each frame as ffmpeg gives it in YUV 4:2:0.
std::vector<std::string> FrameMd5s(const Bytes& clip) {
    ::Testing::TempFolder folder;
    const auto file = folder.Write("clip", std::string(clip.begin(), clip.end()));
    const auto result = Framework::Testing::RunCommand("ffmpeg -nostdin -loglevel error -i " + file.string() +
                                                       " -f framemd5 -pix_fmt yuv420p -");
    std::vector<std::string> md5s;
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);) {
        // Header lines start with '#'. A frame's line is a list of comma-separated fields with the
        // hash last, so the text after the last space is the MD5.
        if (line.empty() || line[0] == '#') continue;
        md5s.push_back(line.substr(line.rfind(' ') + 1));
    }
    return md5s;
}

// The first frame as ffmpeg converts it to limited-range YUV 4:2:0, planes packed.
Bytes FirstFrameYuv420(const Bytes& clip) {
    ::Testing::TempFolder folder;
    const auto file = folder.Write("clip", std::string(clip.begin(), clip.end()));
    const auto raw = folder.Path() / "first.yuv";
    const auto result = Framework::Testing::RunCommand("ffmpeg -nostdin -loglevel error -i " + file.string() +
                                                       " -frames:v 1 -f rawvideo -pix_fmt yuv420p " + raw.string());
    EXPECT_EQ(result.status, 0) << result.output;
    std::ifstream in(raw, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The valid rows and columns of the three planes, packed, as ffmpeg writes them.
Bytes ShownPlanes(const SandpiperVideoDecoder& decoder, int width, int height) {
    Bytes packed;
    // Chroma has half the size, rounded up: a 33x17 frame has planes of 33x17, 17x9 and 17x9, 867
    // bytes in all. Rounding down would lose the last column and row and change the MD5.
    const int widths[] = {width, (width + 1) / 2, (width + 1) / 2};
    const int heights[] = {height, (height + 1) / 2, (height + 1) / 2};
    for (int plane = 0; plane < 3; ++plane) {
        const auto& texture = *decoder.Texture(plane);
        const auto data = texture.GetRawTextureData();
        for (int row = 0; row < heights[plane]; ++row) {
            // A texture row may be wider than the picture, so rows start at multiples of the
            // texture width while just the valid columns are copied.
            const auto* start = data.data() + static_cast<std::size_t>(row) * texture.Width();
            packed.insert(packed.end(), start, start + widths[plane]);
        }
    }
    return packed;
}

// Peak signal-to-noise ratio of 8-bit samples, in dB.
double Psnr(const Bytes& a, const Bytes& b) {
    // Zero is below the minimums used here, so a wrong size or an empty picture cannot pass.
    // Identical data would divide by zero and gets a fixed 99. With each sample off by 1 the
    // result is about 48.1 dB; 40 dB is a root mean square error of about 2.6 levels, 34 dB of
    // about 5.1.
    if (a.size() != b.size() || a.empty()) return 0;
    double squares = 0;
    for (std::size_t i = 0; i < a.size(); ++i) squares += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
    if (squares == 0) return 99;
    return 10 * std::log10(255.0 * 255.0 * double(a.size()) / squares);
}

// Gives the hash in the lower-case hex form that ffmpeg prints, so the strings compare directly.
// Width and height are those of the picture, not of the texture: padding bytes in the sum would
// change the hash.
std::string ShownMd5(const SandpiperVideoDecoder& decoder, int width, int height) {
    const Bytes packed = ShownPlanes(decoder, width, height);
    std::uint8_t digest[16];
    av_md5_sum(digest, packed.data(), packed.size());
    char hex[33];
    for (int i = 0; i < 16; ++i) std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    return hex;
}

const std::string kTestSource = "-f lavfi -i testsrc=size=";

// FFmpeg's own decode threads are not instrumented; the thread sanitizer
// judges only SandpiperVideoDecoderThreads, built without them.
class SandpiperVideoDecoderTest : public EngineTest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Framework::RegisterMediaTypes();
        auto& object = Engine::SceneObject::Create("video");
        object.AddComponent<Engine::UI::RectTransform>();
        image = &object.AddComponent<Engine::UI::RawImage>();
        decoder = &object.AddComponent<SandpiperVideoDecoder>();
        // Components start on the first frame.
        Frame(0);
    }
    void TearDown() override {
        // Decoding ends while the decoder and its object still exist, before the engine goes down.
        // The play-mode flag is static, so a test that cleared it would otherwise affect the next
        // one.
        decoder->Stop();
        Engine::Application::SetIsPlaying(true);
        EngineFixture::TearDown();
    }

    // One engine frame of `seconds`.
    void Frame(double seconds) {
        clock.Advance(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds)));
        Engine::RunFrame();
    }
    // Waits (bounded) for the decode thread's hand-over.
    void WaitReady() {
        // Real time passes here but engine time does not, so a slow machine does not disturb the
        // pacing. A timeout records a failure and lets the test go on.
        EXPECT_TRUE(::Testing::WaitUntil([&] { return decoder->HasFrameReady(); }, [] {},
                                         std::chrono::seconds(10)));
    }
    // Shows exactly the next frame: a frame a little longer than the
    // interval, as the frame time is single precision.
    void ShowNext() {
        WaitReady();
        Frame(decoder->FrameInterval() + 1e-6);
    }

    Engine::UI::RawImage* image = nullptr;
    SandpiperVideoDecoder* decoder = nullptr;
};

TEST_F(SandpiperVideoDecoderTest, ShownFramesMatchFfmpegAndLoop) {
    struct Case {
        const char* name;
        const char* arguments;
        int width;
        int height;
    };
    // B-frames make the decode order differ from the shown order, and 33x17 gives odd plane sizes
    // with rounded-up chroma.
    const Case cases[] = {
        {"x264.mp4", "-f lavfi -i testsrc=size=64x48:rate=25 -frames:v 12 -c:v libx264 -bf 2 -pix_fmt yuv420p", 64, 48},
        {"mpeg4.avi", "-f lavfi -i testsrc=size=64x48:rate=25 -frames:v 8 -c:v mpeg4", 64, 48},
        {"ffv1.mkv", "-f lavfi -i testsrc=size=33x17:rate=25 -frames:v 6 -c:v ffv1 -pix_fmt yuv420p", 33, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes& clip = Clip(c.name, c.arguments);
        const auto expected = FrameMd5s(clip);
        ASSERT_FALSE(expected.empty());
        ASSERT_EQ(decoder->PlayWithData(clip), 0);
        for (std::size_t i = 0; i < expected.size(); ++i) {
            ShowNext();
            ASSERT_NE(decoder->Texture(0), nullptr);
            EXPECT_EQ(decoder->PlayFrameIndex(), static_cast<std::int64_t>(i + 1));
            EXPECT_EQ(ShownMd5(*decoder, c.width, c.height), expected[i]) << "frame " << i;
        }
        ShowNext();
        EXPECT_EQ(decoder->PlayFrameIndex(), 1) << "the first frame follows the last";
        EXPECT_EQ(ShownMd5(*decoder, c.width, c.height), expected[0]);
        EXPECT_EQ(image->Color().a, 1);
        decoder->Stop();
        EXPECT_FALSE(decoder->IsPlaying());
    }
}

TEST_F(SandpiperVideoDecoderTest, RateAndCountFollowTheStream) {
    const Bytes& clip = Clip("ntsc.mp4", kTestSource + "32x32:rate=30000/1001 -frames:v 10 -c:v libx264 -pix_fmt yuv420p");
    ASSERT_EQ(decoder->PlayWithData(clip), 0);
    // 1001 / 30000 is about 0.0333667 s. A rate rounded to 30 would give 0.0333333 and fail this
    // comparison.
    EXPECT_DOUBLE_EQ(decoder->FrameInterval(), 1001.0 / 30000.0);
    EXPECT_EQ(decoder->FrameCount(), 10);
}

TEST_F(SandpiperVideoDecoderTest, DisplayIsPacedByFrameRateAndSpeed) {
    const Bytes& clip = Clip("pace.mp4", kTestSource + "32x32:rate=25 -frames:v 25 -c:v libx264 -pix_fmt yuv420p");
    struct Case {
        float speed;
        int expectedFrames;
    };
    // 120 steps of 1/60 s: 2.4 steps per frame at speed 1, 1.2 at speed 2.
    for (const Case c : {Case{1, 50}, Case{2, 100}}) {
        SCOPED_TRACE(c.speed);
        ASSERT_EQ(decoder->PlayWithData(clip), 0);
        decoder->SetPlaySpeed(c.speed);
        int shown = 0;
        // A texture left from the round before may already have a count, so uploads are counted
        // from this base.
        const int first = decoder->Texture(0) ? decoder->Texture(0)->ApplyCount() : 0;
        int applied = first;
        for (int step = 0; step < 120; ++step) {
            // Waiting at each step keeps the decoding speed out of the result, as a late frame
            // would lower the count.
            WaitReady();
            Frame(1.0 / 60.0);
            const int now = decoder->Texture(0) ? decoder->Texture(0)->ApplyCount() : 0;
            if (now != applied) ++shown;
            applied = now;
        }
        // 120 steps are 2 s: 50 frames at 25 per second and twice that at double speed, so the
        // 25-frame clip also loops. One frame either way is left for rounding at the ends.
        EXPECT_NEAR(applied - first, c.expectedFrames, 1);
        EXPECT_EQ(shown, applied - first) << "one frame per step at most at these rates";
        decoder->Stop();
    }
}

TEST_F(SandpiperVideoDecoderTest, PauseFreezesTheFrameAndTheClock) {
    const Bytes& clip = Clip("pace.mp4", kTestSource + "32x32:rate=25 -frames:v 25 -c:v libx264 -pix_fmt yuv420p");
    ASSERT_EQ(decoder->PlayWithData(clip), 0);
    ShowNext();
    ShowNext();
    decoder->Pause();
    const auto before = decoder->Texture(0)->ApplyCount();
    // Ten intervals go by while paused. If they were added up, the first frame after Resume would
    // skip ahead instead of showing frame 3.
    for (int i = 0; i < 10; ++i) Frame(decoder->FrameInterval() + 1e-6);
    EXPECT_EQ(decoder->Texture(0)->ApplyCount(), before);
    EXPECT_EQ(decoder->PlayFrameIndex(), 2);
    decoder->Resume();
    ShowNext();
    EXPECT_EQ(decoder->PlayFrameIndex(), 3) << "no time was saved up while paused";
    EXPECT_EQ(decoder->PlayWithData(clip), 0) << "already playing";
    EXPECT_EQ(decoder->PlayFrameIndex(), 3);
}

TEST_F(SandpiperVideoDecoderTest, StrideIsHiddenAndAlphaHalvesTheImage) {
    const Bytes& narrow = Clip("w540.mp4", kTestSource + "540x32:rate=25 -frames:v 3 -c:v libx264 -pix_fmt yuv420p");
    ASSERT_EQ(decoder->PlayWithData(narrow), 0);
    ShowNext();
    // The texture can be wider than the picture, and the UV rectangle cuts off the surplus. With a
    // texture width of 576, for instance, its width would be 540 / 576 = 0.9375.
    const auto stride = static_cast<float>(decoder->Texture(0)->Width());
    EXPECT_GE(stride, 540);
    EXPECT_FLOAT_EQ(image->UVRect().width, 540 / stride);
    EXPECT_EQ(image->GetRectTransform()->SizeDelta(), (Engine::Vector2{540, 32}));
    EXPECT_EQ(decoder->Texture(1)->Height(), 16u);
    ASSERT_NE(image->Material(), nullptr);
    EXPECT_EQ(image->Material()->ShaderName(), "SandpiperVideo/YUV420P");
    EXPECT_EQ(image->Material()->GetTexture("_UTex"), decoder->Texture(1));
    decoder->Stop();

    const Bytes& wide = Clip("w1024.mp4", kTestSource + "1024x32:rate=25 -frames:v 3 -c:v libx264 -pix_fmt yuv420p");
    // Half of the picture holds the alpha, so the image gets half the size: 1024 / 2 = 512 wide
    // with the alpha at the right, and later 32 / 2 = 16 high with it at the bottom.
    decoder->alphaType = PlayAlphaType::RightSide;
    ASSERT_EQ(decoder->PlayWithData(wide), 0);
    ShowNext();
    const auto wideStride = static_cast<float>(decoder->Texture(0)->Width());
    EXPECT_EQ(image->GetRectTransform()->SizeDelta(), (Engine::Vector2{512, 32}));
    EXPECT_EQ(image->Material()->ShaderName(), "SandpiperVideo/YUV420P_Alpha_Right");
    EXPECT_FLOAT_EQ(*image->Material()->GetFloat("_ValidWidthRatio"), 1024 / wideStride);
    EXPECT_FLOAT_EQ(*image->Material()->GetFloat("_TransitionReverse"), 1);

    decoder->SetAlphaType(PlayAlphaType::BottomSide);
    // The layout follows the frame shown after the change, which a loaded machine may not have shown yet.
    ShowNext();
    EXPECT_EQ(image->GetRectTransform()->SizeDelta(), (Engine::Vector2{1024, 16}));
    EXPECT_EQ(image->Material()->ShaderName(), "SandpiperVideo/YUV420P_Alpha_Bottom");
}

// Full-range frames and frames that are not 4:2:0 reach the textures as the
// shaders read them: limited-range 4:2:0, as ffmpeg converts them.
TEST_F(SandpiperVideoDecoderTest, FullRangeAndOtherLayoutsAreShownInLimitedRange) {
    // The 4:4:4 chroma is filtered down by another filter than ffmpeg's, so
    // it stays a few dB further off; a range left full is below 30 dB.
    const struct {
        const char* name;
        std::string arguments;
        double minimumDb;
    } cases[] = {
        {"mjpeg.avi", kTestSource + "64x48:rate=25 -frames:v 2 -c:v mjpeg -pix_fmt yuvj420p", 40},
        {"x264-444.mp4", kTestSource + "64x48:rate=25 -frames:v 2 -c:v libx264 -pix_fmt yuv444p", 34},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes& clip = Clip(c.name, c.arguments);
        const Bytes expected = FirstFrameYuv420(clip);
        ASSERT_EQ(expected.size(), 64u * 48 * 3 / 2);
        ASSERT_EQ(decoder->PlayWithData(clip), 0);
        ShowNext();
        ASSERT_NE(decoder->Texture(0), nullptr);
        EXPECT_GT(Psnr(ShownPlanes(*decoder, 64, 48), expected), c.minimumDb);
        decoder->Stop();
    }
}

// A first frame the decoder rejects is not shown: the next good one is.
TEST_F(SandpiperVideoDecoderTest, ARejectedFirstFrameIsSkipped) {
    // Taken as a copy, since Clip hands out a reference to the shared bytes and these are changed
    // below.
    Bytes clip = Clip("raw.avi", kTestSource + "64x48:rate=25 -frames:v 4 -c:v rawvideo -pix_fmt yuv420p");
    // The first frame's chunk cut to half its size, the rest made a JUNK
    // chunk, so every later offset holds: a packet too short to decode.
    const std::string text(clip.begin(), clip.end());
    const std::size_t chunk = text.find("00dc", text.find("movi"));
    ASSERT_NE(chunk, std::string::npos);
    // Chunk sizes are little-endian. Each byte is widened to unsigned before its shift, as a byte
    // of 128 or more shifted by 24 would overflow an int.
    const auto readSize = [&](std::size_t at) {
        return std::uint32_t(clip[at]) | std::uint32_t(clip[at + 1]) << 8 | std::uint32_t(clip[at + 2]) << 16 |
               std::uint32_t(clip[at + 3]) << 24;
    };
    const auto writeSize = [&](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) clip[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    const std::uint32_t size = readSize(chunk + 4);
    ASSERT_EQ(size, 64u * 48 * 3 / 2);
    // The data shrinks from 4608 to 2304 bytes. The JUNK header follows directly at chunk + 8 +
    // 2304 and takes 8 bytes itself, so its size field is 2304 - 8 = 2296 and the total stays 8 +
    // 4608.
    writeSize(chunk + 4, size / 2);
    const std::size_t junk = chunk + 8 + size / 2;
    std::copy_n("JUNK", 4, clip.begin() + static_cast<std::ptrdiff_t>(junk));
    writeSize(junk + 4, size / 2 - 8);
    const auto expected = FrameMd5s(clip);
    ASSERT_EQ(expected.size(), 3u) << "ffmpeg drops the short frame too";

    ASSERT_EQ(decoder->PlayWithData(clip), 0);
    ShowNext();
    ASSERT_NE(decoder->Texture(0), nullptr);
    // The index counts the rejected frame, so the first one shown is number 2. It is still
    // expected[0], because ffmpeg's list leaves the rejected frame out.
    EXPECT_EQ(decoder->PlayFrameIndex(), 2);
    EXPECT_EQ(ShownMd5(*decoder, 64, 48), expected[0]);
}

TEST_F(SandpiperVideoDecoderTest, InputsThatCannotPlayLeaveItIdleAndTransparent) {
    const Bytes& audio = Clip("sine.m4a", "-f lavfi -i sine=duration=0.2 -c:a aac");
    // The positive 1 stands for a file that opens but has no video stream; FFmpeg's own errors,
    // such as the one for the noise below, are negative.
    EXPECT_EQ(decoder->PlayWithData(audio), 1);
    EXPECT_THAT(console.back().condition, ::testing::StrEq("videoCodec is null"));

    Bytes noise(4096);
    std::mt19937 random(7);
    for (auto& byte : noise) byte = static_cast<std::uint8_t>(random());
    const int code = decoder->PlayWithData(noise);
    EXPECT_LT(code, 0);
    EXPECT_EQ(console.back().condition, "avformat_open_input failed: " + std::to_string(code));
    EXPECT_FALSE(decoder->IsPlaying());
    EXPECT_EQ(image->Color().a, 0);
    EXPECT_EQ(decoder->Texture(0), nullptr);
}

TEST_F(SandpiperVideoDecoderTest, ADemuxerThatFailsForEverAtTheEndStillEndsTheStream) {
    // Read as a stream whose demuxer gives one packet, then "invalid data"
    // at every later read and never EOF.
    const Bytes damaged{0, 0, 0, 0, 0, 0, 1, 0x5f, 0, 0, 1, 's', 't', 'a', 'r', 't'};
    const int code = decoder->PlayWithData(damaged);
    // Both outcomes are accepted: a refusal, or a start that yields no frame.
    ASSERT_LE(code, 1);
    if (code == 0) {
        // No wait for a ready frame here, as it would run into its timeout. What counts is that
        // Stop returns although the reads keep failing.
        for (int i = 0; i < 4; ++i) Frame(decoder->FrameInterval());
        decoder->Stop();
    }
    EXPECT_FALSE(decoder->IsPlaying());
    EXPECT_EQ(decoder->Texture(0), nullptr) << "no frame was ever decoded";
}

TEST_F(SandpiperVideoDecoderTest, ATruncatedFileKeepsLoopingUntilStopped) {
    // The faststart flag puts the index at the front of the file. At the end, where it normally
    // goes, it would be lost with the last fifth of the bytes.
    const Bytes& clip = Clip("long.mp4", kTestSource + "64x48:rate=25 -frames:v 50 -c:v libx264 -pix_fmt yuv420p -movflags +faststart");
    // About the first half of the frames stays readable.
    const Bytes truncated(clip.begin(), clip.begin() + static_cast<std::ptrdiff_t>(clip.size() * 4 / 5));
    ASSERT_EQ(decoder->PlayWithData(truncated), 0) << "the index is at the front";
    std::vector<std::int64_t> shown;
    // The wait may run out near the cut, where no frame is ready, so its result is ignored. At 50
    // ms each, the waits add up to about 5 s at most.
    for (int i = 0; i < 100; ++i) {
        ::Testing::WaitUntil([&] { return decoder->HasFrameReady(); }, [] {}, std::chrono::milliseconds(50));
        Frame(decoder->FrameInterval() + 1e-6);
        // Repeats are dropped, so the list holds changes of the index: in 1, 2, 3, 1 the step down
        // from 3 to 1 shows that the clip started over.
        if (shown.empty() || shown.back() != decoder->PlayFrameIndex()) shown.push_back(decoder->PlayFrameIndex());
    }
    // Frames went on past the first, and after the last readable one the
    // first came again.
    ASSERT_FALSE(shown.empty());
    EXPECT_GT(*std::max_element(shown.begin(), shown.end()), 2);
    EXPECT_TRUE(std::adjacent_find(shown.begin(), shown.end(), [](auto a, auto b) { return b < a; }) != shown.end());
    EXPECT_TRUE(decoder->IsPlaying());
    decoder->Stop();
    EXPECT_FALSE(decoder->IsPlaying());
}

TEST_F(SandpiperVideoDecoderTest, StopAndPlayAgainManyTimes) {
    const Bytes& clip = Clip("mpeg4.avi", "-f lavfi -i testsrc=size=64x48:rate=25 -frames:v 8 -c:v mpeg4");
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(decoder->PlayWithData(clip), 0);
        // Odd rounds run an engine frame first, even rounds stop right after the start. Nothing
        // waits for a decoded frame, so Stop can meet the decode thread at different stages.
        if (i % 2 == 1) Frame(decoder->FrameInterval());
        decoder->Stop();
    }
    EXPECT_FALSE(decoder->IsPlaying());
}

TEST_F(SandpiperVideoDecoderTest, PlayRaisesItsEventOnlyInPlayMode) {
    int started = 0;
    struct Counter {
        int* count;
        void On(SandpiperVideoDecoder*) { ++*count; }
    } counter{&started};
    decoder->AddOnPlayStart(Framework::MakeDelegate<&Counter::On>(&counter));
    decoder->Play();
    EXPECT_EQ(started, 1) << "raised without bytes too";
    Engine::Application::SetIsPlaying(false);
    decoder->Play();
    EXPECT_EQ(started, 1);
}

// The decode thread's hand-over to the main thread, small enough for the
// thread sanitizer (which builds the decoder without FFmpeg's own threads).
class SandpiperVideoDecoderThreads : public SandpiperVideoDecoderTest {};

TEST_F(SandpiperVideoDecoderThreads, FramesHandedOverWhileSeekingPausingAndStopping) {
    const Bytes& clip = Clip("mpeg4.avi", "-f lavfi -i testsrc=size=64x48:rate=25 -frames:v 8 -c:v mpeg4");
    const auto expected = FrameMd5s(clip);
    ASSERT_EQ(expected.size(), 8u);
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(decoder->PlayWithData(clip), 0);
        for (std::size_t i = 0; i < 3; ++i) {
            ShowNext();
            EXPECT_EQ(ShownMd5(*decoder, 64, 48), expected[i]) << "frame " << i;
        }
        decoder->Pause();
        // One second is 25 intervals at this rate, all spent paused.
        Frame(1);
        decoder->Resume();
        decoder->SeekToFrame(1);
        // Which frames follow the seek is not checked, just that four more are handed over in
        // time.
        for (int i = 0; i < 4; ++i) ShowNext();
        decoder->Stop();
        EXPECT_FALSE(decoder->IsPlaying());
    }
}

// The fallback player over a decoder on its own object and a placeholder.
class VideoFallbackPlayerTest : public SandpiperVideoDecoderTest {
protected:
    using Player = Framework::Engine::VideoFallback::VideoFallbackPlayer;
    void SetUp() override {
        SandpiperVideoDecoderTest::SetUp();
        // The gate is static and outlives a single test, so it is cleared both before and after
        // each one.
        Player::IsFeatureSupportedImpl = nullptr;
        placeHolder = &Engine::SceneObject::Create("placeholder");
        playerObject = &Engine::SceneObject::Create("player");
        // Inactive until a test turns it on, so the player is enabled only once its fields are
        // set. Enabling it is what starts playback when AutoPlay is on.
        playerObject->SetActive(false);
        player = &playerObject->AddComponent<Player>();
        player->PlaceHolder = placeHolder;
        player->VideoPlayer = decoder;
    }
    void TearDown() override {
        Player::IsFeatureSupportedImpl = nullptr;
        SandpiperVideoDecoderTest::TearDown();
    }
    Engine::SceneObject* placeHolder = nullptr;
    Engine::SceneObject* playerObject = nullptr;
    Player* player = nullptr;
};

TEST_F(VideoFallbackPlayerTest, WithoutTheGateThePlaceholderShows) {
    placeHolder->SetActive(false);
    // With no gate set, the feature counts as unsupported, just as with a gate that returns false.
    // The video's object is switched off, and calling Play directly does not switch it on again.
    playerObject->SetActive(true);
    EXPECT_TRUE(placeHolder->ActiveSelf());
    EXPECT_FALSE(decoder->GetSceneObject().ActiveSelf());

    Player::IsFeatureSupportedImpl = [] { return false; };
    player->Play();
    EXPECT_FALSE(decoder->IsPlaying());
    EXPECT_FALSE(decoder->GetSceneObject().ActiveSelf());
}

TEST_F(VideoFallbackPlayerTest, ThePlaceholderGoesOnlyWhenTheVideoPlays) {
    Player::IsFeatureSupportedImpl = [] { return true; };
    decoder->GetSceneObject().SetActive(false);
    // The decoder's object was switched off first to show that the player turns it on. The decoder
    // raises its start event even without bytes, so the event alone must not hide the placeholder.
    playerObject->SetActive(true);
    EXPECT_TRUE(decoder->GetSceneObject().ActiveSelf());
    EXPECT_TRUE(placeHolder->ActiveSelf()) << "no bytes: the start failed";

    decoder->bytesFile = std::make_shared<Engine::TextAsset>(
        "clip", Clip("mpeg4.avi", "-f lavfi -i testsrc=size=64x48:rate=25 -frames:v 8 -c:v mpeg4"));
    // A listener of ours after the player's first registration: a player
    // that registered again without removing would keep a copy before it.
    player->Play();
    struct Witness {
        Engine::SceneObject* placeHolder;
        std::vector<bool> seen;  // the placeholder's state when the event reached us
        void On(SandpiperVideoDecoder*) { seen.push_back(placeHolder->ActiveSelf()); }
    } witness{placeHolder, {}};
    decoder->AddOnPlayStart(Framework::MakeDelegate<&Witness::On>(&witness));
    // Each Play takes the player's listener off and adds it again, which moves it behind ours.
    for (int i = 0; i < 2; ++i) player->Play();
    EXPECT_TRUE(decoder->IsPlaying());
    EXPECT_FALSE(placeHolder->ActiveSelf());

    placeHolder->SetActive(true);
    witness.seen.clear();
    // The event is raised again although the video is already playing. Had a listener of the
    // player run before ours, the placeholder would be off by then and the witness would have
    // recorded false.
    decoder->Play();
    EXPECT_EQ(witness.seen, std::vector<bool>{true}) << "the player's listener runs once, after ours";
    EXPECT_FALSE(placeHolder->ActiveSelf());
    decoder->RemoveOnPlayStart(Framework::MakeDelegate<&Witness::On>(&witness));
}

TEST_F(VideoFallbackPlayerTest, WithoutAutoPlayEnablingChangesNothing) {
    Player::IsFeatureSupportedImpl = [] { return true; };
    player->AutoPlay = false;
    playerObject->SetActive(true);
    EXPECT_FALSE(decoder->IsPlaying());
    EXPECT_TRUE(placeHolder->ActiveSelf());
}

}  // namespace
}  // namespace EngineFramework
