#pragma once

#include "framework/utility/Attribute.h"

#include <boost/stacktrace/stacktrace.hpp>

#include <atomic>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Framework::Utility {

// A stack as text, one line per frame, innermost first:
//   Ns.Type:Method(int, char const*) (at src/game/Type.cpp:42)
// A frame's demangled name "Ns::Type::Method" gives the namespace "Ns", the
// type "Type" and the method; file and line come from the debug information
// when there is some. Functions and types are marked by their demangled
// names (without parameters; template arguments are part of the name), since
// C++ code has no attributes to read. Callable from any thread.
class StackFrameHelper {
public:
    class StackTraceCapture;
    class StackTraceDataAnalyzer;
    class SlowStackTraceWrapper;

    StackFrameHelper() = delete;

    // The calling thread's stack, starting at the caller.
    static std::string GetStackTraceString();
    // A stack captured earlier, such as the one each of our exceptions carries.
    static std::string GetStackTraceString(const boost::stacktrace::stacktrace& stack);

    // The first call fixes the project folder cut from file names; later
    // calls do nothing.
    static void EnsureInitialized();

    // Attaches `attribute` to the function ("Ns::Type::Method") or the type
    // ("Ns::Type") of that name, for the rest of the process. A HideInStackTrace
    // hides; so does any attribute whose type name contains "HideInCallstack",
    // "HideInConsole" or "StackTraceHidden".
    static void AddAttribute(std::string name, std::unique_ptr<const Attribute> attribute);
    template <std::derived_from<Attribute> A>
    static void AddAttribute(std::string name, A attribute) {
        AddAttribute(std::move(name), std::unique_ptr<const Attribute>(std::make_unique<A>(std::move(attribute))));
    }

    // Names a type ("Engine::Debug": all its functions) or a function
    // ("Engine::Behaviour::print") as one of the engine's logging entry
    // points: their lines carry no file location.
    static void AddLogEntryPoint(std::string name);

private:
    static std::atomic<bool> _initialized;
};

// A pool of capture records; thread-safe.
class StackFrameHelper::StackTraceCapture {
public:
    static constexpr int kPoolIncrement = 32;
    static constexpr std::size_t kMaxPooled = 256;

    class StackTraceData {
    public:
        StackTraceData();
        ~StackTraceData();
        StackTraceData(const StackTraceData&) = delete;
        StackTraceData& operator=(const StackTraceData&) = delete;

        // Captures the calling thread's stack, starting at the caller.
        void Capture();
        void Reset() noexcept;
        // Appends the record's formatted text to `result`.
        void AppendToString(std::string& result) const;

        std::unique_ptr<SlowStackTraceWrapper> Helper;
    };

    StackTraceCapture() = delete;

    static void Initialize();

    // A record from the pool holding a fresh capture of the caller's stack.
    static std::unique_ptr<StackTraceData> GetStackTrace();
    static void ReleaseStackTrace(std::unique_ptr<StackTraceData> data);
    static std::unique_ptr<StackTraceData> AllocStackTraceData();
    static void IncreasePool(int count);
    static void ToUnsafeTextStackTrace(const StackTraceData& data, std::string& result);

    // Records waiting in the pool.
    static std::size_t PooledCount();
};

class StackFrameHelper::StackTraceDataAnalyzer {
public:
    enum class HideOption : std::int32_t { NotHide = 0, HideOnlyThis = 1, HideEverythingInside = 2 };

    // A frame's function taken apart from its demangled name: the enclosing
    // scopes (namespaces, then the declaring type), its own name and its
    // parameter types.
    struct MethodInfo {
        std::vector<std::string> Scopes;
        std::string Name;
        std::vector<std::string> ParameterTypes;

        bool HasDeclaringType() const noexcept { return !Scopes.empty(); }
        // "Ns::Type": the name marks are attached to.
        std::string DeclaringTypeName() const;
        // "Ns::Type::Method".
        std::string FullName() const;

        // None for a name with nothing to call the function by.
        static std::optional<MethodInfo> Parse(std::string_view demangled);
    };

    // One captured stack as the formatter reads it; frame 0 is the innermost.
    class IStackTrace {
    public:
        virtual ~IStackTrace() = default;
        virtual int FrameCount() const = 0;
        virtual std::optional<MethodInfo> GetMethodForFrame(int frameIndex) const = 0;
        virtual std::optional<std::string> GetFileNameForFrame(int frameIndex) const = 0;
        virtual int GetFileLineNumberForFrame(int frameIndex) const = 0;
    };

    StackTraceDataAnalyzer() = delete;

    static std::string ToString(const StackTraceCapture::StackTraceData& data);
    static std::string ToString(const IStackTrace& stackTrace);
    // Appends one line per written frame to `sb`.
    static void FormatStackTrace(const IStackTrace& stackTrace, std::string& sb);
    static HideOption ShouldHideInStackTrace(std::span<const Attribute* const> attributes);
    // The working directory with "/" at its end; empty when it cannot be read.
    static const std::string& GetProjectFolder();
};

// A capture of the current stack with file names and line numbers.
class StackFrameHelper::SlowStackTraceWrapper : public boost::stacktrace::stacktrace,
                                                public StackTraceDataAnalyzer::IStackTrace {
public:
    // Captures the stack of the caller of this constructor.
    SlowStackTraceWrapper();

    int FrameCount() const override;
    std::optional<StackTraceDataAnalyzer::MethodInfo> GetMethodForFrame(int frameIndex) const override;
    std::optional<std::string> GetFileNameForFrame(int frameIndex) const override;
    int GetFileLineNumberForFrame(int frameIndex) const override;
};

}  // namespace Framework::Utility
