/*
 * Turns manifests and the built-in list into text and back, and reads version and hash files. The
 * writers emit what they are handed; the checking is done by the parsers. A JSON parser passes its
 * text through ParseJson, then wraps the objects in Reader, which ties every fault to the path of
 * the member. ParseManifest goes through bundles, then assets, then sprite atlases, because each
 * section is checked against names gathered from the one before. The first fault ends a parse with
 * an exception, so callers get a whole result or none.
 */
#include "platform/packages/Manifest.h"

#include "framework/base/Exceptions.h"
#include "platform/packages/Digest.h"
#include "platform/packages/Names.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <set>

namespace Packages {
namespace {

using Json = nlohmann::ordered_json;

[[noreturn]] void Fail(std::string_view place, const std::string& what) {
    throw Framework::FormatException(std::string(place) + ": " + what);
}

// Reads members of one JSON object, each named in the error's place.
class Reader {
public:
    // Keeps a reference, not a copy, so the parsed document must outlive the Reader. Checking for
    // an object here lets the accessors look members up without asking again.
    Reader(const Json& object, std::string place) : mObject(object), mPlace(std::move(place)) {
        if (!mObject.is_object()) Fail(mPlace, "expected an object");
    }

    // The typed accessors below all start here, so an absent member is refused before its type is
    // looked at, and no member is optional.
    const Json& Member(std::string_view key) const {
        auto it = mObject.find(key);
        if (it == mObject.end()) Fail(Place(key), "missing");
        return *it;
    }
    std::string Place(std::string_view key) const { return mPlace + "." + std::string(key); }

