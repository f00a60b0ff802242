/*
 * Stands in for the localization loader with an in-memory map of dictionaries, logging each read.
 * Synchronous reads answer immediately, while asynchronous ones queue their callback until the
 * test calls Complete. Both resolve names through the same lookup, which yields null for an asset
 * that is not in the map.
 */
#pragma once

#include "framework/base/Exceptions.h"
#include "media/localization/ILocalizationHelper.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Framework::Testing {

// Serves dictionaries by per-language asset name; asynchronous reads wait
// for Complete().
class FakeLocalizationHelper final : public Localization::ILocalizationHelper {
public:
    Localization::Language system = Localization::Language::French;
    std::map<std::string, Localization::Dictionary> assets;  // "package/asset"
    std::vector<std::string> reads;
    std::vector<std::pair<std::string, LoadCompleted>> pending;
    int destroyed = 0;
    // When set, an asynchronous read is still logged but then throws, leaving nothing pending.
    bool failAsync = false;

    Localization::Language SystemLang() const override { return system; }
    std::unique_ptr<Localization::Dictionary> LoadConfig(std::string_view packageName, std::string_view assetName) override {
        const std::string name = Name(packageName, assetName);
        reads.push_back("sync " + name);
        return Find(name);
    }
    void LoadConfigAsync(std::string_view packageName, std::string_view assetName, LoadCompleted complete) override {
        const std::string name = Name(packageName, assetName);
        reads.push_back("async " + name);
        if (failAsync) throw FrameworkException("AssetHelper is invalid.");
        pending.emplace_back(name, std::move(complete));
    }
    void Destroy() override { ++destroyed; }

    // Finishes the reads waiting now, in order; the ones they start wait.
    void Complete() {
        // Callbacks may start new reads, which append to pending; looping over a separate vector
        // keeps the iteration valid and leaves those reads for the next call.
        auto waiting = std::move(pending);
        pending.clear();
        // The lookup happens now, so changes made to assets since the request are seen.
        for (auto& [name, complete] : waiting) complete(Find(name));
    }

private:
    static std::string Name(std::string_view packageName, std::string_view assetName) {
        return std::string(packageName) + "/" + std::string(assetName);
    }
    std::unique_ptr<Localization::Dictionary> Find(const std::string& name) const {
        const auto found = assets.find(name);
        // Hands out a copy, so the receiver cannot alter the stored asset.
        return found != assets.end() ? std::make_unique<Localization::Dictionary>(found->second) : nullptr;
    }
};

}  // namespace Framework::Testing
