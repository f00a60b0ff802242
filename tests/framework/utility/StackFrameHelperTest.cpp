/*
 * Checks how a call stack becomes text, from the parsing of demangled names, through the
 * formatting of made-up frames, to captures of real stacks and the pool of records behind them.
 * The functions in StackTextProbe note the line of their own call, and the tests rebuild the
 * expected text from that number. Attributes and log entry points are registered by name for the
 * whole process and are not removed here, so the tests register names that do not disturb one
 * another. The pool is shared in the same way, so its tests first bring it to a known state or
 * compare it with an earlier count.
 */
#include "framework/utility/StackFrameHelper.h"

#include "framework/base/Exceptions.h"
#include "framework/utility/HideInStackTrace.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// Functions whose frames the tests read back. Not inlined, and each does
// something after its call, so that the optimiser keeps every frame.
namespace StackTextProbe {

// Changing this after a call keeps that call from being the last action of the function. A tail
// call would replace the caller's frame, and its line would vanish from the text.
std::atomic<int> gCalls{0};

// The probes are members of a type because a frame without a declaring type writes no line.
struct Probe {
    [[gnu::noinline]] static std::string Inner(int depth, const char* tag);
    [[gnu::noinline]] static std::string Outer();
    [[gnu::noinline]] static std::string HiddenMiddle();
    [[gnu::noinline]] static std::string CallsHiddenMiddle();
    [[gnu::noinline]] static std::string Sealed();
    [[gnu::noinline]] static std::string CallsSealed();
    [[gnu::noinline]] static std::string CallsHiddenType();
    [[gnu::noinline]] static std::string CallsSealedType();
    [[gnu::noinline]] static std::string Throwing();
    [[gnu::noinline]] static void Throw(bool argument);

    // Atomic: the threaded test runs the probes on several threads at once.
    static inline std::atomic<int> innerLine{0}, outerLine{0}, callsHiddenMiddleLine{0}, callsSealedLine{0},
        callsHiddenTypeLine{0}, callsSealedTypeLine{0}, throwLine{0};
};

// Every function of this type is hidden; frames it calls stay.
struct HiddenType {
    [[gnu::noinline]] static std::string First();
    [[gnu::noinline]] static std::string Second();
};

// Hidden with everything it calls.
struct SealedType {
    [[gnu::noinline]] static std::string Run();
};

std::string Probe::Inner(int depth, const char* tag) {
    // The number and the call must stay on one source line, since the trace reports the line of
    // the call. Moving the call to a line of its own would make the stored number too small by
    // one. The other probes that store a line depend on this too.
    innerLine = __LINE__; std::string text = Framework::Utility::StackFrameHelper::GetStackTraceString();
    // Uses both parameters, so that they have an effect: Inner(1, "outer") adds 2 and Inner(4,
    // nullptr) adds 4.
    gCalls.fetch_add(depth + (tag ? 1 : 0));
    return text;
}

std::string Probe::Outer() {
    outerLine = __LINE__; std::string text = Inner(1, "outer");
    gCalls.fetch_add(1);
    return text;
}

// Stores no line, because the test marks this function as hidden and expects no text for it.
// Inner, which it calls, must still appear.
std::string Probe::HiddenMiddle() {
    std::string text = Inner(2, "middle");
    gCalls.fetch_add(1);
    return text;
}

std::string Probe::CallsHiddenMiddle() {
    callsHiddenMiddleLine = __LINE__; std::string text = HiddenMiddle();
    gCalls.fetch_add(1);
    return text;
}

// Has the same shape as HiddenMiddle but is marked to hide everything inside. Inner vanishes with
// it, and the text starts at CallsSealed.
std::string Probe::Sealed() {
    std::string text = Inner(3, "sealed");
    gCalls.fetch_add(1);
    return text;
}

std::string Probe::CallsSealed() {
    callsSealedLine = __LINE__; std::string text = Sealed();
    gCalls.fetch_add(1);
    return text;
}

// Calls a second function of the same type, so that two hidden frames follow one another. Both
// must go, while Inner, which belongs to Probe, stays.
std::string HiddenType::First() {
    std::string text = Second();
    gCalls.fetch_add(1);
    return text;
}

std::string HiddenType::Second() {
    std::string text = Probe::Inner(4, nullptr);
    gCalls.fetch_add(1);
    return text;
}

std::string Probe::CallsHiddenType() {
    callsHiddenTypeLine = __LINE__; std::string text = HiddenType::First();
    gCalls.fetch_add(1);
    return text;
}

// Goes through Outer, so that two frames of another type lie inside the sealed one. All three must
// be missing from the text.
std::string SealedType::Run() {
    std::string text = Probe::Outer();
    gCalls.fetch_add(1);
    return text;
}

std::string Probe::CallsSealedType() {
    callsSealedTypeLine = __LINE__; std::string text = SealedType::Run();
    gCalls.fetch_add(1);
    return text;
}

// Captures on its own instead of through Inner. The test gives this function an attribute that
// throws, and the mark lasts for the rest of the process, so no other test may use it.
std::string Probe::Throwing() {
    std::string text = Framework::Utility::StackFrameHelper::GetStackTraceString();
    gCalls.fetch_add(1);
    return text;
}

void Probe::Throw(bool argument) {
    // Counts before the throw, since nothing after it would run.
    gCalls.fetch_add(1);
    if (argument) {
        // Both branches store into the same field, and only the one that runs does so. The test
        // therefore reads the line of the throw that really happened.
        throwLine = __LINE__; throw Framework::ArgumentNullException("probe");
    }
    throwLine = __LINE__; throw Framework::InvalidOperationException("probe");
}

}  // namespace StackTextProbe

