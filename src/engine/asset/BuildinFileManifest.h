#pragma once

#include <memory>
#include <string>
#include <vector>

namespace EngineFramework {

// The built-in resource "BuildinFileManifest": which content files come
// with the application, written by corvel-pack.
class BuildinFileManifest {
public:
    struct Element {
        std::string PackageName;
        std::string FileName;
        std::string FileCRC32;  // decimal text, compared as text
    };

    explicit BuildinFileManifest(std::vector<Element> files) : _buildinFiles(std::move(files)) {}

    // None when the resource is absent; a damaged one is logged as an error
    // and counts as absent.
    static std::shared_ptr<const BuildinFileManifest> Load();

    const std::vector<Element>& BuildinFiles() const noexcept { return _buildinFiles; }

private:
    std::vector<Element> _buildinFiles;
};

}  // namespace EngineFramework
