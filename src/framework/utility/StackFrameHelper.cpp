/*
 * Captures call stacks and turns them into text with one line per shown frame, such as
 * "A.B.C:f(int) (at src/a.cpp:12)". A fresh capture lives in a pooled record, and its names, files
 * and lines are looked up when the text is built; a stack already carried by an exception goes
 * through the same formatter without being copied. Demangled names are split into scopes, name and
 * parameter types, and the joined scopes are looked up among registered marks that decide whether
 * a frame is shown. Marks and pool are shared by all threads, each behind its own mutex. The
 * working directory is read once and cut from the front of source paths.
 */
#include "framework/utility/StackFrameHelper.h"

#include "framework/utility/HideInStackTrace.h"
#include "framework/base/StringMap.h"
#include "framework/base/Utf.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <mutex>
#include <shared_mutex>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

namespace Framework::Utility {

using Analyzer = StackFrameHelper::StackTraceDataAnalyzer;
using MethodInfo = Analyzer::MethodInfo;
using HideOption = Analyzer::HideOption;
using StackTraceData = StackFrameHelper::StackTraceCapture::StackTraceData;

namespace {

// ---- Reading demangled names -------------------------------------------

constexpr std::string_view kAnonymousNamespace = "(anonymous namespace)";
constexpr std::size_t kNone = std::string_view::npos;

// The cast matters: std::isalnum is undefined for a negative value, which a plain char may hold
// for bytes above 127.
bool IsIdentifierChar(char c) noexcept {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
}

// "[abi:cxx11]" tells the linker apart two string ABIs; a reader needs none.
std::string WithoutAbiTags(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        if (s.substr(i).starts_with("[abi:")) {
            const std::size_t close = s.find(']', i);
            // A tag that is never closed is copied through unchanged, so no part of the name is
            // lost.
            if (close != kNone) {
                i = close + 1;
                continue;
            }
        }
        out += s[i++];
    }
    return out;
}

// Counts round brackets only, starting at the one at `open`: for "f(a(b))" with open 1 it returns
// 6. Unbalanced input gives kNone.
std::size_t MatchingParen(std::string_view s, std::size_t open) noexcept {
    int depth = 0;
    for (std::size_t i = open; i < s.size(); ++i) {
        if (s[i] == '(') ++depth;
        else if (s[i] == ')' && --depth == 0) return i;
    }
    return kNone;
}

// True only for the whole word, so that "myoperator" or "operator_x" stays an ordinary identifier.
bool IsOperatorAt(std::string_view s, std::size_t pos) noexcept {
    constexpr std::string_view kOperator = "operator";
    if (!s.substr(pos).starts_with(kOperator)) return false;
    if (pos > 0 && IsIdentifierChar(s[pos - 1])) return false;
    const std::size_t after = pos + kOperator.size();
    return after >= s.size() || !IsIdentifierChar(s[after]);
}

// Past the operator's symbol, which may hold brackets and spaces that are no
// part of the name's structure.
std::size_t SkipOperator(std::string_view s, std::size_t pos) noexcept {
    pos += std::string_view("operator").size();
    if (pos < s.size() && s[pos] == ' ') {
        // new, delete, a conversion or a literal suffix: up to the parameters.
        int depth = 0;
        // Brackets are tracked so that a conversion such as "operator std::function<void (int)>()"
        // stops at its own parameter list and not at the "(" inside the template arguments.
        for (; pos < s.size(); ++pos) {
            const char c = s[pos];
            if (c == '(' && depth == 0) break;
            if (c == '<' || c == '[') ++depth;
            else if ((c == '>' || c == ']') && depth > 0) --depth;
        }
        return pos;
    }
    // The first match wins, so a longer symbol must stand before its own prefix: "<<=" before
    // "<<", "<=>" before "<=", "->*" before "->". With "()" listed, the call operator's brackets
    // are not taken for a parameter list. Symbols of one character are handled by the fallback
    // below.
    static constexpr std::string_view kSymbols[] = {
        "->*", "<<=", ">>=", "<=>", "()", "[]", "->", "<<", ">>", "<=", ">=", "==", "!=",
        "&&",  "||",  "++",  "--",  "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^="};
    const auto symbol = std::find_if(std::begin(kSymbols), std::end(kSymbols),
                                     [&](std::string_view sym) { return s.substr(pos).starts_with(sym); });
    if (symbol != std::end(kSymbols)) pos += symbol->size();
    else if (pos < s.size()) ++pos;
    // A template operator has a space before its arguments: "operator<< <char>".
    if (s.substr(pos).starts_with(" <")) ++pos;
    return pos;
}

// Past the qualifiers that may follow a parameter list (" const &").
std::size_t SkipQualifiers(std::string_view s, std::size_t pos) noexcept {
    static constexpr std::string_view kQualifiers[] = {"const", "volatile", "&&", "&"};
    for (;;) {
        std::size_t q = pos;
        while (q < s.size() && s[q] == ' ') ++q;
        const auto qualifier = std::find_if(std::begin(kQualifiers), std::end(kQualifiers),
                                            [&](std::string_view w) { return s.substr(q).starts_with(w); });
        // The position returned lies directly behind the last qualifier, before any spaces that
        // follow, so that Parse can test for "::" right there.
        if (qualifier == std::end(kQualifiers)) return pos;
        pos = q + qualifier->size();
    }
}

// Cuts at commas outside all brackets: "std::map<int, char>, int" gives two entries, not three.
// Blank pieces are dropped, so an empty list gives no parameters.
std::vector<std::string> SplitParameters(std::string_view list) {
    std::vector<std::string> out;
    int depth = 0;
    std::size_t start = 0;
    const auto flush = [&](std::size_t end) {
        const std::string_view piece = Trim(list.substr(start, end - start));
        if (!piece.empty()) out.push_back(WithoutAbiTags(piece));
    };
    for (std::size_t i = 0; i < list.size(); ++i) {
        const char c = list[i];
        if (c == '(' || c == '<' || c == '[' || c == '{') ++depth;
        else if ((c == ')' || c == '>' || c == ']' || c == '}') && depth > 0) --depth;
        else if (c == ',' && depth == 0) {
            flush(i);
            start = i + 1;
        }
    }
    flush(list.size());
    return out;
}

// The separator is added once there is text to separate, so an empty leading scope leaves no
// separator at the front.
std::string JoinScopes(std::span<const std::string> scopes, std::string_view separator) {
    std::string out;
    for (const auto& scope : scopes) {
        if (!out.empty()) out += separator;
        out += scope;
    }
    return out;
}

// ---- Marks: attributes and logging entry points by name ----------------

class Marks {
public:
    // Built on first use, and that construction is thread-safe. Registration therefore also works
    // from static initialisers that run before this file's own.
    static Marks& Instance() {
        static Marks marks;
        return marks;
    }

