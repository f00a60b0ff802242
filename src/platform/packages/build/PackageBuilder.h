#pragma once

#include "platform/packages/Manifest.h"
#include "platform/packages/StoredForm.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace Packages {

// A package description, JSON:
//   {"package": "Main", "version": "1.0.0", "storedForm": "plain",
//    "bundles": [{"name": "ui", "tags": ["Predownload"], "builtin": true,
//                 "assets": [{"location": "ui/hello", "kind": "text", "file": "hello.txt"}, ...]}]}
// "storedForm" is one of "plain", "xor", "offset", "in-place" (default
// "plain"); a bundle is encrypted in it unless it says "encrypted": false.
// A bundle with "raw": true holds one asset of kind "raw". Per kind:
//   text, bytes, data, texture, template, scene, raw   "file" (in the source folder)
//   sprite     "texture" (location), "rect" [x, y, w, h] (default: the whole texture)
//   atlas, sheet  "texture", "sprites" [{"name": "a", "rect": [...]}, ...]
//   material   "shader", "properties" {name: number or [r, g, b, a]}, "textures" {name: location}
struct BuiltBundle {
    BundleInfo info;
    std::vector<std::uint8_t> bytes;  // as stored
};

struct BuiltPackage {
    Manifest manifest;
    std::string manifestText;
    std::vector<BuiltBundle> bundles;  // in manifest order
};

// Builds in memory. Raises Framework::FormatException naming the
// description's place or the source file on the first fault.
// `storedForm`, when given, replaces the description's (the editor
// simulation builds plain).
BuiltPackage BuildPackage(const std::filesystem::path& sourceFolder, std::string_view description,
                          std::string_view descriptionName, const StoredFormKeys& keys,
                          std::optional<StoredForm> storedForm = std::nullopt);

struct PackageOutputs {
    std::filesystem::path hostFolder;     // every file, as the content server serves them
    std::filesystem::path builtinFolder;  // {Package}/ with the built-in bundles
    std::filesystem::path builtinList;    // "BuildinFileManifest.asset", merged with the other packages' records
};

// Writes the three folders' files, each through a temporary file and a
// rename. The built-in list keeps the records of other packages.
void WritePackage(const BuiltPackage& package, const PackageOutputs& outputs);

}  // namespace Packages
