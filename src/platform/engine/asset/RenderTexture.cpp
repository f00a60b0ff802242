/*
 * Tracks the simulated device state of render textures: whether each is created, its writes and
 * its texels, beside process-wide state for the temporary pool, the active target and format
 * support. Create and Release guard on mCreated, so repeated calls leave the created count right.
 * A temporary goes from GetTemporary to its holder and back through ReleaseTemporary, staying
 * created while it waits in the pool.
 */
#include "platform/engine/asset/RenderTexture.h"

#include "framework/base/Exceptions.h"

#include <algorithm>
#include <atomic>
#include <set>
#include <vector>

namespace Engine {
namespace {

std::atomic<int> gCreated{0};

// Only waiting textures are listed; those handed out are merely counted and belong to their
// holders.
struct TemporaryPool {
    std::vector<std::shared_ptr<RenderTexture>> free;
    int inUse = 0;
};

TemporaryPool& Pool() {
    static TemporaryPool pool;
    return pool;
}

}  // namespace

RenderTexture::RenderTexture(const RenderTextureDescriptor& descriptor, std::string name)
    : mName(std::move(name)), mDescriptor(descriptor) {}

RenderTexture::RenderTexture(int width, int height, int depthBits, RenderTextureFormat format)
    : RenderTexture(RenderTextureDescriptor{width, height, format, depthBits}) {}

RenderTexture::~RenderTexture() { Release(); }

void RenderTexture::Create() {
    if (mCreated) return;
    mCreated = true;
    ++gCreated;
}

void RenderTexture::Release() {
    // Texels go before the early return because RGBA8 can fill them on a texture that was never
    // created.
    mPixels = {};
    if (!mCreated) return;
    mCreated = false;
    --gCreated;
}

std::span<std::uint8_t> RenderTexture::Pixels() {
    Create();
    // Four bytes per texel, so 4 by 2 takes 32; a negative side counts as zero. Once sized, later
    // calls keep the contents.
    mPixels.resize(std::size_t(std::max(Width(), 0)) * std::size_t(std::max(Height(), 0)) * 4);
    return mPixels;
}

std::span<const std::uint8_t> RenderTexture::RGBA8() const {
    // Reading sizes the mutable buffer without calling Create, so it leaves CreatedCount
    // unchanged.
    mPixels.resize(std::size_t(std::max(Width(), 0)) * std::size_t(std::max(Height(), 0)) * 4);
    return mPixels;
}

namespace {

// A weak reference: being active doesn't keep a texture alive, and Active returns none once its
// last owner lets go.
std::weak_ptr<RenderTexture>& ActiveSlot() {
    static std::weak_ptr<RenderTexture> active;
    return active;
}

}  // namespace

std::shared_ptr<RenderTexture> RenderTexture::Active() { return ActiveSlot().lock(); }

void RenderTexture::SetActive(std::shared_ptr<RenderTexture> texture) { ActiveSlot() = texture; }

void RenderTexture::NoteWrite(std::int64_t frame) {
    Create();
    ++mWrites;
    mLastWriteFrame = frame;
}

std::shared_ptr<RenderTexture> RenderTexture::GetTemporary(const RenderTextureDescriptor& descriptor,
                                                           FilterMode filter) {
    TemporaryPool& pool = Pool();
    // Every descriptor field must match, and the filter is compared as it stands now, including
    // changes made by an earlier holder.
    auto it = std::find_if(pool.free.begin(), pool.free.end(), [&](const auto& texture) {
        return texture->mDescriptor == descriptor && texture->mFilterMode == filter;
    });
    std::shared_ptr<RenderTexture> texture;
    if (it != pool.free.end()) {
        // A reused texture keeps its old texels, write count, name and wrap mode.
        texture = *it;
        pool.free.erase(it);
    } else {
        texture = std::make_shared<RenderTexture>(descriptor, "TempBuffer");
        texture->mFilterMode = filter;
    }
    texture->mTemporaryInUse = true;
    texture->Create();
    ++pool.inUse;
    return texture;
}

void RenderTexture::ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture) {
    // The flag also rejects a second release, which would list the texture twice and let two
    // holders share it.
    if (!texture || !texture->mTemporaryInUse)
        throw Framework::InvalidOperationException("The render texture is not a temporary in use.");
    texture->mTemporaryInUse = false;
    --Pool().inUse;
    Pool().free.push_back(texture);
}

int RenderTexture::TemporariesInUse() { return Pool().inUse; }
int RenderTexture::TemporariesPooled() { return static_cast<int>(Pool().free.size()); }
void RenderTexture::ClearTemporaryPool() { Pool().free.clear(); }
int RenderTexture::CreatedCount() { return gCreated.load(); }

namespace {

// Holds the exceptions, so an empty set means every format is supported.
std::set<RenderTextureFormat>& UnsupportedFormats() {
    static std::set<RenderTextureFormat> formats;
    return formats;
}

}  // namespace

bool RenderTexture::SupportsFormat(RenderTextureFormat format) { return !UnsupportedFormats().contains(format); }

void RenderTexture::SetFormatSupported(RenderTextureFormat format, bool supported) {
    if (supported) {
        UnsupportedFormats().erase(format);
    } else {
        UnsupportedFormats().insert(format);
    }
}

void RenderTexture::ResetFormatSupport() { UnsupportedFormats().clear(); }

}  // namespace Engine