    // Ownership goes to mOwned while the map keeps plain pointers. Nothing is ever removed, so
    // those pointers stay valid. Repeated calls for one name add to its list in order, and a null
    // attribute is ignored.
    void AddAttribute(std::string name, std::unique_ptr<const Attribute> attribute) {
        if (!attribute) return;
        std::unique_lock lock(mMutex);
        mAttributes[std::move(name)].push_back(attribute.get());
        mOwned.push_back(std::move(attribute));
    }

    void AddLogEntryPoint(std::string name) {
        std::unique_lock lock(mMutex);
        mLogEntryPoints.insert(std::move(name));
    }

    // Takes a shared lock, so several threads can format at once and wait only for a registration.
    // A name without marks is not hidden.
    HideOption HideOf(std::string_view name) const {
        std::shared_lock lock(mMutex);
        const auto found = mAttributes.find(name);
        if (found == mAttributes.end()) return HideOption::NotHide;
        return Analyzer::ShouldHideInStackTrace(found->second);
    }

    // A registered type name covers all methods declared directly in it; a registered full name
    // covers that method with all its overloads, since parameters are no part of the name.
    bool IsLogEntryPoint(const MethodInfo& method) const {
        std::shared_lock lock(mMutex);
        // Leaves before the two names are built, which spares two string joins per frame when
        // nothing was registered.
        if (mLogEntryPoints.empty()) return false;
        return mLogEntryPoints.contains(method.DeclaringTypeName()) || mLogEntryPoints.contains(method.FullName());
    }

private:
    // The helper's own frames sit on top of every capture it makes, and the
    // constructors of our exceptions on top of every stack they carry (when
    // not inlined): a reader wants to start where the call or throw happened.
    Marks() {
        // Both helper entries are needed: names are compared with a frame's full name, its
        // declaring type and the scope one level further out. The first therefore does not reach a
        // method of StackTraceCapture::StackTraceData, which lies two levels below it; the second
        // does.
        static constexpr const char* kHidden[] = {
            "Framework::Utility::StackFrameHelper",
            "Framework::Utility::StackFrameHelper::StackTraceCapture",
            "Framework::Exception",
            "Framework::FrameworkException",
            "Framework::InvalidOperationException",
            "Framework::ArgumentException",
            "Framework::ArgumentNullException",
            "Framework::ArgumentOutOfRangeException",
            "Framework::KeyNotFoundException",
            "Framework::FormatException",
        };
        for (const char* name : kHidden) AddAttribute(name, std::make_unique<HideInStackTrace>(false));
    }

