#pragma once

#include <string_view>

namespace Framework::Http {

// The response types a request may ask for. Only "text" and "json" ask for
// the body as text; every other value, known or not, asks for bytes.
struct HttpResponseType {
    static constexpr std::string_view ArrayBuffer = "arraybuffer";
    static constexpr std::string_view Blob = "blob";
    static constexpr std::string_view Json = "json";
    static constexpr std::string_view Text = "text";
    static constexpr std::string_view FormData = "formdata";

    // Exact comparison: "JSON" asks for bytes.
    static constexpr bool IsText(std::string_view responseType) noexcept {
        return responseType == Text || responseType == Json;
    }
};

}  // namespace Framework::Http
