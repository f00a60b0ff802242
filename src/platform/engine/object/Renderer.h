#pragma once

#include "platform/engine/asset/Material.h"
#include "platform/engine/asset/MaterialPropertyBlock.h"
#include "platform/engine/asset/Mesh.h"
#include "platform/engine/math/Bounds.h"
#include "platform/engine/object/Behaviour.h"
#include "platform/engine/object/MeshFilter.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Engine {

enum class ShadowCastingMode { Off, On, TwoSided, ShadowsOnly };
enum class MotionVectorGenerationMode { Camera, Object, ForceNoMotion };
enum class LightProbeUsage { Off, BlendProbes, UseProxyVolume, CustomProvided };

// Told when a renderer on the same object starts or stops being seen by a
// camera. Behaviours that want the notification derive from it as well.
class IVisibilityReceiver {
public:
    virtual ~IVisibilityReceiver() = default;
    virtual void OnBecameVisible() = 0;
    virtual void OnBecameInvisible() = 0;
};

// Draws its object with a list of shared materials, which may have gaps
// (none), in a layer, with one property block of its own. Nothing is
// rasterised; the pipeline stand-in and tests read what would be drawn.
class Renderer : public Behaviour {
public:
    const std::vector<std::shared_ptr<Material>>& SharedMaterials() const noexcept { return mSharedMaterials; }
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) { mSharedMaterials = std::move(materials); }
    // The first slot; none when the list is empty. Setting it makes the slot
    // when there is none.
    std::shared_ptr<Material> SharedMaterial() const { return mSharedMaterials.empty() ? nullptr : mSharedMaterials.front(); }
    void SetSharedMaterial(std::shared_ptr<Material> material);
    // The first slot as well: nothing is drawn, so no copy per renderer is made.
    std::shared_ptr<Material> GetMaterial() const { return SharedMaterial(); }
    void SetMaterial(std::shared_ptr<Material> material) { SetSharedMaterial(std::move(material)); }
    // 0..31; layer masks select renderers by it.
    int Layer() const noexcept { return mLayer; }
    void SetLayer(int layer) noexcept { mLayer = layer; }
    // Order within its sorting layer; higher draws later.
    int SortingOrder() const noexcept { return mSortingOrder; }
    void SetSortingOrder(int order) noexcept { mSortingOrder = order; }
    // The value of its sorting layer; 0 is the default layer.
    int SortingLayerValue() const noexcept { return mSortingLayerValue; }
    void SetSortingLayerValue(int value) noexcept { mSortingLayerValue = value; }
    bool ShadowCasting() const noexcept { return mShadowCastingMode != Engine::ShadowCastingMode::Off; }
    void SetShadowCasting(bool value) noexcept {
        mShadowCastingMode = value ? Engine::ShadowCastingMode::On : Engine::ShadowCastingMode::Off;
    }
    Engine::ShadowCastingMode ShadowCastingMode() const noexcept { return mShadowCastingMode; }
    void SetShadowCastingMode(Engine::ShadowCastingMode mode) noexcept { mShadowCastingMode = mode; }
    Engine::LightProbeUsage LightProbeUsage() const noexcept { return mLightProbeUsage; }
    void SetLightProbeUsage(Engine::LightProbeUsage usage) noexcept { mLightProbeUsage = usage; }
    MotionVectorGenerationMode MotionVectors() const noexcept { return mMotionVectors; }
    void SetMotionVectors(MotionVectorGenerationMode mode) noexcept { mMotionVectors = mode; }
    std::uint32_t RenderingLayerMask() const noexcept { return mRenderingLayerMask; }
    void SetRenderingLayerMask(std::uint32_t mask) noexcept { mRenderingLayerMask = mask; }
    bool ReceiveShadows() const noexcept { return mReceiveShadows; }
    void SetReceiveShadows(bool value) noexcept { mReceiveShadows = value; }
    // World-space box around what it draws; set by whoever places the mesh.
    const Engine::Bounds& Bounds() const noexcept { return mBounds; }
    void SetBounds(const Engine::Bounds& bounds) noexcept { mBounds = bounds; }
    // Materials of this renderer alone: the first call replaces each shared
    // material with a copy that belongs to it.
    const std::vector<std::shared_ptr<Material>>& Materials();

    // Copies the renderer's block into `block`, replacing what it held.
    void GetPropertyBlock(MaterialPropertyBlock& block) const { block = mPropertyBlock; }
    void SetPropertyBlock(const MaterialPropertyBlock& block) { mPropertyBlock = block; }
    bool HasPropertyBlock() const noexcept { return !mPropertyBlock.IsEmpty(); }

    bool IsVisible() const noexcept { return mVisible; }
    // Stands for the cameras' culling: on a change, every active and enabled
    // receiver on this object is told, in component order.
    void SetVisible(bool visible);

private:
    std::vector<std::shared_ptr<Material>> mSharedMaterials;
    MaterialPropertyBlock mPropertyBlock;
    int mLayer = 0;
    int mSortingOrder = 0;
    int mSortingLayerValue = 0;
    Engine::ShadowCastingMode mShadowCastingMode = Engine::ShadowCastingMode::On;
    Engine::LightProbeUsage mLightProbeUsage = Engine::LightProbeUsage::BlendProbes;
    MotionVectorGenerationMode mMotionVectors = MotionVectorGenerationMode::Object;
    std::uint32_t mRenderingLayerMask = 1;
    bool mReceiveShadows = true;
    bool mVisible = true;
    bool mInstanced = false;
    Engine::Bounds mBounds;
};

// A renderer of the mesh its object's MeshFilter holds.
class MeshRenderer : public Renderer {};

}  // namespace Engine