    // Guards the three containers below; mutable so that the const lookups can lock it.
    mutable std::shared_mutex mMutex;
    std::vector<std::unique_ptr<const Attribute>> mOwned;
    StringMap<std::vector<const Attribute*>> mAttributes;
    StringSet mLogEntryPoints;
};

bool ContainsIgnoringCase(std::string_view text, std::string_view word) noexcept {
    const auto lower = [](char c) { return std::tolower(static_cast<unsigned char>(c)); };
    return std::search(text.begin(), text.end(), word.begin(), word.end(),
                       [&](char a, char b) { return lower(a) == lower(b); }) != text.end();
}

// The folder is kept with forward slashes, so backslashes in `file` are converted for the
// comparison only. With folder "/work/app/", "/work/app/src/a.cpp" becomes "src/a.cpp", while
// "/work/apple/a.cpp" stays whole because of the closing slash. The result is a view into `file`
// and must not outlive it.
std::string_view WithoutProjectFolder(std::string_view file) {
    const std::string& folder = Analyzer::GetProjectFolder();
    if (folder.empty() || file.size() < folder.size()) return file;
    for (std::size_t i = 0; i < folder.size(); ++i) {
        const char c = file[i] == '\\' ? '/' : file[i];
        if (c != folder[i]) return file;
    }
    return file.substr(folder.size());
}

// ---- Frames -------------------------------------------------------------

// A captured frame holds the return address; the call itself, whose name
// and line we want, lies just before it.
boost::stacktrace::frame CallSite(const boost::stacktrace::frame& frame) {
    // When a call is the last instruction of its line or function, the return address already
    // belongs to the next one. One byte back lands inside the call instruction, which is enough
    // for the lookup: 0x1005 is looked up as 0x1004. A null address is left alone, as subtracting
    // would make a bogus one.
    const auto* address = static_cast<const char*>(frame.address());
    return address ? boost::stacktrace::frame(address - 1) : frame;
}

std::optional<MethodInfo> MethodOf(const boost::stacktrace::frame& frame) {
    if (frame.empty()) return std::nullopt;
    return MethodInfo::Parse(CallSite(frame).name());
}

// Without a known source file the result is nullopt, not an empty string, and the formatter then
// leaves out the whole "(at ...)" part.
std::optional<std::string> FileOf(const boost::stacktrace::frame& frame) {
    if (frame.empty()) return std::nullopt;
    std::string file = CallSite(frame).source_file();
    if (file.empty()) return std::nullopt;
    return file;
}

int LineOf(const boost::stacktrace::frame& frame) {
    return frame.empty() ? 0 : static_cast<int>(CallSite(frame).source_line());
}

// An exception's stack, read in place.
class BorrowedStackTrace final : public Analyzer::IStackTrace {
public:
    // Keeps a reference, so the stack must outlive this object.
    explicit BorrowedStackTrace(const boost::stacktrace::stacktrace& stack) : mStack(stack) {}
    int FrameCount() const override { return static_cast<int>(mStack.size()); }
    std::optional<MethodInfo> GetMethodForFrame(int i) const override { return MethodOf(mStack[i]); }
    std::optional<std::string> GetFileNameForFrame(int i) const override { return FileOf(mStack[i]); }
    int GetFileLineNumberForFrame(int i) const override { return LineOf(mStack[i]); }

private:
    const boost::stacktrace::stacktrace& mStack;
};

// ---- The record pool -----------------------------------------------------

struct Pool {
    // Protects records. Grow does not lock it, so its callers must already hold it; locking again
    // there would deadlock.
    std::mutex mutex;
    std::vector<std::unique_ptr<StackTraceData>> records;

