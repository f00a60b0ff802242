// Composite formats reach the formatter from translated texts: any format
// either formats or raises FormatException, and a format the formatter
// accepts gives the same text through both entry points.

#include "framework/base/Exceptions.h"
#include "framework/utility/Text.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using Framework::Utility::FormatArg;
    using Framework::Utility::MakeFormatArg;
    using Framework::Utility::Text;

    const std::string_view format(reinterpret_cast<const char*>(data), size);
    const int number = -1234567;
    const double real = 1234.5678;
    const float single = 0.1f;
    const std::string text = "text";
    const bool flag = true;
    const FormatArg args[] = {MakeFormatArg(number), MakeFormatArg(real), MakeFormatArg(single),
                              MakeFormatArg(text), MakeFormatArg(flag), MakeFormatArg(nullptr)};

    std::string direct;
    bool accepted = true;
    try {
        Text::AppendFormat(direct, format, args);
    } catch (const Framework::FormatException&) {
        accepted = false;
    }
    // With no log sink registered the failure report goes nowhere.
    const std::string reported = Text::FormatList(format, args);
    if (accepted ? reported != direct : reported != format) std::abort();
    return 0;
}
