// The reader of files inside the application package over packages made by
// `zip`, checked against `unzip -p`.
#include "engine/io/ApkFixture.h"

#include "support/Throws.h"

#include <thread>

namespace {

using Framework::AndroidNativeAssetIO;
using Framework::IO::SeekOrigin;
using Framework::Testing::MessageOf;

// Reducing modulo 256 would make the bytes repeat every 256 positions if they rested on the index
// alone; the shifted term moves each block of 128 on by one. With seed 1, byte 0 is 7 and byte 256
// is 9, so a read from an offset wrong by 256 doesn't match.
std::string Pattern(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + seed * 7 + (i >> 7)) % 256);
    return bytes;
}

// Reads until Read answers 0, which is how the stream reports its end. The last piece may be
// short, so just the n bytes read are appended and what an earlier read left in the buffer is
// ignored. With pieces of 4093, the 70000 bytes of stored.bin end in a piece of 419 when the reads
// before it were full.
std::string ReadAll(AndroidNativeAssetIO& stream, std::int32_t piece) {
    std::string out;
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(piece));
    for (std::int32_t n; (n = stream.Read(buffer, 0, piece)) > 0;) out.append(buffer.begin(), buffer.begin() + n);
    return out;
}

// Makes a single Read and cuts the result to what came back, so near the end it is shorter than
// count and at the end it is empty. What Read throws goes through to the caller, which the test of
// a closed stream uses.
std::string ReadSome(AndroidNativeAssetIO& stream, std::int32_t count) {
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(count));
    const std::int32_t n = stream.Read(buffer, 0, count);
    return {buffer.begin(), buffer.begin() + n};
}

// Packs one large stored entry, one large deflated entry, an empty one and one outside the assets
// folder, so that each way of serving or refusing an entry has a file to show it.
class AndroidNativeAssetIOTest : public Testing::ApkFixture {
protected:
    void SetUp() override {
        // The base goes first: it puts the fake bridge and the assets root in place, and the
        // binding done in MakePackage uses both.
        ApkFixture::SetUp();
        mFolder.Write("stage/assets/stored.bin", Pattern(70000, 1));
        std::string text;
        // Makes 94890 bytes, enough for the seeks below and far above the limit of 1000 set in the
        // inflate test.
        for (int i = 0; i < 3000; ++i) text += "line " + std::to_string(i) + " of the deflated entry\n";
        mFolder.Write("stage/assets/dir/deflated.txt", text);
        mFolder.Write("stage/assets/empty.bin", "");
        mFolder.Write("stage/elsewhere.bin", "outside the assets folder");
        MakePackage({"assets/stored.bin", "assets/empty.bin"}, {"assets/dir/deflated.txt", "elsewhere.bin"});
    }
};