    void Grow(int count) {
        for (int i = 0; i < count; ++i) records.push_back(std::make_unique<StackTraceData>());
    }
};

Pool& ThePool() {
    static Pool pool;
    return pool;
}

}  // namespace

// ---- MethodInfo ------------------------------------------------------------

std::string MethodInfo::DeclaringTypeName() const { return JoinScopes(Scopes, "::"); }

std::string MethodInfo::FullName() const {
    return Scopes.empty() ? Name : DeclaringTypeName() + "::" + Name;
}

// One pass from left to right, acting on separators outside brackets. In "int
// ns::Box<int>::Get<char>(int) const" the space discards "int", each "::" closes a scope ("ns",
// then "Box<int>"), and the "(" ends the name "Get<char>" and gives the parameter "int". Text
// without a name gives nullopt.
std::optional<MethodInfo> MethodInfo::Parse(std::string_view demangled) {
    const std::string_view s = Trim(demangled);
    MethodInfo method;
    std::size_t segmentStart = 0, nameEnd = s.size();
    std::size_t paramOpen = kNone, paramClose = kNone;
    int depth = 0;
    for (std::size_t i = 0; i < s.size();) {
        // Stepped over as a unit, or its "(" would be read as a parameter list and its space as
        // the end of a return type.
        if (depth == 0 && s.substr(i).starts_with(kAnonymousNamespace)) {
            i += kAnonymousNamespace.size();
            continue;
        }
        // Must come before the bracket tests: the "<" of "operator<" would otherwise raise the
        // depth and never be closed.
        if (depth == 0 && IsOperatorAt(s, i)) {
            i = SkipOperator(s, i);
            continue;
        }
        const char c = s[i];
        if (c == '(' && depth == 0) {
            const std::size_t close = MatchingParen(s, i);
            // The list is cut off: keep the name before it and report no parameters.
            if (close == kNone) {
                nameEnd = i;
                break;
            }
            const std::size_t after = SkipQualifiers(s, close + 1);
            // Jumping to the "::" makes "f(int)" a scope of its own. Skipping the qualifiers first
            // matters for "A::f() const::{lambda()#1}", where the space before "const" would
            // otherwise clear the scopes found so far.
            if (s.substr(after).starts_with("::")) {
                // Something local to a function: "f(int)::{lambda()#1}".
                i = after;
                continue;
            }
            paramOpen = i;
            paramClose = close;
            nameEnd = i;
            break;
        }
        if (c == '<' || c == '[' || c == '{' || c == '(') {
            ++depth;
        } else if (c == '>' || c == ']' || c == '}' || c == ')') {
            // A stray closing bracket must not take the depth below zero, or later separators
            // would no longer be seen as outside all brackets.
            if (depth > 0) --depth;
        } else if (depth == 0 && c == ':' && i + 1 < s.size() && s[i + 1] == ':') {
            method.Scopes.push_back(WithoutAbiTags(Trim(s.substr(segmentStart, i - segmentStart))));
            i += 2;
            segmentStart = i;
            continue;
        } else if (depth == 0 && c == ' ') {
            // All so far was the return type that a template function's name
            // starts with.
            method.Scopes.clear();
            // In "std::string ns::f<int>()" the scope "std" had already been stored by the time
            // the space was reached; it is gone now, and the next segment starts at "ns".
            segmentStart = i + 1;
        }
        ++i;
    }
    method.Name = WithoutAbiTags(Trim(s.substr(segmentStart, nameEnd - segmentStart)));
    if (method.Name.empty()) return std::nullopt;
    if (paramOpen != kNone) {
        method.ParameterTypes = SplitParameters(s.substr(paramOpen + 1, paramClose - paramOpen - 1));
    }
    return method;
}

