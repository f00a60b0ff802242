/*
 * Turns the JSON text of a baked animation into a shared asset, or fails with an error that gives
 * the path to the bad value. Read first lets Parse bound the text's size and nesting, then walks
 * clips, states and textures in that order, as states are checked against the clips already read.
 * Small helpers fetch and check one member each, and each takes a "where" path that grows on the
 * way down. Fail throws, so a half-filled asset never reaches the caller. Load wraps Read for
 * callers that prefer a null result to an exception.
 */
#include "render/gpuskin/SkinningAnimationReader.h"

#include "framework/base/Exceptions.h"
#include "platform/engine/scene/Field.h"
#include "platform/engine/services/Console.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <string>

namespace Framework::GPUSkinning::Data {

namespace {

using Json = nlohmann::json;

// Being noreturn, it lets the helpers below go straight on after a failed check, and lets
// MemberValue end in a catch block without a return value.
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw FormatException("Skinning animation: " + where + ": " + what + ".");
}

// The reference points into the parsed document, so that document must outlive it; Read keeps its
// root alive until the asset is built.
const Json& Member(const Json& object, const char* name, const std::string& where) {
    if (!object.is_object()) Fail(where, "expected an object");
    auto it = object.find(name);
    if (it == object.end()) Fail(where, std::string("\"") + name + "\" is missing");
    return *it;
}

const Json& Array(const Json& object, const char* name, const std::string& where) {
    const Json& value = Member(object, name, where);
    if (!value.is_array()) Fail(where + "." + name, "expected an array");
    return value;
}

// Finite and within float range, so the narrowing is defined.
float ToFloat(const Json& value, const std::string& where) {
    // Integers count as numbers too, so "fps": 30 reads as 30.0f.
    if (!value.is_number()) Fail(where, "expected a number");
    const double number = value.get<double>();
    // The range is tested while the value is still a double: 1e39 fits a double but is above the
    // float maximum of about 3.4e38, so it is refused here.
    if (!std::isfinite(number) || std::abs(number) > std::numeric_limits<float>::max()) {
        Fail(where, "the number is out of range");
    }
    return static_cast<float>(number);
}

// Picks the check by type at compile time: floats get ToFloat's range test, strings a plain type
// test, and other types go to the engine's ReadValue.
template <class T>
T MemberValue(const Json& object, const char* name, const std::string& where) {
    const Json& value = Member(object, name, where);
    if constexpr (std::is_same_v<T, float>) {
        return ToFloat(value, where + "." + name);
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!value.is_string()) Fail(where + "." + name, "expected a text");
        return value.get<std::string>();
    } else {
        try {
            return Engine::detail::ReadValue<T>(value);
        } catch (const FormatException& error) {
            // Raised again with the member's path in front, since ReadValue is given the bare
            // value and cannot tell where it stood.
            Fail(where + "." + name, error.what());
        }
    }
}

template <std::size_t N>
std::array<float, N> Floats(const Json& object, const char* name, const std::string& where) {
    const Json& value = Member(object, name, where);
    const std::string place = where + "." + name;
    // The count must match exactly, so a rotation with three numbers is refused rather than filled
    // up with a zero.
    if (!value.is_array() || value.size() != N) Fail(place, "expected " + std::to_string(N) + " numbers");
    std::array<float, N> result{};
    for (std::size_t i = 0; i < N; ++i) result[i] = ToFloat(value[i], place);
    return result;
}

Engine::Vector3 ReadVector(const Json& object, const char* name, const std::string& where) {
    const auto f = Floats<3>(object, name, where);
    return {f[0], f[1], f[2]};
}

// Builds the paths seen in messages: called once per level, it yields texts such as
// "clips[2].frames[5]".
std::string At(const std::string& where, std::size_t index) { return where + "[" + std::to_string(index) + "]"; }

