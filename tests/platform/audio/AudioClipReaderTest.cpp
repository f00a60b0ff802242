/*
 * Encodes short sine tones with ffmpeg, reads the bytes back through AudioClip::FromBytes and
 * holds the clip's rate, channels and length against what ffprobe says of the same file. The clip
 * then plays in a looping AudioSource, which ties the length read to the playback position.
 * Without CORVEL_HAS_FFMPEG none of this is built, and one test expects the read to throw instead.
 */
#include "platform/audio/AudioClip.h"

#include "framework/base/Exceptions.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioTypes.h"
#include "platform/engine/EngineFixture.h"
#include "platform/engine/object/SceneObject.h"
#include "support/Command.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace Engine {
namespace {

#if CORVEL_HAS_FFMPEG

using Framework::Testing::RunCommand;

// A file that cannot be opened gives an empty vector, not an error here.
std::vector<std::uint8_t> ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What ffprobe reports for the first audio stream.
struct Probe {
    int sampleRate = 0;
    int channels = 0;
    double duration = 0;
};

// With noprint_wrappers=1 ffprobe prints bare lines such as "sample_rate=22050", which are split
// at the first '='. The exit status is not looked at: values that were not printed stay 0 and then
// fail the comparison with the clip.
Probe ProbeFile(const std::filesystem::path& file) {
    const auto result = RunCommand("ffprobe -v error -select_streams a:0 -show_entries "
                                   "stream=sample_rate,channels,duration -of default=noprint_wrappers=1 '" +
                                   file.string() + "'");
    Probe probe;
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);) {
        const auto equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = line.substr(0, equals), value = line.substr(equals + 1);
        if (key == "sample_rate") probe.sampleRate = std::stoi(value);
        if (key == "channels") probe.channels = std::stoi(value);
        // ffprobe writes N/A for a duration it does not know, and std::stod would throw on that.
        if (key == "duration" && value != "N/A") probe.duration = std::stod(value);
    }
    return probe;
}

class AudioClipReaderTest : public EngineTest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        RegisterAudioTypes();
        // The build flag says nothing about the command line tools, so both are tried at run time.
        // A skip in SetUp keeps the test body from running.
        if (RunCommand("ffmpeg -version >/dev/null 2>&1 && ffprobe -version >/dev/null 2>&1").status != 0) {
            GTEST_SKIP() << "ffmpeg and ffprobe are needed to make and check clips";
        }
    }
    ::Testing::TempFolder folder;
};

TEST_F(AudioClipReaderTest, ClipsDescribeWhatFfprobeReports) {
    struct Case {
        const char* file;
        const char* encode;
    };
    const Case cases[] = {
        {"tone.wav", "-ar 22050 -ac 2"},
        {"tone.ogg", "-ar 44100 -ac 1 -c:a libvorbis"},
    };
    for (const Case& c : cases) {
        const auto file = folder / c.file;
        const std::string make = "ffmpeg -v error -y -f lavfi -i sine=frequency=440:duration=1.25 " +
                                 std::string(c.encode) + " '" + file.string() + "'";
        // Everything below needs the file, so a failed encode ends the test and prints the
        // command.
        ASSERT_EQ(RunCommand(make).status, 0) << make;
        const Probe probe = ProbeFile(file);
        const auto clip = AudioClip::FromBytes(c.file, ReadFile(file));
        EXPECT_EQ(clip->Name(), c.file);
        EXPECT_EQ(clip->Frequency(), probe.sampleRate) << c.file;
        EXPECT_EQ(clip->Channels(), probe.channels) << c.file;
        EXPECT_NEAR(clip->Length(), probe.duration, 0.01) << c.file;

        // A looping source wraps at that length.
        auto& object = SceneObject::Create(c.file);
        AudioSource& source = object.AddComponent<AudioSource>();
        // Playback has to begin at Play() for the 14 frames to count from position 0.
        source.SetPlayOnAwake(false);
        source.SetClip(clip);
        source.SetLoop(true);
        source.Play();
        Frames(14);  // 1.4 s
        // For a length of 1.25 s the position is 1.4 - 1.25 = 0.15 s. The clip's own length is
        // used, not the probed one, so the 0.01 s allowed above does not enter here.
        EXPECT_NEAR(source.Time(), 1.4f - clip->Length(), 1e-3f) << c.file;
    }
}

TEST_F(AudioClipReaderTest, BytesThatAreNoClipAreRefused) {
    // RIFF at offset 0 and WAVE at offset 8 look like a wave header, so the refusal has to come
    // from what follows them.
    const std::string text = "RIFF....WAVEnot really";
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    EXPECT_THROW(AudioClip::FromBytes("bad", bytes), Framework::FormatException);
    EXPECT_THROW(AudioClip::FromBytes("empty", {}), Framework::FormatException);
}

#else

// The exception type differs from the FormatException for bad data, so a caller can tell a build
// that cannot read clips from a broken clip.
TEST(AudioClipReaderTest, WithoutFfmpegClipsAreNotReadFromFiles) {
    const std::vector<std::uint8_t> bytes(16, 0);
    EXPECT_THROW(AudioClip::FromBytes("clip.wav", bytes), Framework::InvalidOperationException);
}

#endif

}  // namespace
}  // namespace Engine