// ---- StackTraceDataAnalyzer ------------------------------------------------

std::string Analyzer::ToString(const StackTraceData& data) {
    // A record that was never captured, or was reset, gives an empty string.
    if (!data.Helper) return {};
    return ToString(*data.Helper);
}

std::string Analyzer::ToString(const IStackTrace& stackTrace) {
    // One builder per thread, so no lock is needed and its memory is reused by later calls. The
    // caller gets a copy, which leaves the builder's capacity in place.
    thread_local std::string sb = [] {
        std::string builder;
        builder.reserve(1024);
        return builder;
    }();
    sb.clear();
    FormatStackTrace(stackTrace, sb);
    return sb;
}

// Appends to sb, but a frame that hides everything inside clears it entirely, including text the
// caller had put there. Pass a string that holds nothing else.
void Analyzer::FormatStackTrace(const IStackTrace& stackTrace, std::string& sb) {
    const Marks& marks = Marks::Instance();
    // True when the frame is to be skipped; an outer frame that hides
    // everything inside also drops what was written for the inner ones.
    const auto hidden = [&](std::string_view name) {
        switch (marks.HideOf(name)) {
        case HideOption::NotHide:
            return false;
        case HideOption::HideEverythingInside:
            sb.clear();
            return true;
        case HideOption::HideOnlyThis:
            return true;
        }
        return false;
    };

    // Frame 0 is the innermost call and callers follow, which is why clearing sb at an outer frame
    // removes exactly the frames inside it.
    const int count = stackTrace.FrameCount();
    for (int i = 0; i < count; ++i) {
        const std::optional<MethodInfo> method = stackTrace.GetMethodForFrame(i);
        if (!method) continue;
        // The full name is checked before frames without a declaring type are dropped, since a
        // mark on such a function may still have to clear the inner frames.
        if (hidden(method->FullName())) continue;
        if (!method->HasDeclaringType()) continue;
        if (hidden(method->DeclaringTypeName())) continue;
        const auto& scopes = method->Scopes;
        // A mark on an outer type thus also covers its directly nested types, but not types nested
        // deeper.
        if (scopes.size() > 1 && hidden(JoinScopes(std::span(scopes).first(scopes.size() - 1), "::"))) continue;

        // All scopes but the last are joined with dots and the last gets a colon after it: scopes
        // A, B, C with name f and parameter int give "A.B.C:f(int)". A single scope leaves this
        // part empty, and no dot is written.
        const std::string ns = JoinScopes(std::span(scopes).first(scopes.size() - 1), ".");
        if (!ns.empty()) sb.append(ns).append(".");
        sb.append(scopes.back()).append(":").append(method->Name).append("(");
        for (std::size_t p = 0; p < method->ParameterTypes.size(); ++p) {
            if (p > 0) sb.append(", ");
            sb.append(method->ParameterTypes[p]);
        }
        sb.append(")");

        const std::optional<std::string> file = stackTrace.GetFileNameForFrame(i);
        // Frames of logging entry points are still listed, but without their source location.
        if (file && !marks.IsLogEntryPoint(*method)) {
            sb.append(" (at ")
                .append(WithoutProjectFolder(*file))
                .append(":")
                .append(std::to_string(stackTrace.GetFileLineNumberForFrame(i)))
                .append(")");
        }
        sb.append("\n");
    }
}