TEST_F(AndroidNativeAssetIOTest, EveryReadAndSeekMatchesUnzip) {
    for (const char* name : {"stored.bin", "dir/deflated.txt", "empty.bin"}) {
        SCOPED_TRACE(name);
        const std::string expected = Unzipped(std::string("assets/") + name);
        AndroidNativeAssetIO stream(In(name));
        EXPECT_EQ(stream.AssetPath(), name);
        EXPECT_EQ(stream.Length(), static_cast<std::int64_t>(expected.size()));
        EXPECT_EQ(ReadAll(stream, 4093), expected);
        EXPECT_EQ(ReadSome(stream, 10), "");  // at the end: 0
        // The empty entry stops here; the offsets below, such as 1000 from the start or 500 back
        // from the end, need a longer file.
        if (expected.size() < 2000) continue;

        struct Case { std::int64_t offset; SeekOrigin origin; std::int64_t at; };
        const std::int64_t size = static_cast<std::int64_t>(expected.size());
        // The order matters, because the cases share one stream. The second seeks to size - 50 and
        // its read of 300 gets 50 bytes, leaving the position at size; from there -500 lands on
        // size - 500. The last shows that a seek past the end is accepted and that a read there
        // gives nothing.
        for (const Case c : {Case{1000, SeekOrigin::Begin, 1000}, Case{-50, SeekOrigin::End, size - 50},
                             Case{-500, SeekOrigin::Current, size - 500}, Case{0, SeekOrigin::Begin, 0},
                             Case{size + 10, SeekOrigin::Begin, size + 10}}) {
            const std::int64_t before = stream.Position();
            SCOPED_TRACE(std::to_string(c.offset) + " from " + std::to_string(before));
            EXPECT_EQ(stream.Seek(c.offset, c.origin), c.at);
            EXPECT_EQ(stream.Position(), c.at);
            // Clamped because substr throws when its start is past the string's size; a start
            // equal to the size gives the empty string expected there.
            const std::size_t at = static_cast<std::size_t>(std::min(c.at, size));
            EXPECT_EQ(ReadSome(stream, 300), expected.substr(at, 300));
        }
        stream.SetPosition(5);
        EXPECT_EQ(stream.Position(), 5);
        EXPECT_EQ(ReadSome(stream, 3), expected.substr(5, 3));
        // Before the start is refused and the position stays.
        EXPECT_NE(MessageOf<Framework::InvalidOperationException>([&] { stream.Seek(-1, SeekOrigin::Begin); }),
                  "no exception");
        // The seek to 5 and the read of 3 bytes left the position at 8.
        EXPECT_EQ(stream.Position(), 8);
    }
}

TEST_F(AndroidNativeAssetIOTest, ReadArgumentsAreCheckedBeforeAnyNativeCall) {
    AndroidNativeAssetIO stream(In("stored.bin"));
    std::vector<std::uint8_t> buffer(10);
    struct Case { std::int32_t offset, count; const char* message; };
    // The counter runs on across calls and tests, so what is compared is its growth from here.
    const std::uint64_t reads = Testing::NativeCalls("NativeIO_ReadFile");
    // The pair -1, -1 reports the offset, which fixes the order of the two checks.
    for (const Case c : {Case{-1, 1, "offset"}, Case{-1, -1, "offset"}, Case{0, -1, "count"}}) {
        EXPECT_EQ(MessageOf<Framework::ArgumentOutOfRangeException>([&] { stream.Read(buffer, c.offset, c.count); }),
                  c.message);
    }
    // Each range ends at 11 in a buffer of 10. The last has a count of 0, so an offset past the
    // end is refused even when no bytes are asked for.
    for (const Case c : {Case{8, 3, ""}, Case{0, 11, ""}, Case{11, 0, ""}}) {
        EXPECT_EQ(MessageOf<Framework::ArgumentException>([&] { stream.Read(buffer, c.offset, c.count); }),
                  "buffer length offset count invalid");
    }
    EXPECT_EQ(Testing::NativeCalls("NativeIO_ReadFile"), reads);

    // The range up to the buffer's end is allowed; a read of 0 still asks the plug-in.
    EXPECT_EQ(stream.Read(buffer, 7, 3), 3);
    EXPECT_EQ(stream.Read(buffer, 0, 0), 0);
    EXPECT_EQ(Testing::NativeCalls("NativeIO_ReadFile"), reads + 2);
    EXPECT_EQ(MessageOf<Framework::NotSupportedException>([&] { stream.Write(buffer, 0, 1); }), "Write");
    EXPECT_EQ(MessageOf<Framework::NotSupportedException>([&] { stream.SetLength(1); }), "SetLength");
    EXPECT_TRUE(stream.CanRead());
    EXPECT_TRUE(stream.CanSeek());
    EXPECT_FALSE(stream.CanWrite());
}

