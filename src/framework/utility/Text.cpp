/*
 * Expands composite formats in one left-to-right scan that copies literal runs and hands each
 * placeholder's value to its erased formatter. Both Format overloads end in FormatList, which
 * writes into a buffer kept per thread and nesting level, and turns a std::exception into a log
 * entry plus the raw format. AppendFormat does the parsing and lets exceptions through to its
 * caller. A FormatArg only points at its value, so the arguments must stay alive until the call
 * returns.
 */
#include "framework/utility/Text.h"

#include "framework/log/Log.h"
#include "framework/base/Exceptions.h"
#include "framework/base/Utf.h"

#include <deque>

namespace Framework::Utility {

namespace {

constexpr const char* kBadFormat = "Input string was not in a correct format.";
constexpr const char* kBadIndex =
    "Index (zero based) must be greater than or equal to zero and less than the size of the argument list.";
// Bounds of the index and width of one placeholder, as the platform has them.
constexpr int kMaxIndex = 1'000'000;
constexpr int kMaxWidth = 1'000'000;

// Leaves `pos` on the first character that is not a digit. Without a digit it returns 0, so
// callers test for one first. The limit is checked after each digit, which keeps the product far
// below int overflow: 999999 passes, 1000000 throws.
int ParseNumber(std::string_view format, std::size_t& pos, int limit) {
    int value = 0;
    while (pos < format.size() && format[pos] >= '0' && format[pos] <= '9') {
        value = value * 10 + (format[pos++] - '0');
        if (value >= limit) throw FormatException(kBadFormat);
    }
    return value;
}

void SkipSpaces(std::string_view format, std::size_t& pos) {
    while (pos < format.size() && format[pos] == ' ') ++pos;
}

void Pad(std::string& out, std::size_t count) { out.append(count, ' '); }

// Builders of this thread: one per nesting level, so an argument's own
// formatter may format again without clobbering the outer text.
struct Builders {
    // A deque keeps its elements in place when it grows at the end, so the pointer held by an
    // outer lease survives an inner one adding a level.
    std::deque<std::string> levels;
    // Leases alive on this thread; the levels below this index are in use.
    std::size_t depth = 0;
};

thread_local Builders tBuilders;

class BuilderLease {
public:
    BuilderLease() {
        if (tBuilders.levels.size() <= tBuilders.depth) {
            tBuilders.levels.emplace_back().reserve(1024);
        }
        mBuilder = &tBuilders.levels[tBuilders.depth++];
        mBuilder->clear();
    }
    // Leases are scoped locals, so they end in reverse order and the decrement frees the innermost
    // level, also when formatting throws.
    ~BuilderLease() { --tBuilders.depth; }
    BuilderLease(const BuilderLease&) = delete;
    BuilderLease& operator=(const BuilderLease&) = delete;

    std::string& Get() { return *mBuilder; }

private:
    std::string* mBuilder;
};

}  // namespace

void Text::AppendFormat(std::string& out, std::string_view format, std::span<const FormatArg> args) {
    std::size_t pos = 0;
    const std::size_t size = format.size();
    while (pos < size) {
        std::size_t brace = pos;
        while (brace < size && format[brace] != '{' && format[brace] != '}') ++brace;
        if (brace == size) {
            out.append(format.substr(pos));
            return;
        }
        out.append(format.substr(pos, brace - pos));
        pos = brace + 1;
        const char ch = format[brace];
        // A doubled brace writes one: "{{0}}" comes out as "{0}" and consumes no argument.
        if (pos < size && format[pos] == ch) {
            out.push_back(ch);
            ++pos;
            continue;
        }
        if (ch == '}') throw FormatException(kBadFormat);

        if (pos >= size || format[pos] < '0' || format[pos] > '9') throw FormatException(kBadFormat);
        const int index = ParseNumber(format, pos, kMaxIndex);
        SkipSpaces(format, pos);

        bool leftAlign = false;
        int width = 0;
        if (pos < size && format[pos] == ',') {
            ++pos;
            SkipSpaces(format, pos);
            if (pos < size && format[pos] == '-') {
                leftAlign = true;
                ++pos;
            }
            if (pos >= size || format[pos] < '0' || format[pos] > '9') throw FormatException(kBadFormat);
            width = ParseNumber(format, pos, kMaxWidth);
            SkipSpaces(format, pos);
        }

        // The specifier runs to the first '}' and may hold no '{'. "{0:}" gives an empty one, the
        // same as "{0}".
        std::string_view specifier;
        if (pos < size && format[pos] == ':') {
            const std::size_t start = ++pos;
            while (pos < size && format[pos] != '}') {
                if (format[pos] == '{') throw FormatException(kBadFormat);
                ++pos;
            }
            specifier = format.substr(start, pos - start);
        }
        // Catches both a placeholder cut off by the end of the text and stray characters, as in
        // "{0 x}".
        if (pos >= size || format[pos] != '}') throw FormatException(kBadFormat);
        ++pos;

        // Text written before a throw stays in `out`; a caller that needs all or nothing must use
        // its own buffer, as FormatList does.
        if (index >= static_cast<int>(args.size())) throw FormatException(kBadIndex);
        const FormatArg& arg = args[static_cast<std::size_t>(index)];
        const std::size_t start = out.size();
        arg.append(out, arg.value, specifier);
        if (width == 0) continue;
        // Width counts UTF-16 units rather than bytes and never truncates. "{0,5}" with 42 has
        // length 2, so three spaces are inserted at `start`; "{0,-5}" puts them after the number.
        const std::size_t length = Utf16Length(std::string_view(out).substr(start));
        if (length >= static_cast<std::size_t>(width)) continue;
        const std::size_t fill = static_cast<std::size_t>(width) - length;
        if (leftAlign) Pad(out, fill);
        else out.insert(start, fill, ' ');
    }
}

std::string Text::FormatList(std::string_view format, std::span<const FormatArg> args) {
    if (format.data() == nullptr) throw FrameworkException("Format is invalid.");
    try {
        BuilderLease lease;
        std::string& builder = lease.Get();
        AppendFormat(builder, format, args);
        // This has to be a copy, since the next call at this nesting level clears the builder.
        return builder;
    } catch (const std::exception& e) {
        // Unwinding has already ended the lease here, so logging that formats text can take the
        // same level again.
        Log::Exception(e);
        return std::string(format);
    }
}

std::string Text::Format(std::string_view format, const std::vector<std::any>* args) {
    if (format.data() == nullptr) throw FrameworkException("Format is invalid.");
    if (args == nullptr) throw FrameworkException("Args is invalid.");
    // Each entry points at an element of `args` and formats through TextFormatter<std::any>; the
    // vector must not change until FormatList returns.
    std::vector<FormatArg> list;
    list.reserve(args->size());
    for (const std::any& arg : *args) list.push_back(MakeFormatArg(arg));
    return FormatList(format, list);
}

}  // namespace Framework::Utility