    std::string Text(std::string_view key) const {
        const Json& v = Member(key);
        if (!v.is_string()) Fail(Place(key), "expected text");
        return v.get<std::string>();
    }
    std::string Name(std::string_view key) const {
        std::string text = Text(key);
        CheckName(text, Place(key));
        return text;
    }
    bool Flag(std::string_view key) const {
        const Json& v = Member(key);
        if (!v.is_boolean()) Fail(Place(key), "expected true or false");
        return v.get<bool>();
    }
    std::uint64_t Unsigned(std::string_view key, std::uint64_t max) const {
        const Json& v = Member(key);
        // The parser stores plain digits as unsigned and a whole number with a minus sign as
        // signed, hence the two tests; -1, 1.5 and 1e3 are all refused.
        if (!v.is_number_unsigned() && !(v.is_number_integer() && v.get<std::int64_t>() >= 0)) {
            Fail(Place(key), "expected a whole number not below 0");
        }
        const auto n = v.get<std::uint64_t>();
        if (n > max) Fail(Place(key), "over " + std::to_string(max));
        return n;
    }
    std::vector<std::string> Names(std::string_view key) const {
        const Json& v = Member(key);
        if (!v.is_array()) Fail(Place(key), "expected a list");
        if (v.size() > kMaxListLength) Fail(Place(key), "too long");
        std::vector<std::string> names;
        for (std::size_t i = 0; i < v.size(); ++i) {
            const std::string at = Place(key) + "[" + std::to_string(i) + "]";
            if (!v[i].is_string()) Fail(at, "expected text");
            names.push_back(v[i].get<std::string>());
            CheckName(names.back(), at);
        }
        return names;
    }
    // Hands back the list with its records unread; the caller checks them, giving each its own
    // Reader.
    const Json& Array(std::string_view key, std::size_t max) const {
        const Json& v = Member(key);
        if (!v.is_array()) Fail(Place(key), "expected a list");
        if (v.size() > max) Fail(Place(key), std::to_string(v.size()) + " records over the cap");
        return v;
    }

private:
    const Json& mObject;
    std::string mPlace;
};

Json ParseJson(std::string_view text, std::string_view place) {
    // The cap comes before parsing, so an oversized text is refused without building a tree from
    // it.
    if (text.size() > kMaxManifestSize) Fail(place, std::to_string(text.size()) + " bytes over the cap");
    // With exceptions turned off, a syntax error yields a discarded value, which the next line
    // turns into the usual FormatException with its place.
    Json json = Json::parse(text, nullptr, false);
    if (json.is_discarded()) Fail(place, "not JSON");
    return json;
}

// Strips at most one line end and returns a view into `text`. "1.2\r\n" loses '\n' and then '\r'
// and gives "1.2"; "1.2\n\n" keeps one '\n', which the callers' own checks refuse.
std::string_view OneLine(std::string_view text, std::string_view place) {
    if (text.size() > 1024) Fail(place, "too long");
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    return text;
}

}  // namespace

std::string VersionFileName(std::string_view package) { return std::string(package) + ".version"; }
std::string ManifestFileName(std::string_view package, std::string_view version) {
    return std::string(package) + "_" + std::string(version) + ".manifest";
}
std::string HashFileName(std::string_view package, std::string_view version) {
    return std::string(package) + "_" + std::string(version) + ".hash";
}

// Json is the ordered variant, so members keep the order they are set in and equal manifests give
// identical text. That matters because the hash file covers the manifest's bytes. Nothing is
// validated here.
std::string WriteManifest(const Manifest& m) {
    Json json;
    json["format"] = kManifestFormat;
    json["package"] = m.package;
    json["version"] = m.version;
    json["storedForm"] = StoredFormName(m.storedForm);
    json["bundles"] = Json::array();
    for (const auto& b : m.bundles) {
        json["bundles"].push_back({{"name", b.name},
                                   {"fileName", b.fileName},
                                   {"size", b.size},
                                   {"crc32", b.crc32},
                                   {"sha256", b.sha256},
                                   {"tags", b.tags},
                                   {"builtin", b.builtin},
                                   {"encrypted", b.encrypted},
                                   {"raw", b.raw},
                                   {"dependencies", b.dependencies}});
    }
    json["assets"] = Json::array();
    for (const auto& a : m.assets) {
        json["assets"].push_back(
            {{"location", a.location}, {"kind", AssetKindName(a.kind)}, {"bundle", a.bundle}, {"subAssets", a.subAssets}});
    }
    json["spriteAtlases"] = Json::array();
    for (const auto& [sprite, atlas] : m.spriteAtlases) json["spriteAtlases"].push_back({{"sprite", sprite}, {"atlas", atlas}});
    return json.dump(1) + "\n";
}

Manifest ParseManifest(std::string_view text, std::string_view place) {
    const Json json = ParseJson(text, place);
    const Reader top(json, std::string(place));
    // Tested before the other members, so a text of another format is reported as such and not as
    // a missing or malformed member.
    if (top.Unsigned("format", 1000) != kManifestFormat) Fail(top.Place("format"), "unsupported");
    Manifest m;
    m.package = top.Name("package");
    m.version = top.Name("version");
    // Both become parts of file names in one folder.
    if (m.package.find('/') != std::string::npos) Fail(top.Place("package"), "no '/' in a package name");
    if (m.version.find('/') != std::string::npos) Fail(top.Place("version"), "no '/' in a version");
    const auto form = StoredFormFromName(top.Text("storedForm"));
    if (!form) Fail(top.Place("storedForm"), "unknown");
    m.storedForm = *form;

    std::set<std::string, std::less<>> bundleNames;
    std::set<std::string, std::less<>> fileNames;
    const Json& bundles = top.Array("bundles", kMaxManifestBundles);
    for (std::size_t i = 0; i < bundles.size(); ++i) {
        const Reader r(bundles[i], top.Place("bundles") + "[" + std::to_string(i) + "]");
        BundleInfo b;
        b.name = r.Name("name");
        b.fileName = r.Name("fileName");
        if (b.name.find('/') != std::string::npos) Fail(r.Place("name"), "no '/' in a bundle name");
        // rfind with position 0 can match only at the front, which makes this a prefix test:
        // bundle "ui" accepts "ui_3f.bundle" and refuses "ui2_3f.bundle".
        if (b.fileName.find('/') != std::string::npos || b.fileName.rfind(b.name + "_", 0) != 0) {
            Fail(r.Place("fileName"), "must be the bundle name, \"_\" and its hash, in one folder");
        }
        // Held to the signed 64-bit maximum although the field is unsigned, so the size also fits
        // a signed file offset.
        b.size = r.Unsigned("size", std::numeric_limits<std::int64_t>::max());
        b.crc32 = static_cast<std::uint32_t>(r.Unsigned("crc32", std::numeric_limits<std::uint32_t>::max()));
        b.sha256 = r.Text("sha256");
        if (!IsSha256Hex(b.sha256)) Fail(r.Place("sha256"), "expected 64 lower-case hexadecimal digits");
        b.tags = r.Names("tags");
        b.builtin = r.Flag("builtin");
        b.encrypted = r.Flag("encrypted");
        b.raw = r.Flag("raw");
        b.dependencies = r.Names("dependencies");
        // This works in one direction only: a package with an encrypting form may still list
        // bundles that are not encrypted.
        if (b.encrypted && m.storedForm == StoredForm::Plain) Fail(r.Place("encrypted"), "the package is stored plain");
        if (b.encrypted && b.raw) Fail(r.Place("encrypted"), "a raw file is never encrypted");
        if (!bundleNames.insert(b.name).second) Fail(r.Place("name"), "listed twice");
        if (!fileNames.insert(b.fileName).second) Fail(r.Place("fileName"), "listed twice");
        m.bundles.push_back(std::move(b));
    }
    // Needs a pass of its own, since a bundle may depend on one listed after it. A bundle naming
    // itself is refused, while two bundles naming each other are accepted.
    for (std::size_t i = 0; i < m.bundles.size(); ++i) {
        for (std::size_t d = 0; d < m.bundles[i].dependencies.size(); ++d) {
            const auto& dep = m.bundles[i].dependencies[d];
            if (!bundleNames.contains(dep) || dep == m.bundles[i].name) {
                Fail(top.Place("bundles") + "[" + std::to_string(i) + "].dependencies[" + std::to_string(d) + "]",
                     "no other bundle \"" + dep + "\"");
            }
        }
    }

    std::set<std::string, std::less<>> locations;
    std::set<std::string, std::less<>> rawBundles;
    const Json& assets = top.Array("assets", kMaxManifestAssets);
    for (std::size_t i = 0; i < assets.size(); ++i) {
        const Reader r(assets[i], top.Place("assets") + "[" + std::to_string(i) + "]");
        AssetInfo a;
        a.location = r.Name("location");
        const auto kind = AssetKindFromName(r.Text("kind"));
        if (!kind) Fail(r.Place("kind"), "unknown");
        a.kind = *kind;
        a.bundle = r.Name("bundle");
        a.subAssets = r.Names("subAssets");
        const auto bundle = std::find_if(m.bundles.begin(), m.bundles.end(), [&](const auto& b) { return b.name == a.bundle; });
        if (bundle == m.bundles.end()) Fail(r.Place("bundle"), "no bundle \"" + a.bundle + "\"");
        // Comparing the two booleans refuses both mismatches: a raw file in a container bundle,
        // and any other kind in a raw bundle.
        if (bundle->raw != (a.kind == AssetKind::RawFile)) Fail(r.Place("kind"), "raw files and raw bundles go together");
        // Only raw bundles enter the set, so a container bundle may hold many assets while the
        // second asset of a raw one fails.
        if (bundle->raw && !rawBundles.insert(a.bundle).second) Fail(r.Place("bundle"), "a raw bundle holds one file");
        if (!locations.insert(a.location).second) Fail(r.Place("location"), "listed twice");
        m.assets.push_back(std::move(a));
    }

    std::set<std::string, std::less<>> sprites;
    const Json& atlases = top.Array("spriteAtlases", kMaxManifestAssets);
    for (std::size_t i = 0; i < atlases.size(); ++i) {
        const Reader r(atlases[i], top.Place("spriteAtlases") + "[" + std::to_string(i) + "]");
        std::string sprite = r.Name("sprite");
        std::string atlas = r.Name("atlas");
        // `locations` is complete by now, which is why the atlases are read last.
        if (!locations.contains(atlas)) Fail(r.Place("atlas"), "no asset \"" + atlas + "\"");
        // The sprite name is the key: an atlas may appear in many records, a sprite in just one.
        if (!sprites.insert(sprite).second) Fail(r.Place("sprite"), "listed twice");
        m.spriteAtlases.emplace_back(std::move(sprite), std::move(atlas));
    }
    return m;
}

std::string ParseVersionFile(std::string_view text, std::string_view place) {
    const std::string version(OneLine(text, place));
    // Also turns down an empty file, as the empty name is invalid.
    CheckName(version, place);
    if (version.find('/') != std::string::npos) Fail(place, "no '/' in a version");
    return version;
}

std::string ParseHashFile(std::string_view text, std::string_view place) {
    const std::string hash(OneLine(text, place));
    if (!IsSha256Hex(hash)) Fail(place, "expected 64 lower-case hexadecimal digits");
    return hash;
}

std::string WriteBuiltinList(const std::vector<BuiltinFile>& files) {
    Json list = Json::array();
    for (const auto& f : files) {
        // The member names, "_buildinFiles" included, must match those ParseBuiltinList looks up.
        list.push_back({{"PackageName", f.packageName}, {"FileName", f.fileName}, {"FileCRC32", f.fileCrc32}});
    }
    return Json{{"_buildinFiles", list}}.dump(1) + "\n";
}

// The checksum is taken as text and left unparsed. A package name may repeat, with one record for
// each of its files.
std::vector<BuiltinFile> ParseBuiltinList(std::string_view text, std::string_view place) {
    const Json json = ParseJson(text, place);
    const Reader top(json, std::string(place));
    const Json& list = top.Array("_buildinFiles", kMaxManifestAssets);
    std::vector<BuiltinFile> files;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Reader r(list[i], top.Place("_buildinFiles") + "[" + std::to_string(i) + "]");
        // Braced initialisers run left to right, so the first bad member of a record is the one
        // reported.
        files.push_back({r.Name("PackageName"), r.Name("FileName"), r.Text("FileCRC32")});
    }
    return files;
}

}  // namespace Packages