TEST_F(AndroidNativeAssetIOTest, CloseTwiceClosesOnce) {
    // Both numbers are taken before the stream exists, since the plug-in's counts may already be
    // above zero.
    const std::int64_t open = Testing::NativeOpenFiles();
    const std::uint64_t closes = Testing::NativeCalls("NativeIO_CloseFile");
    {
        AndroidNativeAssetIO stream(In("dir/deflated.txt"));
        EXPECT_EQ(Testing::NativeOpenFiles(), open + 1);
        stream.Close();
        stream.Close();
        EXPECT_EQ(Testing::NativeCalls("NativeIO_CloseFile"), closes + 1);
        EXPECT_NE(MessageOf<Framework::InvalidOperationException>([&] { ReadSome(stream, 1); }), "no exception");
    }
    // The destructor of a closed stream closes nothing more; one left open is closed.
    EXPECT_EQ(Testing::NativeCalls("NativeIO_CloseFile"), closes + 1);
    { AndroidNativeAssetIO left(In("stored.bin")); }
    EXPECT_EQ(Testing::NativeCalls("NativeIO_CloseFile"), closes + 2);
    EXPECT_EQ(Testing::NativeOpenFiles(), open);
}

TEST_F(AndroidNativeAssetIOTest, PathsAreShortenedOnlyOnASeparator) {
    // The text in asked is what is left once the root is cut off: AssetPath when the file opens,
    // the exception's message when it doesn't.
    struct Case { std::string path; std::string asked; bool found; };
    const std::string root = kRoot;
    // A path that merely begins with the same characters as the root, as with the X after it, is
    // kept whole. The .. of the last case isn't resolved: elsewhere.bin is in the package, yet the
    // open fails with the shortened path as its message.
    for (const Case& c : {Case{root + "/stored.bin", "stored.bin", true},
                          Case{"stored.bin", "stored.bin", true},  // not under the root: passed as it is
                          Case{root + "X/stored.bin", root + "X/stored.bin", false},
                          Case{root + "/missing.bin", "missing.bin", false},
                          Case{root + "/dir", "dir", false},
                          Case{root + "/../elsewhere.bin", "../elsewhere.bin", false}}) {
        SCOPED_TRACE(c.path);
        if (c.found) {
            AndroidNativeAssetIO stream(c.path);
            EXPECT_EQ(stream.AssetPath(), c.asked);
        } else {
            EXPECT_EQ(MessageOf<Framework::FileNotFoundException>([&] { AndroidNativeAssetIO stream(c.path); }), c.asked);
        }
    }
    // The length of 4 is needed to keep the embedded null; built from the pointer alone, the
    // string would end after /a.
    EXPECT_EQ(MessageOf<Framework::ArgumentException>([&] { AndroidNativeAssetIO stream(root + std::string("/a\0b", 4)); }),
              "Illegal characters in path.");
}

TEST_F(AndroidNativeAssetIOTest, ADeflatedEntryAboveTheLimitIsNotServed) {
    Testing::SetNativeInflateLimit(1000);
    EXPECT_EQ(MessageOf<Framework::FileNotFoundException>([&] { AndroidNativeAssetIO stream(In("dir/deflated.txt")); }),
              "dir/deflated.txt");
    // Stored entries are read in place, whatever their size.
    AndroidNativeAssetIO stored(In("stored.bin"));
    EXPECT_EQ(stored.Length(), 70000);
    // The limit is held by the plug-in and not by the fixture, so it is raised again, to 256 MiB,
    // for whatever runs next in this process.
    Testing::SetNativeInflateLimit(256ull << 20);
}

TEST_F(AndroidNativeAssetIOTest, AFailedBindingKeepsTheHostItHad) {
    const auto before = AndroidNativeAssetIO::Host();
    ASSERT_NE(before, nullptr);
    const std::string player(Java::kPlayerClassName);
    // Two failures in turn: with a null activity the reader throws its own exception, and with the
    // player class gone the Java one comes through.
    mBridge.SetField(player, std::string(Java::kCurrentActivityField), nullptr);
    EXPECT_NE(MessageOf<Framework::InvalidOperationException>([] { AndroidNativeAssetIO::MainThreadInit(); }),
              "no exception");
    mBridge.RemoveClass(player);
    EXPECT_THROW(AndroidNativeAssetIO::MainThreadInit(), Java::JavaException);
    // The same pointer as before, so a failed binding replaces nothing, and the open below still
    // works through it.
    EXPECT_EQ(AndroidNativeAssetIO::Host(), before);
    AndroidNativeAssetIO stream(In("stored.bin"));
    EXPECT_EQ(stream.Length(), 70000);
}