namespace Framework::Utility {
namespace {

using Analyzer = StackFrameHelper::StackTraceDataAnalyzer;
using MethodInfo = Analyzer::MethodInfo;
using HideOption = Analyzer::HideOption;
using StackTextProbe::Probe;

// The file name as the stack text writes it: relative to the working
// directory when it lies inside it.
std::string ThisFile() {
    const std::string file = __FILE__;
    // The slash at the end makes the prefix match whole folders only: with /work as working
    // directory, /work/tests/a.cpp becomes tests/a.cpp, while /workshop/a.cpp stays as it is.
    const std::string folder = std::filesystem::current_path().string() + "/";
    return file.starts_with(folder) ? file.substr(folder.size()) : file;
}

std::string ProbeLine(std::string_view method, std::string_view args, int line) {
    return "StackTextProbe.Probe:" + std::string(method) + "(" + std::string(args) + ") (at " + ThisFile() + ":" +
           std::to_string(line) + ")";
}

// Splits the text and also checks that it ends with a line break. "a\nb\n" gives a and b, while
// "a\nb" gives a third entry that no expected line equals. Empty text gives an empty list.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            lines.push_back("<missing line break>");
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// ---- Names ---------------------------------------------------------------

TEST(StackFrameHelperTest, ReadsDemangledNames) {
    struct Case {
        std::string_view demangled;
        std::vector<std::string> scopes;
        std::string name;
        std::vector<std::string> parameters;
    };
    // The separators count only outside brackets. Thus the "::" and the commas within template
    // arguments stay in one scope, and a function-pointer parameter stays one parameter. A leading
    // return type, a trailing const and a clone suffix are dropped from the result.
    const Case cases[] = {
        {"Ns::Type::Method(int, char const*) const", {"Ns", "Type"}, "Method", {"int", "char const*"}},
        {"Type::Method()", {"Type"}, "Method", {}},
        {"main", {}, "main", {}},
        {"__libc_start_main", {}, "__libc_start_main", {}},
        {"Ns::Type::~Type()", {"Ns", "Type"}, "~Type", {}},
        {"Ns::(anonymous namespace)::Helper::Go(int)", {"Ns", "(anonymous namespace)", "Helper"}, "Go", {"int"}},
        // Template functions start with their return type.
        {"void Ns::f<int>(int)", {"Ns"}, "f<int>", {"int"}},
        {"std::vector<int, std::allocator<int> > Ns::T::g<int>() [clone .isra.0]", {"Ns", "T"}, "g<int>", {}},
        {"void testing::internal::HandleExceptionsInMethodIfSupported<testing::Test, void>(testing::Test*, "
         "void (testing::Test::*)(), char const*)",
         {"testing", "internal"},
         "HandleExceptionsInMethodIfSupported<testing::Test, void>",
         {"testing::Test*", "void (testing::Test::*)()", "char const*"}},
        {"std::_Function_handler<void (), Ns::f()::{lambda()#1}>::_M_invoke(std::_Any_data const&)",
         {"std", "_Function_handler<void (), Ns::f()::{lambda()#1}>"},
         "_M_invoke",
         {"std::_Any_data const&"}},
        // Operators, whose symbols look like brackets.
        {"Ns::T::operator()(int) const", {"Ns", "T"}, "operator()", {"int"}},
        {"Ns::T::operator<(Ns::T const&) const", {"Ns", "T"}, "operator<", {"Ns::T const&"}},
        {"Ns::T::operator<<(int)", {"Ns", "T"}, "operator<<", {"int"}},
        {"Ns::T::operator->() const", {"Ns", "T"}, "operator->", {}},
        {"Ns::T::operator>>=(int)", {"Ns", "T"}, "operator>>=", {"int"}},
        {"Ns::T::operator bool() const", {"Ns", "T"}, "operator bool", {}},
        {"operator new(unsigned long)", {}, "operator new", {"unsigned long"}},
        {"std::basic_ostream<char, std::char_traits<char> >& std::operator<< <std::char_traits<char> >"
         "(std::basic_ostream<char, std::char_traits<char> >&, char const*)",
         {"std"},
         "operator<< <std::char_traits<char> >",
         {"std::basic_ostream<char, std::char_traits<char> >&", "char const*"}},
        // Lambdas and other things local to a function.
        {"Ns::f(int)::{lambda(int)#1}::operator()(int) const", {"Ns", "f(int)", "{lambda(int)#1}"}, "operator()", {"int"}},
        {"Ns::T::m() const::{lambda()#1}::operator()() const",
         {"Ns", "T", "m() const", "{lambda()#1}"},
         "operator()",
         {}},
        // ABI tags say nothing to a reader.
        {"Ns::T::Name[abi:cxx11]() const", {"Ns", "T"}, "Name", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.demangled);
        const auto method = MethodInfo::Parse(c.demangled);
        // Fatal, because the lines below dereference the result.
        ASSERT_TRUE(method.has_value());
        EXPECT_EQ(method->Scopes, c.scopes);
        EXPECT_EQ(method->Name, c.name);
        EXPECT_EQ(method->ParameterTypes, c.parameters);
    }
    EXPECT_FALSE(MethodInfo::Parse("").has_value());
    EXPECT_FALSE(MethodInfo::Parse("   ").has_value());

    const auto method = MethodInfo::Parse("A::B::C::M(int)");
    EXPECT_EQ(method->DeclaringTypeName(), "A::B::C");
    EXPECT_EQ(method->FullName(), "A::B::C::M");
    // Without scopes the full name is the bare name, with no "::" in front.
    EXPECT_EQ(MethodInfo::Parse("f()")->FullName(), "f");
}

// ---- Formatting, over frames made up by the test ------------------------

struct FakeFrame {
    std::string name;  // empty: a frame without a known function
    std::optional<std::string> file;
    int line = 0;
};

// Frames are listed innermost first, like a real trace. The accessors do not check the index, so
// it must lie between 0 and FrameCount() - 1.
class FakeStack final : public Analyzer::IStackTrace {
public:
    explicit FakeStack(std::vector<FakeFrame> frames) : mFrames(std::move(frames)) {}
    int FrameCount() const override { return static_cast<int>(mFrames.size()); }
    // Uses the real parser, so these tests cover parsing and formatting together. An empty name
    // yields no method, which stands for a frame whose function is unknown.
    std::optional<MethodInfo> GetMethodForFrame(int i) const override { return MethodInfo::Parse(mFrames[i].name); }
    std::optional<std::string> GetFileNameForFrame(int i) const override { return mFrames[i].file; }
    int GetFileLineNumberForFrame(int i) const override { return mFrames[i].line; }

private:
    std::vector<FakeFrame> mFrames;
};

// Reports whatever type name it is given. It is not derived from HideInStackTrace, so a decision
// to hide can only come from the name.
class ForeignAttribute : public Attribute {
public:
    explicit ForeignAttribute(std::string typeName) : mTypeName(std::move(typeName)) {}
    // The view points into mTypeName and is valid only while this object lives.
    std::string_view TypeName() const override { return mTypeName; }

private:
    std::string mTypeName;
};

// A marker of our own kind, reached through a derived type.
class StrongerHide : public HideInStackTrace {
public:
    StrongerHide() : HideInStackTrace(true) {}
};

TEST(StackFrameHelperTest, WritesOneLinePerFrame) {
    const std::string folder = Analyzer::GetProjectFolder();
    // The cases below build paths from this folder and rely on the slash at its end.
    ASSERT_EQ(folder, std::filesystem::current_path().string() + "/");

    struct Case {
        FakeFrame frame;
        std::string line;  // empty: the frame writes nothing
    };
    // With a folder of /work/, the path \work/src\win.cpp matches and is written as src\win.cpp,
    // its own backslash kept. The path /workx/b.cpp does not match and is written in full.
    const Case cases[] = {
        {{"Ns::Sub::Type::Method(int, char const*)", "/elsewhere/a.cpp", 12},
         "Ns.Sub.Type:Method(int, char const*) (at /elsewhere/a.cpp:12)\n"},
        {{"Type::Method()", "/x.cpp", 3}, "Type:Method() (at /x.cpp:3)\n"},
        {{"Ns::Type::Method()", std::nullopt, 0}, "Ns.Type:Method()\n"},
        {{"Ns::Type::Method()", folder + "src/game/Type.cpp", 40}, "Ns.Type:Method() (at src/game/Type.cpp:40)\n"},
        // The folder is compared with "\" read as "/", and cut as written.
        {{"Ns::Type::Method()", "\\" + folder.substr(1) + "src\\win.cpp", 5},
         "Ns.Type:Method() (at src\\win.cpp:5)\n"},
        // Only a whole folder is cut.
        {{"Ns::Type::Method()", folder.substr(0, folder.size() - 1) + "x/b.cpp", 6},
         "Ns.Type:Method() (at " + folder.substr(0, folder.size() - 1) + "x/b.cpp:6)\n"},
        {{"Ns::Type::Method()", "relative.cpp", 0}, "Ns.Type:Method() (at relative.cpp:0)\n"},
        // No function, or no type to declare it: nothing.
        {{"", "/x.cpp", 1}, ""},
        {{"main", "/x.cpp", 1}, ""},
        {{"void free_template<int>(int)", "/x.cpp", 1}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame.name);
        EXPECT_EQ(Analyzer::ToString(FakeStack({c.frame})), c.line);
    }
}

TEST(StackFrameHelperTest, HidesMarkedFramesAndWhatTheyCall) {
    // Names are registered without parameters, which is why one mark covers all overloads. A name
    // may be that of a function or of a type.
    StackFrameHelper::AddAttribute("Fmt::Work::HideMe", HideInStackTrace(false));
    StackFrameHelper::AddAttribute("Fmt::Work::Seal", HideInStackTrace(true));
    StackFrameHelper::AddAttribute("Fmt::Work::SealDerived", StrongerHide());
    StackFrameHelper::AddAttribute("Fmt::HiddenType", HideInStackTrace(false));
    StackFrameHelper::AddAttribute("Fmt::SealedType", HideInStackTrace(true));
    StackFrameHelper::AddAttribute("Fmt::Outer", HideInStackTrace(false));
    // These three names differ in letter case and in the "Attribute" ending, and all must hide
    // their frame. The one registered on Unrelated must not.
    StackFrameHelper::AddAttribute("Fmt::Work::Foreign", ForeignAttribute("Engine.HideInCallstackAttribute"));
    StackFrameHelper::AddAttribute("Fmt::Work::ForeignCase", ForeignAttribute("System.Diagnostics.STACKTRACEHIDDENAttribute"));
    StackFrameHelper::AddAttribute("Fmt::Work::Console", ForeignAttribute("Tools.HideInConsole"));
    StackFrameHelper::AddAttribute("Fmt::Work::Unrelated", ForeignAttribute("Fmt.ObsoleteAttribute"));
    // Several attributes on one name: the first deciding one wins.
    StackFrameHelper::AddAttribute("Fmt::Work::Both", ForeignAttribute("Fmt.ObsoleteAttribute"));
    // The attribute before this one decides nothing, so this one decides, and everything inside
    // goes. If the last one won, Fmt.Work:A() would remain in the text.
    StackFrameHelper::AddAttribute("Fmt::Work::Both", HideInStackTrace(true));
    StackFrameHelper::AddAttribute("Fmt::Work::Both", HideInStackTrace(false));

    struct Case {
        const char* name;
        std::vector<std::string> frames;  // innermost first
        std::string text;
    };
    // A mark that hides everything inside also removes the frames listed before it, so A, B and
    // Seal go and only C is left. A mark on a type covers its own functions and those of types
    // directly inside it: Outer::Nested::X goes, but Outer::Nested::Deeper::X stays.
    const Case cases[] = {
        {"plain", {"Fmt::Work::A()", "Fmt::Work::B()"}, "Fmt.Work:A()\nFmt.Work:B()\n"},
        {"method hides itself", {"Fmt::Work::A()", "Fmt::Work::HideMe(int)", "Fmt::Work::B()"},
         "Fmt.Work:A()\nFmt.Work:B()\n"},
        {"method hides everything inside",
         {"Fmt::Work::A()", "Fmt::Work::B()", "Fmt::Work::Seal()", "Fmt::Work::C()"},
         "Fmt.Work:C()\n"},
        {"derived marker", {"Fmt::Work::A()", "Fmt::Work::SealDerived()", "Fmt::Work::C()"}, "Fmt.Work:C()\n"},
        {"type hides its functions", {"Fmt::Work::A()", "Fmt::HiddenType::X()", "Fmt::HiddenType::Y()", "Fmt::Work::C()"},
         "Fmt.Work:A()\nFmt.Work:C()\n"},
        {"type hides everything inside", {"Fmt::Work::A()", "Fmt::SealedType::X()", "Fmt::Work::C()"}, "Fmt.Work:C()\n"},
        {"outer type hides a nested one", {"Fmt::Outer::Nested::X()", "Fmt::Work::C()"}, "Fmt.Work:C()\n"},
        {"only one level out", {"Fmt::Outer::Nested::Deeper::X()", "Fmt::Work::C()"},
         "Fmt.Outer.Nested.Deeper:X()\nFmt.Work:C()\n"},
        {"foreign markers by name", {"Fmt::Work::Foreign()", "Fmt::Work::ForeignCase()", "Fmt::Work::Console()"}, ""},
        {"other attributes", {"Fmt::Work::Unrelated()"}, "Fmt.Work:Unrelated()\n"},
        {"first deciding attribute", {"Fmt::Work::A()", "Fmt::Work::Both()", "Fmt::Work::C()"}, "Fmt.Work:C()\n"},
        {"overloads share marks", {"Fmt::Work::HideMe(char const*)", "Fmt::Work::C()"}, "Fmt.Work:C()\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<FakeFrame> frames;
        // Without a file no location is written, so the expected texts consist of names only.
        for (const auto& name : c.frames) frames.push_back({name, std::nullopt, 0});
        EXPECT_EQ(Analyzer::ToString(FakeStack(frames)), c.text);
    }
}

TEST(StackFrameHelperTest, DecidesHideOptionFromAttributes) {
    const HideInStackTrace only(false), everything(true);
    const ForeignAttribute callstack("X.hideincallstack"), other("X.Other");
    struct Case {
        std::vector<const Attribute*> attributes;
        HideOption option;
    };
    // In the last case the attribute recognised by name comes first and hides only its own frame,
    // although the one after it would hide more. The order of the list decides, not the strength
    // of the mark.
    const Case cases[] = {
        {{}, HideOption::NotHide},
        {{&other}, HideOption::NotHide},
        {{&only}, HideOption::HideOnlyThis},
        {{&everything}, HideOption::HideEverythingInside},
        {{&other, &everything, &only}, HideOption::HideEverythingInside},
        {{&callstack, &everything}, HideOption::HideOnlyThis},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // The cases have no names, so a failure is reported with its index.
        SCOPED_TRACE(i);
        EXPECT_EQ(Analyzer::ShouldHideInStackTrace(cases[i].attributes), cases[i].option);
    }
}

TEST(StackFrameHelperTest, LogEntryPointsCarryNoLocation) {
    // An entry may name a whole type, as here, or a single function, as in the next line.
    // Behaviour::Update shares the type of print but was not registered, so it keeps its location.
    StackFrameHelper::AddLogEntryPoint("FmtEngine::Debug");
    StackFrameHelper::AddLogEntryPoint("FmtEngine::Behaviour::print");
    const FakeStack stack({
        {"FmtEngine::Debug::Log(FmtEngine::Object*)", "/engine/Debug.cpp", 10},
        {"FmtEngine::Behaviour::print(FmtEngine::Object*)", "/engine/Behaviour.cpp", 20},
        {"FmtEngine::Behaviour::Update()", "/engine/Behaviour.cpp", 30},
    });
    EXPECT_EQ(Analyzer::ToString(stack),
              "FmtEngine.Debug:Log(FmtEngine::Object*)\n"
              "FmtEngine.Behaviour:print(FmtEngine::Object*)\n"
              "FmtEngine.Behaviour:Update() (at /engine/Behaviour.cpp:30)\n");
}

// ---- Captures of real stacks ----------------------------------------------

TEST(StackFrameHelperTest, CapturedStackStartsAtTheCaller) {
    const std::vector<std::string> lines = Lines(Probe::Outer());
    // Fatal, because three lines are read by index below.
    ASSERT_GE(lines.size(), 3u);
    // Inner made the capture, so it must come first. Frames of the capturing code itself may not
    // appear above it.
    EXPECT_EQ(lines[0], ProbeLine("Inner", "int, char const*", Probe::innerLine));
    EXPECT_EQ(lines[1], ProbeLine("Outer", "", Probe::outerLine));
    // The test body follows, then whatever runs it.
    EXPECT_NE(lines[2].find("CapturedStackStartsAtTheCaller"), std::string::npos) << lines[2];
}

TEST(StackFrameHelperTest, CapturedStackLeavesOutHiddenFrames) {
    // These marks remain after the test. Other tests that capture real stacks go through Inner,
    // Outer, Throw and Throwing, which are not marked here.
    StackFrameHelper::AddAttribute("StackTextProbe::Probe::HiddenMiddle", HideInStackTrace(false));
    StackFrameHelper::AddAttribute("StackTextProbe::Probe::Sealed", HideInStackTrace(true));
    StackFrameHelper::AddAttribute("StackTextProbe::HiddenType", HideInStackTrace(false));
    StackFrameHelper::AddAttribute("StackTextProbe::SealedType", HideInStackTrace(true));

    // Lines are known only once the probes have run.
    struct Expected {
        std::string_view method, args;
        // A pointer, so that the number is read when the lines are compared and not when the table
        // is built.
        const std::atomic<int>* line;
    };
    struct Case {
        const char* name;
        std::string (*call)();
        std::vector<Expected> firstLines;
    };
    const Expected inner{"Inner", "int, char const*", &Probe::innerLine};
    const Case cases[] = {
        {"hidden function", &Probe::CallsHiddenMiddle,
         {inner, {"CallsHiddenMiddle", "", &Probe::callsHiddenMiddleLine}}},
        {"function hiding everything inside", &Probe::CallsSealed, {{"CallsSealed", "", &Probe::callsSealedLine}}},
        {"hidden type", &Probe::CallsHiddenType, {inner, {"CallsHiddenType", "", &Probe::callsHiddenTypeLine}}},
        {"type hiding everything inside", &Probe::CallsSealedType,
         {{"CallsSealedType", "", &Probe::callsSealedTypeLine}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> lines = Lines(c.call());
        // At least one line must follow the expected ones, since the test body itself is never
        // hidden. This also keeps the indexing below in range.
        ASSERT_GT(lines.size(), c.firstLines.size());
        for (std::size_t i = 0; i < c.firstLines.size(); ++i) {
            const Expected& e = c.firstLines[i];
            EXPECT_EQ(lines[i], ProbeLine(e.method, e.args, *e.line));
        }
        for (const auto& line : lines) {
            // The punctuation keeps the patterns exact: "Probe:Sealed(" does not match
            // "Probe:CallsSealed(", and "HiddenType:" does not match "CallsHiddenType(".
            for (const char* hidden : {"Probe:HiddenMiddle(", "Probe:Sealed(", "HiddenType:", "SealedType:"}) {
                EXPECT_EQ(line.find(hidden), std::string::npos) << line;
            }
        }
    }
}

TEST(StackFrameHelperTest, WritesTheStackAnExceptionCarries) {
    // The second one passes through two constructors of exception types.
    for (const bool argument : {false, true}) {
        SCOPED_TRACE(argument);
        try {
            Probe::Throw(argument);
            FAIL() << "no exception";
        } catch (const Exception& e) {
            // Formats the trace stored in the exception instead of taking a new one, which would
            // start in this handler.
            const std::string text = StackFrameHelper::GetStackTraceString(e.StackTrace());
            const std::vector<std::string> lines = Lines(text);
            ASSERT_FALSE(lines.empty());
            // The text must begin at the function that threw, however many constructors ran in
            // between.
            EXPECT_EQ(lines[0], ProbeLine("Throw", "bool", Probe::throwLine)) << text;
        }
    }
}

// ---- The record pool ---------------------------------------------------------

TEST(StackFrameHelperTest, PoolGrowsByThirtyTwoAndKeepsAtMostTwoHundredFiftySix) {
    using Capture = StackFrameHelper::StackTraceCapture;
    std::vector<std::unique_ptr<Capture::StackTraceData>> taken;
    // Bounded: the pool never holds more than it was given.
    for (std::size_t n = Capture::PooledCount(); n > 0; --n) taken.push_back(Capture::AllocStackTraceData());
    ASSERT_EQ(Capture::PooledCount(), 0u);
    // Allocating from an empty pool adds 32 records and hands one out, which leaves 31.
    taken.push_back(Capture::AllocStackTraceData());
    EXPECT_EQ(Capture::PooledCount(), 31u);

    // Growing on request is not capped: 31 + 300 gives 331. The limit takes effect at the next
    // release, which brings the count down to 256.
    Capture::IncreasePool(300);
    EXPECT_EQ(Capture::PooledCount(), 331u);
    Capture::ReleaseStackTrace(std::move(taken.back()));
    // The release has taken the record, so the last entry is an empty pointer and is removed
    // before the loop at the end releases the others.
    taken.pop_back();
    EXPECT_EQ(Capture::PooledCount(), 256u);
    // Allocating lowers the count to 255, and the release brings it back to 256.
    Capture::ReleaseStackTrace(Capture::AllocStackTraceData());
    EXPECT_EQ(Capture::PooledCount(), 256u);
    // The pool is full by now, so records given back here must not raise the count.
    for (auto& data : taken) Capture::ReleaseStackTrace(std::move(data));
    EXPECT_EQ(Capture::PooledCount(), 256u);
}

TEST(StackFrameHelperTest, RecordsComeBackEmpty) {
    using Capture = StackFrameHelper::StackTraceCapture;
    auto data = Capture::GetStackTrace();
    ASSERT_NE(data->Helper, nullptr);
    EXPECT_GT(data->Helper->FrameCount(), 0);
    std::string text = "before\n";
    data->AppendToString(text);
    EXPECT_TRUE(text.starts_with("before\n"));
    // "before\n" has 7 characters, so more than that means that the stack was appended after it.
    EXPECT_GT(text.size(), 7u);
    std::string viaCapture;
    Capture::ToUnsafeTextStackTrace(*data, viaCapture);
    EXPECT_EQ(text, "before\n" + viaCapture);

    // Kept only to compare addresses. The release takes ownership, so nothing may be read through
    // this pointer until the record is handed out again.
    Capture::StackTraceData* const record = data.get();
    Capture::ReleaseStackTrace(std::move(data));
    auto again = Capture::AllocStackTraceData();
    // Fatal, because with another record the checks below would say nothing about clearing. It
    // holds only while no other allocation or release comes in between.
    ASSERT_EQ(again.get(), record);  // the pool hands back the last record released
    EXPECT_EQ(again->Helper, nullptr);
    std::string empty;
    again->AppendToString(empty);
    EXPECT_EQ(empty, "");
    Capture::ReleaseStackTrace(std::move(again));
}

class ThrowingAttribute : public Attribute {
public:
    // Fails at the moment the formatter asks for the name, which is after the capture has already
    // taken a record.
    std::string_view TypeName() const override { throw std::runtime_error("attribute failed"); }
};

TEST(StackFrameHelperTest, RecordReturnsToThePoolWhenFormattingFails) {
    using Capture = StackFrameHelper::StackTraceCapture;
    StackFrameHelper::AddAttribute("StackTextProbe::Probe::Throwing", ThrowingAttribute());
    // Without this, the test run alone would start at a count of 0. The capture would then add 32
    // records and return its own, and the count would differ although nothing was lost.
    Capture::ReleaseStackTrace(Capture::AllocStackTraceData());  // the pool holds records now
    const std::size_t before = Capture::PooledCount();
    EXPECT_THROW(Probe::Throwing(), std::runtime_error);
    // An equal count shows that the record came back while the exception was on its way out.
    EXPECT_EQ(Capture::PooledCount(), before);
}

TEST(StackFrameHelperThreads, CapturesOnManyThreadsAtOnce) {
    constexpr int kThreads = 4, kRounds = 20;
    // The threads only count mismatches, and the assertion follows on the main thread once they
    // have ended.
    std::atomic<int> wrong{0};
    // Cut after "StackTextProbe.Probe:Outer()", so the line number of 0 passed here plays no part.
    const std::string expected = ProbeLine("Outer", "", 0).substr(0, std::string("StackTextProbe.Probe:Outer()").size());
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int r = 0; r < kRounds; ++r) {
                const std::vector<std::string> lines = Lines(Probe::Outer());
                // The size is tested first, because Outer is expected in the second line, after
                // Inner.
                if (lines.size() < 2 || !lines[1].starts_with(expected)) wrong.fetch_add(1);
            }
        });
    }
    // The threads use locals of this test by reference, so they must end before those are read or
    // destroyed.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_LE(StackFrameHelper::StackTraceCapture::PooledCount(), 256u);
}

}  // namespace
}  // namespace Framework::Utility