// The first attribute that asks for hiding decides and later ones are ignored. Types other than
// HideInStackTrace are recognised by a part of their type name in any case, and can hide just
// their own frame.
HideOption Analyzer::ShouldHideInStackTrace(std::span<const Attribute* const> attributes) {
    for (const Attribute* attribute : attributes) {
        if (!attribute) continue;
        if (const auto* hide = dynamic_cast<const HideInStackTrace*>(attribute)) {
            return hide->HideEverythingInside ? HideOption::HideEverythingInside : HideOption::HideOnlyThis;
        }
        const std::string_view name = attribute->TypeName();
        if (ContainsIgnoringCase(name, "HideInCallstack") || ContainsIgnoringCase(name, "HideInConsole") ||
            ContainsIgnoringCase(name, "StackTraceHidden")) {
            return HideOption::HideOnlyThis;
        }
    }
    return HideOption::NotHide;
}

// Worked out on the first call and then fixed, so a later change of working directory has no
// effect. If the directory cannot be read, the folder is empty and paths are printed in full.
const std::string& Analyzer::GetProjectFolder() {
    static const std::string folder = [] {
        std::error_code error;
        const std::filesystem::path cwd = std::filesystem::current_path(error);
        if (error) return std::string();
        std::string text = cwd.string();
        std::replace(text.begin(), text.end(), '\\', '/');
        return text + "/";
    }();
    return folder;
}

// ---- SlowStackTraceWrapper ---------------------------------------------------

// Not inlined, so that skipping one frame skips exactly this constructor.
[[gnu::noinline]] StackFrameHelper::SlowStackTraceWrapper::SlowStackTraceWrapper()
    : boost::stacktrace::stacktrace(1, static_cast<std::size_t>(-1)) {}

int StackFrameHelper::SlowStackTraceWrapper::FrameCount() const { return static_cast<int>(size()); }

// Uses the same helpers as BorrowedStackTrace, so a captured and a borrowed stack are formatted
// alike.
std::optional<MethodInfo> StackFrameHelper::SlowStackTraceWrapper::GetMethodForFrame(int frameIndex) const {
    return MethodOf((*this)[frameIndex]);
}

std::optional<std::string> StackFrameHelper::SlowStackTraceWrapper::GetFileNameForFrame(int frameIndex) const {
    return FileOf((*this)[frameIndex]);
}

int StackFrameHelper::SlowStackTraceWrapper::GetFileLineNumberForFrame(int frameIndex) const {
    return LineOf((*this)[frameIndex]);
}

// ---- StackTraceCapture -----------------------------------------------------------

StackTraceData::StackTraceData() = default;
StackTraceData::~StackTraceData() = default;

[[gnu::noinline]] void StackTraceData::Capture() {
    // Made here rather than inside make_unique, whose frame would otherwise
    // stand between the capture and the caller in unoptimised builds.
    SlowStackTraceWrapper captured;
    // The frames taken above move to the heap; a capture the record held before is freed.
    Helper = std::make_unique<SlowStackTraceWrapper>(std::move(captured));
}

// Frees the frames but keeps the record itself, ready for another Capture.
void StackTraceData::Reset() noexcept { Helper.reset(); }

void StackTraceData::AppendToString(std::string& result) const { result += Analyzer::ToString(*this); }

// Called for its side effect: it fixes the project folder at the current working directory.
void StackFrameHelper::StackTraceCapture::Initialize() { Analyzer::GetProjectFolder(); }