TEST_F(AndroidNativeAssetIOTest, TheBindingHandsTheVmAndTheAssetManagerToThePlugin) {
    // Drops the calls recorded while SetUp did its own binding, so that the one counted below
    // comes from this binding.
    mBridge.TakeCalls();
    const std::uint64_t binds = Testing::NativeCalls("NativeIO_GetAssetMgr");
    AndroidNativeAssetIO::MainThreadInit();
    EXPECT_EQ(Testing::NativeCalls("NativeIO_GetAssetMgr"), binds + 1);
    const auto calls = mBridge.TakeCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].className, kActivityType);
    EXPECT_EQ(calls[0].method, "getAssets");
    EXPECT_TRUE(calls[0].returnsObject);
}

// The same package under a second suite name, so the threaded tests can be picked by a filter.
class AndroidNativeAssetIOThreads : public AndroidNativeAssetIOTest {};

// Off the main thread every native call runs attached, and detached after,
// failures included; a thread attached already is left attached.
TEST_F(AndroidNativeAssetIOThreads, OffTheMainThreadEachNativeCallAttachesOnce) {
    // The stream is passed as a reference to its owner because the open step has to fill it for
    // the steps that follow.
    struct Step { const char* what; std::function<void(std::unique_ptr<AndroidNativeAssetIO>&)> run; };
    const std::vector<Step> steps = {
        {"open", [this](auto& s) { s = std::make_unique<AndroidNativeAssetIO>(In("stored.bin")); }},
        {"read", [](auto& s) { ReadSome(*s, 100); }},
        {"seek", [](auto& s) { s->Seek(10, SeekOrigin::Current); }},
        {"position", [](auto& s) { static_cast<void>(s->Position()); }},
        {"length", [](auto& s) { static_cast<void>(s->Length()); }},
        {"failed seek", [](auto& s) { EXPECT_ANY_THROW(s->Seek(-1, SeekOrigin::Begin)); }},
        {"close", [](auto& s) { s->Close(); }},
        {"failed open", [this](auto&) { EXPECT_ANY_THROW(AndroidNativeAssetIO(In("missing.bin"))); }},
    };
    std::unique_ptr<AndroidNativeAssetIO> stream;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        const int attaches = mBridge.AttachCount();
        const int detaches = mBridge.DetachCount();
        // A new thread for each step starts unattached, and joining it before the counts are read
        // means its detach has been counted and the stream is never used by two threads at once.
        std::thread([&] { step.run(stream); }).join();
        EXPECT_EQ(mBridge.AttachCount(), attaches + 1);
        EXPECT_EQ(mBridge.DetachCount(), detaches + 1);
    }
    EXPECT_EQ(mBridge.ActiveAttachments(), 0);

    std::thread([&] {
        const Java::ThreadAttachment held = mBridge.AttachCurrentThread();
        AndroidNativeAssetIO s(In("stored.bin"));
        ReadSome(s, 10);
        s.Close();
        // The attachment held by this thread is still the one active after open, read and close,
        // so none of them ended it.
        EXPECT_EQ(mBridge.ActiveAttachments(), 1);
    }).join();
    EXPECT_EQ(mBridge.AttachCount(), mBridge.DetachCount());

    // On the main thread nothing attaches.
    const int attaches = mBridge.AttachCount();
    // Opening and reading are what is compared; the stream is still open at the check and closes
    // when the test returns.
    AndroidNativeAssetIO s(In("stored.bin"));
    ReadSome(s, 10);
    EXPECT_EQ(mBridge.AttachCount(), attaches);
}

}  // namespace