SkinningAnimationClip ReadClip(const Json& json, const std::string& where) {
    SkinningAnimationClip clip;
    clip.name = MemberValue<std::string>(json, "name", where);
    clip.length = MemberValue<float>(json, "length", where);
    clip.fps = MemberValue<float>(json, "fps", where);
    clip.wrapMode = MemberValue<WrapMode>(json, "wrapMode", where);
    clip.applyRootMotion = MemberValue<bool>(json, "applyRootMotion", where);
    clip.pixelSegmentation = MemberValue<std::int32_t>(json, "pixelSegmentation", where);
    // Tested after narrowing to float, so a tiny length such as 1e-60, which becomes 0, is refused
    // as well. Looping takes the remainder by the length, which needs it to be non-zero.
    if (!(clip.length > 0)) Fail(where + ".length", "must be above 0");
    if (!(clip.fps > 0)) Fail(where + ".fps", "must be above 0");

    const Json& frames = Array(json, "frames", where);
    // Frame lookup falls back to index 0 at the low end, so that entry has to exist.
    if (frames.empty()) Fail(where + ".frames", "a clip needs at least one frame");
    // Frame indices are 32-bit wherever they are used.
    if (frames.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        Fail(where + ".frames", "too many frames");
    }
    clip.frames.reserve(frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const std::string place = At(where + ".frames", i);
        clip.frames.push_back({ReadVector(frames[i], "rootPositionVelocity", place),
                               ReadVector(frames[i], "rootRotationVelocity", place)});
    }

    const Json& motions = Array(json, "jointMotions", where);
    clip.jointMotions.reserve(motions.size());
    for (std::size_t j = 0; j < motions.size(); ++j) {
        const std::string place = At(where + ".jointMotions", j);
        const Json& transforms = Array(motions[j], "transforms", place);
        // Frame indices are worked out from the clip's frame count and then used on each joint's
        // transforms, so both tables must be equally long. With 30 frames, a joint with 29
        // transforms is refused. The frames have to be read before this point.
        if (transforms.size() != clip.frames.size()) {
            Fail(place, "has " + std::to_string(transforms.size()) + " transforms for " +
                            std::to_string(clip.frames.size()) + " frames");
        }
        JointMotion motion;
        motion.transforms.reserve(transforms.size());
        for (std::size_t f = 0; f < transforms.size(); ++f) {
            const std::string at = At(place + ".transforms", f);
            const auto r = Floats<4>(transforms[f], "rotation", at);
            motion.transforms.push_back({ReadVector(transforms[f], "position", at), {r[0], r[1], r[2], r[3]},
                                         ReadVector(transforms[f], "scale", at)});
        }
        clip.jointMotions.push_back(std::move(motion));
    }
    return clip;
}

Json Parse(std::string_view text) {
    // Checked before parsing, so an oversized text costs no parsing work; the limit is 64 MiB.
    if (text.size() > SkinningAnimationReader::MaxTextBytes) Fail("text", "too large");
    bool tooDeep = false;
    Json root = Json::parse(
        text,
        [&](int depth, Json::parse_event_t, Json&) {
            // Once the flag is set, the callback rejects this value and those that follow, so they
            // are not kept in the result.
            if (depth > SkinningAnimationReader::MaxDepth) tooDeep = true;
            return !tooDeep;
        },
        false);
    // Must come before the discarded test: rejecting values in the callback can itself leave a
    // discarded root, which would then be reported as invalid JSON.
    if (tooDeep) Fail("text", "nested too deeply");
    // Exceptions are switched off in the parse call, so a syntax error shows up as a discarded
    // root.
    if (root.is_discarded()) Fail("text", "no valid JSON");
    return root;
}

}  // namespace

std::shared_ptr<const SkinningAnimation> SkinningAnimationReader::Read(std::string_view text,
                                                                       const TextureLookup& textures) {
    const Json root = Parse(text);
    auto asset = std::make_shared<SkinningAnimation>();
    asset->boneCount = MemberValue<std::int32_t>(root, "boneCount", "asset");

    const Json& clips = Array(root, "clips", "asset");
    asset->clips.reserve(clips.size());
    for (std::size_t i = 0; i < clips.size(); ++i) asset->clips.push_back(ReadClip(clips[i], At("clips", i)));

    const Json& states = Array(root, "states", "asset");
    for (std::size_t i = 0; i < states.size(); ++i) {
        const std::string place = At("states", i);
        SkinningAnimationState state{MemberValue<std::string>(states[i], "stateName", place),
                                     MemberValue<std::int32_t>(states[i], "clipIndex", place)};
        // With two clips, 0 and 1 pass while -1 and 2 fail, so later code can index clips by a
        // state's clipIndex directly.
        if (state.clipIndex < 0 || static_cast<std::size_t>(state.clipIndex) >= asset->clips.size()) {
            Fail(place + ".clipIndex", "names no clip");
        }
        asset->states.push_back(std::move(state));
    }

    const Json& list = Array(root, "textures", "asset");
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string place = At("textures", i);
        const std::string name = MemberValue<std::string>(list[i], "texture", place);
        // An empty lookup function would throw when called, so it counts as finding nothing. The
        // initialisers run left to right, so a missing width or height is reported before an
        // unknown texture name.
        SkinningAnimationTexture texture{textures ? textures(name) : nullptr,
                                         MemberValue<std::int32_t>(list[i], "textureWidth", place),
                                         MemberValue<std::int32_t>(list[i], "textureHeight", place)};
        if (!texture.texture) Fail(place + ".texture", "no texture is named \"" + name + "\"");
        asset->textures.push_back(std::move(texture));
    }
    return asset;
}

std::shared_ptr<const SkinningAnimation> SkinningAnimationReader::Load(std::string_view text,
                                                                       const TextureLookup& textures) {
    try {
        return Read(text, textures);
    } catch (const FormatException& error) {
        // Only FormatException is turned into a log entry and null; other exceptions, such as
        // running out of memory, still reach the caller.
        Engine::Console::LogError(error.what());
        return nullptr;
    }
}

}  // namespace Framework::GPUSkinning::Data
