/*
 * Builds a package from a JSON description and a source folder, then writes it out. BuildPackage
 * runs one Builder: a first pass over the bundles collects textures and their sizes, a second
 * checks the assets, packs and encodes the bundles and records their checksums, and the finished
 * manifest is parsed back as a last check. The texture table and dependency lists carry facts
 * between these steps. Results stay in memory, so a bad description raises before any output file
 * is touched; WritePackage does the writing, each file through a temporary one.
 */
#include "platform/packages/build/PackageBuilder.h"

#include "framework/base/Exceptions.h"
#include "framework/base/Utf.h"
#include "platform/packages/Bundle.h"
#include "platform/packages/ByteSource.h"
#include "platform/packages/Digest.h"
#include "platform/packages/Names.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <set>
#include <unistd.h>

namespace Packages {
namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

constexpr std::uint32_t kMaxTextureSide = 16384;

[[noreturn]] void Fail(std::string_view place, const std::string& what) {
    throw Framework::FormatException(std::string(place) + ": " + what);
}

std::string_view AsText(const std::vector<std::uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

struct Size2 {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Width and height from a PNG's header chunk.
Size2 PngSize(const std::vector<std::uint8_t>& png, std::string_view place) {
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // 33 bytes are the 8-byte signature plus the whole IHDR chunk: 4 of length, 4 of type, 13 of
    // data and 4 of checksum. The type thus starts at 12 and the width at 16, and the size test
    // must come first because the reads after it rely on it.
    if (png.size() < 33 || !std::equal(std::begin(kSignature), std::end(kSignature), png.begin()) ||
        std::string_view(reinterpret_cast<const char*>(png.data() + 12), 4) != "IHDR") {
        Fail(place, "not a PNG image");
    }
    auto be32 = [&](std::size_t at) {
        // The shifted bytes are widened first, as a byte of 0x80 or more shifted by 24 would not
        // fit an int. Bytes 00 00 04 00 give 1024.
        return std::uint32_t{png[at]} << 24 | std::uint32_t{png[at + 1]} << 16 | std::uint32_t{png[at + 2]} << 8 | png[at + 3];
    };
    const Size2 size{be32(16), be32(20)};
    if (size.width == 0 || size.height == 0 || size.width > kMaxTextureSide || size.height > kMaxTextureSide) {
        Fail(place, "image of " + std::to_string(size.width) + "x" + std::to_string(size.height) + " pixels is out of range");
    }
    return size;
}

const Json& Member(const Json& object, std::string_view key, const std::string& place) {
    auto it = object.find(key);
    if (it == object.end()) Fail(place + "." + std::string(key), "missing");
    return *it;
}

std::string TextMember(const Json& object, std::string_view key, const std::string& place) {
    const Json& v = Member(object, key, place);
    if (!v.is_string()) Fail(place + "." + std::string(key), "expected text");
    return v.get<std::string>();
}

std::string NameMember(const Json& object, std::string_view key, const std::string& place) {
    std::string name = TextMember(object, key, place);
    CheckName(name, place + "." + std::string(key));
    return name;
}

bool FlagMember(const Json& object, std::string_view key, bool fallback, const std::string& place) {
    auto it = object.find(key);
    if (it == object.end()) return fallback;
    if (!it->is_boolean()) Fail(place + "." + std::string(key), "expected true or false");
    return it->get<bool>();
}

// Refuses members outside `allowed`, so a misspelling such as "encryptd" is reported instead of
// quietly falling back to a default. It is also the check that the value is an object at all.
void CheckKeys(const Json& object, std::initializer_list<std::string_view> allowed, const std::string& place) {
    if (!object.is_object()) Fail(place, "expected an object");
    for (const auto& [key, value] : object.items()) {
        if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) Fail(place + "." + key, "unknown member");
    }
}

Json Rect(const Json& value, Size2 texture, const std::string& place) {
    if (!value.is_array() || value.size() != 4) Fail(place, "expected [x, y, width, height]");
    std::int64_t r[4];
    for (int i = 0; i < 4; ++i) {
        if (!value[i].is_number_integer()) Fail(place, "expected whole numbers");
        r[i] = value[i].get<std::int64_t>();
    }
    // A rect may touch the texture's border but not cross it: in a 256x128 texture [192, 64, 64,
    // 64] ends at 256 and 128 and passes, while [200, 0, 64, 64] ends at 264 and fails.
    if (r[0] < 0 || r[1] < 0 || r[2] <= 0 || r[3] <= 0 || r[0] + r[2] > texture.width || r[1] + r[3] > texture.height) {
        Fail(place, "rect lies outside the " + std::to_string(texture.width) + "x" + std::to_string(texture.height) +
                        " texture");
    }
    return Json::array({r[0], r[1], r[2], r[3]});
}

struct TextureRef {
    std::string bundle;
    Size2 size;
};

// Holds the state of a single build. The texture table and dependency lists fill up during Run and
// are not reset, so an object serves one call.
class Builder {
public:
    Builder(const fs::path& source, std::string_view descriptionName, const StoredFormKeys& keys,
            std::optional<StoredForm> storedForm)
        : mSource(source), mPlace(descriptionName), mKeys(keys), mStoredForm(storedForm) {}

    BuiltPackage Run(std::string_view descriptionText) {
        if (descriptionText.size() > kMaxManifestSize) Fail(mPlace, "too large");
        const Json d = Json::parse(descriptionText, nullptr, false);
        if (d.is_discarded()) Fail(mPlace, "not JSON");
        CheckKeys(d, {"package", "version", "storedForm", "bundles"}, mPlace);
        BuiltPackage out;
        Manifest& m = out.manifest;
        m.package = NameMember(d, "package", mPlace);
        m.version = NameMember(d, "version", mPlace);
        if (m.package.find('/') != std::string::npos) Fail(mPlace + ".package", "no '/' in a package name");
        if (m.version.find('/') != std::string::npos) Fail(mPlace + ".version", "no '/' in a version");
        if (d.contains("storedForm")) {
            const auto form = StoredFormFromName(TextMember(d, "storedForm", mPlace));
            if (!form) Fail(mPlace + ".storedForm", "expected plain, xor, offset or in-place");
            m.storedForm = *form;
        }
        // Comes after the description's form has been read, so the caller's choice wins but an
        // unknown name in the description still fails.
        if (mStoredForm) m.storedForm = *mStoredForm;
        const Json& bundles = Member(d, "bundles", mPlace);
        if (!bundles.is_array() || bundles.empty()) Fail(mPlace + ".bundles", "expected a list of bundles");

        // Textures first: the other kinds refer to them by location.
        for (std::size_t b = 0; b < bundles.size(); ++b) {
            const std::string at = mPlace + ".bundles[" + std::to_string(b) + "]";
            CheckKeys(bundles[b], {"name", "tags", "builtin", "encrypted", "raw", "assets"}, at);
            const std::string name = NameMember(bundles[b], "name", at);
            const Json& assets = Member(bundles[b], "assets", at);
            if (!assets.is_array() || assets.empty()) Fail(at + ".assets", "expected a list of assets");
            for (std::size_t a = 0; a < assets.size(); ++a) {
                const std::string aat = at + ".assets[" + std::to_string(a) + "]";
                if (!assets[a].is_object()) Fail(aat, "expected an object");
                if (TextMember(assets[a], "kind", aat) != "texture") continue;
                const std::string location = NameMember(assets[a], "location", aat);
                const auto png = ReadSource(assets[a], aat);
                // The image is read here just for its size; Payload reads it again for the bundle.
                // A repeated location overwrites its entry for now, as the second pass refuses
                // repeats.
                mTextures[location] = {name, PngSize(png, aat + ".file")};
            }
        }

        std::set<std::string> bundleNames;
        std::set<std::string> locations;
        for (std::size_t b = 0; b < bundles.size(); ++b) {
            const std::string at = mPlace + ".bundles[" + std::to_string(b) + "]";
            const Json& desc = bundles[b];
            BuiltBundle built;
            BundleInfo& info = built.info;
            info.name = NameMember(desc, "name", at);
            if (info.name.find('/') != std::string::npos) Fail(at + ".name", "no '/' in a bundle name");
            if (!bundleNames.insert(info.name).second) Fail(at + ".name", "bundle listed twice");
            if (desc.contains("tags")) {
                const Json& tags = desc["tags"];
                if (!tags.is_array()) Fail(at + ".tags", "expected a list");
                for (std::size_t t = 0; t < tags.size(); ++t) {
                    const std::string tat = at + ".tags[" + std::to_string(t) + "]";
                    if (!tags[t].is_string()) Fail(tat, "expected text");
                    CheckName(tags[t].get<std::string>(), tat);
                    info.tags.push_back(tags[t].get<std::string>());
                }
            }
            info.builtin = FlagMember(desc, "builtin", false, at);
            info.raw = FlagMember(desc, "raw", false, at);
            // Without an "encrypted" member a bundle follows the package: encrypted when the form
            // is not plain and the bundle is not raw. The last operand clears the flag under the
            // plain form, even where the description says true.
            info.encrypted = FlagMember(desc, "encrypted", m.storedForm != StoredForm::Plain && !info.raw, at) &&
                             m.storedForm != StoredForm::Plain;
            // A description that is stored plain by its own choice and marks a bundle encrypted
            // contradicts itself and fails. When the caller supplied the form, the flag is just
            // dropped, so the same description can also be built plain.
            if (!mStoredForm && FlagMember(desc, "encrypted", false, at) && m.storedForm == StoredForm::Plain) {
                Fail(at + ".encrypted", "the package is stored plain");
            }
            if (info.encrypted && info.raw) Fail(at + ".encrypted", "a raw file is loaded by its path and is never encrypted");

            // operator[] on a const object needs the member to exist; the first pass has
            // established that, and that the list is not empty.
            const Json& assets = desc["assets"];
            if (info.raw && assets.size() != 1) Fail(at + ".assets", "a raw bundle holds exactly one file");
            BundleWriter writer;
            std::vector<std::uint8_t> rawBytes;
            std::string rawExtension;
            for (std::size_t a = 0; a < assets.size(); ++a) {
                const std::string aat = at + ".assets[" + std::to_string(a) + "]";
                AssetInfo asset;
                asset.location = NameMember(assets[a], "location", aat);
                if (!locations.insert(asset.location).second) Fail(aat + ".location", "asset listed twice");
                const auto kind = AssetKindFromName(TextMember(assets[a], "kind", aat));
                if (!kind) Fail(aat + ".kind", "unknown kind");
                asset.kind = *kind;
                asset.bundle = info.name;
                if (info.raw != (asset.kind == AssetKind::RawFile)) {
                    Fail(aat + ".kind", "raw files go alone into bundles marked raw");
                }
                if (info.raw) {
                    CheckKeys(assets[a], {"location", "kind", "file"}, aat);
                    // Raw bytes go around the writer: the file itself, without a container,
                    // becomes the stored bundle.
                    rawBytes = ReadSource(assets[a], aat);
                    rawExtension = fs::path(TextMember(assets[a], "file", aat)).extension().string();
                } else {
                    // Payload also fills asset.subAssets and the manifest's atlas list, so it must
                    // run before the asset is moved into the manifest.
                    writer.Add(asset.location, asset.kind, Payload(assets[a], asset, info, m, aat));
                }
                out.manifest.assets.push_back(std::move(asset));
            }
            const std::vector<std::uint8_t> plain = info.raw ? std::move(rawBytes) : writer.Finish();
            built.bytes = info.encrypted ? EncodeStoredForm(m.storedForm, mKeys, info.name, plain) : plain;
            // Size and checksums describe the stored bytes, after any encoding, since those are
            // what ends up in the file.
            info.size = built.bytes.size();
            info.crc32 = Crc32(built.bytes);
            info.sha256 = Sha256Hex(built.bytes);
            // A raw file keeps its extension, so "table.bin" stays a ".bin". The "x" gives the
            // check a full name to judge; an extension that is missing or has characters a name
            // may not contain becomes ".bundle".
            if (!info.raw || !IsValidName("x" + rawExtension) || rawExtension.empty()) rawExtension = ".bundle";
            // The first 32 of the digest's 64 digits go into the name, so changed content gets a
            // new file name. Bundle "ui" becomes "ui_", 32 digits and ".bundle".
            info.fileName = info.name + "_" + info.sha256.substr(0, 32) + rawExtension;
            // `info` refers into `built`, so it is copied before `built` is moved.
            m.bundles.push_back(info);
            out.bundles.push_back(std::move(built));
        }
        // Dependencies as they were found, now that every bundle is known.
        for (std::size_t i = 0; i < m.bundles.size(); ++i) {
            // operator[] yields an empty list for a bundle that refers to no other. Both copies of
            // the info are updated to keep them equal.
            m.bundles[i].dependencies = mDependencies[m.bundles[i].name];
            out.bundles[i].info.dependencies = m.bundles[i].dependencies;
        }
        // The manifest is complete only here, dependencies included. Reading the text back also
        // applies ParseManifest's caps, such as the 4096 tags of one bundle, which the steps above
        // do not count.
        out.manifestText = WriteManifest(m);
        // The manifest reader is the judge of what was built.
        if (ParseManifest(out.manifestText, "built manifest") != m) Fail(mPlace, "the built manifest does not read back");
        return out;
    }

private:
    // The name check refuses ".." parts and a leading '/', so the joined path is spelled as one
    // below the source folder.
    std::vector<std::uint8_t> ReadSource(const Json& asset, const std::string& place) {
        const std::string file = NameMember(asset, "file", place);
        const fs::path path = mSource / file;
        std::error_code ec;
        // With `ec`, a path that cannot be examined counts as no file instead of raising a
        // filesystem error; folders are refused too.
        if (!fs::is_regular_file(path, ec)) Fail(place + ".file", "no file \"" + file + "\" in the source folder");
        auto bytes = ReadFileBytes(path);
        if (bytes.size() > kMaxEntrySize) Fail(place + ".file", "over the size cap");
        return bytes;
    }

    // Looks up a texture and, on the way, records that `bundle` depends on the texture's bundle,
    // once however often it is used. A texture in the same bundle records nothing. The returned
    // reference stays valid because entries of a std::map do not move.
    const TextureRef& Texture(const Json& object, const std::string& key, const std::string& place, const std::string& bundle) {
        const std::string location = NameMember(object, key, place);
        auto it = mTextures.find(location);
        if (it == mTextures.end()) Fail(place + "." + key, "no texture asset \"" + location + "\"");
        if (it->second.bundle != bundle) {
            auto& deps = mDependencies[bundle];
            if (std::find(deps.begin(), deps.end(), it->second.bundle) == deps.end()) deps.push_back(it->second.bundle);
        }
        return it->second;
    }

    // Checks the sprite list of a sheet or an atlas and returns it as payload JSON. It writes to
    // two other places too: each name goes into info.subAssets, and for an atlas also into the
    // manifest's sprite-to-atlas list.
    Json Sprites(const Json& asset, Size2 texture, AssetInfo& info, Manifest& m, bool atlas, const std::string& place) {
        const Json& sprites = Member(asset, "sprites", place);
        if (!sprites.is_array() || sprites.empty()) Fail(place + ".sprites", "expected a list of sprites");
        Json out = Json::array();
        for (std::size_t s = 0; s < sprites.size(); ++s) {
            const std::string sat = place + ".sprites[" + std::to_string(s) + "]";
            CheckKeys(sprites[s], {"name", "rect"}, sat);
            const std::string name = NameMember(sprites[s], "name", sat);
            if (std::find(info.subAssets.begin(), info.subAssets.end(), name) != info.subAssets.end()) {
                Fail(sat + ".name", "sprite listed twice");
            }
            info.subAssets.push_back(name);
            out.push_back({{"name", name}, {"rect", Rect(Member(sprites[s], "rect", sat), texture, sat + ".rect")}});
            if (atlas) {
                // Sprite names are unique over all atlases of the package, since the manifest maps
                // a name to one atlas. Names in sheets are not compared with them.
                for (const auto& [sprite, owner] : m.spriteAtlases) {
                    if (sprite == name) Fail(sat + ".name", "sprite already in atlas \"" + owner + "\"");
                }
                m.spriteAtlases.emplace_back(name, info.location);
            }
        }
        return out;
    }

    // Gives the bytes to pack for one asset. Kinds backed by a file return its bytes unchanged,
    // some after a look at the content; sprites, atlases, sheets and materials collect a JSON
    // object in `meta` and leave the switch to have it written out.
    std::vector<std::uint8_t> Payload(const Json& asset, AssetInfo& info, const BundleInfo& bundle, Manifest& m,
                                      const std::string& place) {
        Json meta;
        switch (info.kind) {
            case AssetKind::Text: {
                CheckKeys(asset, {"location", "kind", "file"}, place);
                auto bytes = ReadSource(asset, place);
                if (!Framework::IsValidUtf8(AsText(bytes))) Fail(place + ".file", "not UTF-8 text");
                return bytes;
            }
            case AssetKind::Bytes:
                CheckKeys(asset, {"location", "kind", "file"}, place);
                return ReadSource(asset, place);
            case AssetKind::Data: {
                CheckKeys(asset, {"location", "kind", "file"}, place);
                auto bytes = ReadSource(asset, place);
                // The parse is only a test; the original bytes are packed, so spacing and member
                // order survive.
                if (Json::parse(AsText(bytes), nullptr, false).is_discarded()) Fail(place + ".file", "not JSON");
                return bytes;
            }
            case AssetKind::Texture:
                CheckKeys(asset, {"location", "kind", "file"}, place);
                return ReadSource(asset, place);
            case AssetKind::Template:
            case AssetKind::Scene: {
                CheckKeys(asset, {"location", "kind", "file"}, place);
                auto bytes = ReadSource(asset, place);
                const Json scene = Json::parse(AsText(bytes), nullptr, false);
                // The tests run in this order because operator[] on a const object needs the
                // member to be there.
                if (!scene.is_object() || !scene.contains("objects") || !scene["objects"].is_array()) {
                    Fail(place + ".file", "not a scene description");
                }
                if (info.kind == AssetKind::Template && scene["objects"].size() != 1) {
                    Fail(place + ".file", "a template has exactly one root object");
                }
                return bytes;
            }
            case AssetKind::Sprite: {
                CheckKeys(asset, {"location", "kind", "texture", "rect"}, place);
                const auto& texture = Texture(asset, "texture", place, bundle.name);
                // Stands in for a missing "rect": in a 256x128 texture the sprite then covers [0,
                // 0, 256, 128].
                const Json whole = Json::array({0, 0, texture.size.width, texture.size.height});
                meta = {{"texture", asset["texture"]},
                        {"rect", Rect(asset.contains("rect") ? asset["rect"] : whole, texture.size, place + ".rect")}};
                break;
            }
            case AssetKind::SpriteAtlas:
            case AssetKind::SpriteSheet: {
                CheckKeys(asset, {"location", "kind", "texture", "sprites"}, place);
                const auto& texture = Texture(asset, "texture", place, bundle.name);
                meta = {{"texture", asset["texture"]},
                        {"sprites", Sprites(asset, texture.size, info, m, info.kind == AssetKind::SpriteAtlas, place)}};
                break;
            }
            case AssetKind::Material: {
                CheckKeys(asset, {"location", "kind", "shader", "properties", "textures"}, place);
                meta["shader"] = TextMember(asset, "shader", place);
                // Both objects are set even when the description has neither, so the payload's
                // shape does not vary.
                meta["properties"] = Json::object();
                meta["textures"] = Json::object();
                if (asset.contains("properties")) {
                    const Json& props = asset["properties"];
                    if (!props.is_object()) Fail(place + ".properties", "expected an object");
                    for (const auto& [name, value] : props.items()) {
                        const std::string pat = place + ".properties." + name;
                        CheckName(name, pat);
                        const bool colour = value.is_array() && value.size() == 4 &&
                                            std::all_of(value.begin(), value.end(), [](const Json& v) { return v.is_number(); });
                        if (!value.is_number() && !colour) Fail(pat, "expected a number or [r, g, b, a]");
                        meta["properties"][name] = value;
                    }
                }
                if (asset.contains("textures")) {
                    const Json& textures = asset["textures"];
                    if (!textures.is_object()) Fail(place + ".textures", "expected an object");
                    for (const auto& [name, value] : textures.items()) {
                        CheckName(name, place + ".textures." + name);
                        // Called for its effects: it refuses an unknown texture and records the
                        // dependency. The size it gives access to is not needed.
                        Texture(textures, name, place + ".textures", bundle.name);
                        meta["textures"][name] = value;
                    }
                }
                break;
            }
            // Run does not get here with a raw file, since it stores raw bundles without calling
            // Payload.
            case AssetKind::RawFile:
                break;
        }
        // Compact text with members in the order set above, so the same description gives the same
        // bytes and the same hash.
        const std::string text = meta.dump();
        return {text.begin(), text.end()};
    }

    fs::path mSource;
    std::string mPlace;
    // Borrowed: the keys must outlive the Builder.
    const StoredFormKeys& mKeys;
    std::optional<StoredForm> mStoredForm;
    std::map<std::string, TextureRef> mTextures;
    // Bundle name to the other bundles whose textures it uses; copied into the manifest once the
    // second pass is done.
    std::map<std::string, std::vector<std::string>> mDependencies;
};

void WriteFileAtomically(const fs::path& file, std::span<const std::uint8_t> bytes) {
    fs::create_directories(file.parent_path());
    // The temporary file sits in the target's own folder so that the rename stays within one file
    // system; the process id keeps two processes from sharing a temporary name.
    const fs::path temp = file.parent_path() / ("." + file.filename().string() + "." + std::to_string(::getpid()) + ".tmp");
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        // Checked after close, which flushes, so a full disk is noticed before the rename. A
        // failed open shows up here too.
        if (!out) throw std::runtime_error("cannot write " + temp.string());
    }
    // On POSIX the rename replaces an existing file in one step, so readers find the old content
    // or the new, never a part of it.
    fs::rename(temp, file);
}

void WriteFileAtomically(const fs::path& file, std::string_view text) {
    WriteFileAtomically(file, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace

BuiltPackage BuildPackage(const fs::path& sourceFolder, std::string_view description, std::string_view descriptionName,
                          const StoredFormKeys& keys, std::optional<StoredForm> storedForm) {
    return Builder(sourceFolder, descriptionName, keys, storedForm).Run(description);
}

void WritePackage(const BuiltPackage& package, const PackageOutputs& outputs) {
    const Manifest& m = package.manifest;
    // The hash must cover exactly the bytes written as the manifest below, hence manifestText and
    // not a fresh serialisation.
    const std::string hash =
        Sha256Hex(std::span(reinterpret_cast<const std::uint8_t*>(package.manifestText.data()), package.manifestText.size()));
    const fs::path builtinFolder = outputs.builtinFolder / m.package;
    for (const fs::path& folder : {outputs.hostFolder, builtinFolder}) {
        WriteFileAtomically(folder / VersionFileName(m.package), m.version);
        WriteFileAtomically(folder / ManifestFileName(m.package, m.version), package.manifestText);
        WriteFileAtomically(folder / HashFileName(m.package, m.version), hash);
    }
    std::vector<BuiltinFile> list;
    std::error_code ec;
    // The built-in list is shared between packages. Entries of other packages are kept, while this
    // package's old ones are dropped and replaced by those of the current build; a missing list
    // starts empty.
    if (fs::exists(outputs.builtinList, ec)) {
        const auto bytes = ReadFileBytes(outputs.builtinList);
        for (auto& f : ParseBuiltinList(AsText(bytes), outputs.builtinList.string())) {
            if (f.packageName != m.package) list.push_back(std::move(f));
        }
    }
    for (const auto& b : package.bundles) {
        WriteFileAtomically(outputs.hostFolder / b.info.fileName, b.bytes);
        // The host folder gets every bundle; only built-in ones are copied to the second folder
        // and listed.
        if (!b.info.builtin) continue;
        WriteFileAtomically(builtinFolder / b.info.fileName, b.bytes);
        list.push_back({m.package, b.info.fileName, std::to_string(b.info.crc32)});
    }
    // Written last, once every file of this package that it names is in place.
    WriteFileAtomically(outputs.builtinList, WriteBuiltinList(list));
}

}  // namespace Packages
