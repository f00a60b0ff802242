// corvel-pack: builds one content package from a source folder and its
// description.
#include "framework/base/Exceptions.h"
#include "platform/packages/ByteSource.h"
#include "platform/packages/build/PackageBuilder.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace {

// Printed as it stands. By the in-place rule in this text, the byte at position 11 of a bundle
// named "ui" is combined with key byte (11 + 2) mod 12 = 1; the key's 24 hex digits make up its 12
// bytes.
constexpr std::string_view kHelp = R"(usage: corvel-pack --source DIR --description FILE --out DIR [options]

Builds one content package: its bundles, the manifest with each bundle's
size, CRC-32 and SHA-256, the version file and the manifest's hash file.

  --source DIR        the folder the description's files are read from
  --description FILE  the package description (JSON; see below)
  --out DIR           writes DIR/host/ (every file, as a content server
                      serves them below its URL and resource version),
                      DIR/builtin/{Package}/ (the built-in bundles, shipped
                      under the built-in files path) and the built-in list
  --builtin-list FILE the built-in list to write (default
                      DIR/resources/BuildinFileManifest.asset); records of
                      other packages already in it are kept
  --keys FILE         the key file of the encrypted stored forms:
                      {"xor": "<2 hex digits>", "inPlace": "<24 hex digits>"}
  --help              this text

Description:
  {"package": "Main", "version": "1.0.0", "storedForm": "plain",
   "bundles": [{"name": "ui", "tags": ["Predownload"], "builtin": true,
                "assets": [{"location": "ui/hello", "kind": "text", "file": "hello.txt"}]}]}

  storedForm: plain, xor (every byte XOR one key byte), offset (32 leading
  bytes), in-place (XOR a 12-byte key at (position + bundle name length in
  UTF-16 units) mod 12). Bundles are encrypted unless "encrypted": false.
  A bundle marked "raw": true holds one file of kind raw, stored as it is.

  Asset kinds and their members:
    text, bytes, data, texture, template, scene, raw   "file"
    sprite          "texture" (a texture's location), "rect" [x, y, w, h]
    atlas, sheet    "texture", "sprites" [{"name": "...", "rect": [...]}]
    material        "shader", "properties" {name: number | [r, g, b, a]},
                    "textures" {name: texture location}

  Names (locations, bundles, files, versions) are letters, digits, '.', '_'
  and '-', in parts joined by '/'; no part is empty, "." or "..".
The same input builds the same bytes.
)";

// Returns the exit status instead of ending the process, so main has to return the result. Status
// 2 marks a bad command line, while 1 is kept for failures of the build itself.
int Usage(const std::string& message) {
    std::fprintf(stderr, "corvel-pack: %s\nTry corvel-pack --help.\n", message.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // Keyed by the option's name with its dashes: "--out dist" is stored as "--out" with value
    // "dist". Giving an option twice keeps the last value.
    std::map<std::string, std::string> options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Looked at only where an option name is expected; in "--source --help" the second word is
        // taken as the folder.
        if (arg == "--help" || arg == "-h") {
            std::fwrite(kHelp.data(), 1, kHelp.size(), stdout);
            return 0;
        }
        // Unknown names are refused before their value is looked at, so the message names the
        // argument at fault even when it is the last one.
        if (arg != "--source" && arg != "--description" && arg != "--out" && arg != "--builtin-list" && arg != "--keys") {
            return Usage("unknown argument " + std::string(arg));
        }
        if (i + 1 >= argc) return Usage(std::string(arg) + " needs a value");
        options[std::string(arg)] = argv[++i];
    }
    // Done after the loop, so the options may come in any order. The first one missing in this
    // sequence is reported, and nothing has been read or written yet.
    for (const char* required : {"--source", "--description", "--out"}) {
        if (!options.contains(required)) return Usage(std::string(required) + " is missing");
    }
    try {
        namespace fs = std::filesystem;
        Packages::StoredFormKeys keys;
        // Without the option the keys stay default-constructed. Reading happens inside the try
        // block, so an exception from it becomes a message and status 1.
        if (options.contains("--keys")) keys = Packages::ReadKeyFile(options["--keys"]);
        const fs::path descriptionFile = options["--description"];
        const auto description = Packages::ReadFileBytes(descriptionFile);
        // The description is passed as a view of the bytes just read, without a copy, so
        // `description` has to stay alive during the call.
        const auto package = Packages::BuildPackage(
            options["--source"], std::string_view(reinterpret_cast<const char*>(description.data()), description.size()),
            descriptionFile.filename().string(), keys);
        const fs::path out = options["--out"];
        // With "--out dist" the three targets are dist/host, dist/builtin and
        // dist/resources/BuildinFileManifest.asset. The last can be moved elsewhere by its own
        // option, and its default name is also spelled out in kHelp, so both have to change
        // together.
        Packages::PackageOutputs outputs{out / "host", out / "builtin",
                                         options.contains("--builtin-list") ? fs::path(options["--builtin-list"])
                                                                            : out / "resources" / "BuildinFileManifest.asset"};
        // Writing is a separate step after the build: if BuildPackage throws, this call is never
        // reached and existing outputs are not touched by it.
        Packages::WritePackage(package, outputs);
        std::printf("corvel-pack: %s %s, %zu bundles, %zu assets\n", package.manifest.package.c_str(),
                    package.manifest.version.c_str(), package.manifest.bundles.size(), package.manifest.assets.size());
        return 0;
    } catch (const std::exception& e) {
        // Errors from reading, building and writing all end up here, as long as they derive from
        // std::exception. The summary line above is printed only once WritePackage has returned,
        // so a script can rely on it as well as on status 0.
        std::fprintf(stderr, "corvel-pack: %s\n", e.what());
        return 1;
    }
}