// The caller owns the record and hands it to ReleaseStackTrace for reuse; simply dropping it frees
// it instead.
std::unique_ptr<StackTraceData> StackFrameHelper::StackTraceCapture::GetStackTrace() {
    auto data = AllocStackTraceData();
    data->Capture();
    return data;
}

void StackFrameHelper::StackTraceCapture::ReleaseStackTrace(std::unique_ptr<StackTraceData> data) {
    if (!data) return;
    // Done before taking the lock, so that freeing a long trace does not hold up other threads and
    // no pooled record keeps its frames alive.
    data->Reset();
    Pool& pool = ThePool();
    std::lock_guard lock(pool.mutex);
    pool.records.push_back(std::move(data));
    while (pool.records.size() > kMaxPooled) pool.records.pop_back();
}

std::unique_ptr<StackTraceData> StackFrameHelper::StackTraceCapture::AllocStackTraceData() {
    Pool& pool = ThePool();
    std::lock_guard lock(pool.mutex);
    // Grows by a batch when empty. kPoolIncrement must be at least 1, because back() on an empty
    // vector is undefined.
    if (pool.records.empty()) pool.Grow(kPoolIncrement);
    auto data = std::move(pool.records.back());
    pool.records.pop_back();
    return data;
}

// Does not apply kMaxPooled: records beyond the limit stay until the next release trims them. A
// count of zero or less adds nothing.
void StackFrameHelper::StackTraceCapture::IncreasePool(int count) {
    Pool& pool = ThePool();
    std::lock_guard lock(pool.mutex);
    pool.Grow(count);
}

void StackFrameHelper::StackTraceCapture::ToUnsafeTextStackTrace(const StackTraceData& data, std::string& result) {
    data.AppendToString(result);
}

// A snapshot of the idle records; records handed out are not counted, and the number may change
// once the lock is gone.
std::size_t StackFrameHelper::StackTraceCapture::PooledCount() {
    Pool& pool = ThePool();
    std::lock_guard lock(pool.mutex);
    return pool.records.size();
}

// ---- StackFrameHelper ------------------------------------------------------------

std::atomic<bool> StackFrameHelper::_initialized{false};

std::string StackFrameHelper::GetStackTraceString() {
    EnsureInitialized();
    std::unique_ptr<StackTraceData> data = StackTraceCapture::GetStackTrace();
    std::string result;
    // Formatting allocates and may throw; the record goes back to the pool on that path too, and
    // the exception continues to the caller.
    try {
        data->AppendToString(result);
    } catch (...) {
        StackTraceCapture::ReleaseStackTrace(std::move(data));
        throw;
    }
    StackTraceCapture::ReleaseStackTrace(std::move(data));
    return result;
}

// The stack already exists, so neither a capture nor a pooled record is needed. The temporary
// wrapper lasts until ToString has returned its own string, and `stack` is read only during the
// call.
std::string StackFrameHelper::GetStackTraceString(const boost::stacktrace::stacktrace& stack) {
    EnsureInitialized();
    return Analyzer::ToString(BorrowedStackTrace(stack));
}

void StackFrameHelper::EnsureInitialized() {
    // The acquire here pairs with the release below, so a thread that sees true also sees the
    // finished setup. Two threads may both get past this test and run Initialize, but the folder
    // is still computed just once, as a function-local static.
    if (_initialized.load(std::memory_order_acquire)) return;
    StackTraceCapture::Initialize();
    _initialized.store(true, std::memory_order_release);
}

// Names must be spelled as Parse yields them: scopes joined by "::", template arguments included,
// ABI tags removed and no parameter list. May be called before the first trace.
void StackFrameHelper::AddAttribute(std::string name, std::unique_ptr<const Attribute> attribute) {
    Marks::Instance().AddAttribute(std::move(name), std::move(attribute));
}

// Accepts a type name or a full method name; the frame then appears without its file and line.
void StackFrameHelper::AddLogEntryPoint(std::string name) {
    Marks::Instance().AddLogEntryPoint(std::move(name));
}

}  // namespace Framework::Utility
