#pragma once

#include "framework/base/Object.h"

#include <nlohmann/json.hpp>

#include "platform/engine/asset/Sprite.h"
#include "platform/engine/asset/Texture2D.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// A file of the built-in resources as text and as bytes.
class TextAsset : public Framework::Object {
public:
    TextAsset(std::string name, std::vector<std::uint8_t> bytes);

    // The file name without its extension.
    const std::string& Name() const noexcept { return mName; }
    const std::vector<std::uint8_t>& Bytes() const noexcept { return mBytes; }
    // The bytes as UTF-8 text, without a leading byte-order mark.
    std::string_view Text() const noexcept;

private:
    std::string mName;
    std::vector<std::uint8_t> mBytes;
};

// A data asset of the built-in resources: a record authored as JSON, which
// its reader maps onto its own fields.
class DataAsset : public Framework::Object {
public:
    DataAsset(std::string name, nlohmann::json data);

    const std::string& Name() const noexcept { return mName; }
    const nlohmann::json& Data() const noexcept { return mData; }

private:
    std::string mName;
    nlohmann::json mData;
};

// The resources built into the application, read from one folder. A
// resource is named by its path below the folder with '/' and without the
// file's extension ("Config/English" is "Config/English.json"). Data assets
// are the files with the extension ".asset"; text assets any other file.
// Paths that are absolute or step outside the folder name nothing.
class BuiltinResources {
public:
    static std::shared_ptr<const TextAsset> LoadTextAsset(std::string_view path);
    // Raises FormatException when the file is not JSON.
    static std::shared_ptr<const DataAsset> LoadDataAsset(std::string_view path);
    // A ".png" file decoded; raises FormatException when it is no PNG.
    static std::shared_ptr<Texture2D> LoadTexture2D(std::string_view path);
    // The same image as one sprite covering it whole.
    static std::shared_ptr<Sprite> LoadSprite(std::string_view path);

    // Until set (or when set to an empty path), the folder "Resources" in
    // the application's data path.
    static std::filesystem::path Root();
    static void SetRoot(std::filesystem::path folder);
};

}  // namespace Engine
