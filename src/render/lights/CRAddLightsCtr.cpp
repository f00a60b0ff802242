/*
 * Takes lights away from the engine and feeds them to the shaders through the scene's controller.
 * CRAddLight registers itself and switches its engine light off; on disable it signs off and
 * switches the light on again. On each update the controller reads the registered lights anew,
 * numbers them role by role, packs them into its arrays and uploads these as global shader values.
 * A switched-off light still supplies its position, colour and range.
 */
#include "render/lights/CRAddLightsCtr.h"

#include "platform/engine/object/SceneObject.h"
#include "platform/engine/services/Console.h"
#include "platform/render/ShaderGlobals.h"
#include "render/scene/CRScene.h"

namespace Corvel::SceneRenderer {
namespace {

using Engine::Rendering::ShaderGlobals;
using Engine::Rendering::ShaderProperty;

CRAddLightsCtr* SceneController() {
    CRScene* scene = CRScene::Current();
    return scene ? scene->AddLightsCtr() : nullptr;
}

// The mask keeps the index within the four lists; a value of 5 would go to list 1.
std::size_t Role(AddLightType type) { return static_cast<std::size_t>(type) & 3u; }

}  // namespace

void CRAddLight::Awake() {
    if (!light) light = GetComponent<Engine::Light>();
}

// The scene or its controller may not be there yet when the component is enabled; a failed first
// try leaves bRegister false, and Update tries again.
void CRAddLight::TryRegister() {
    if (!light) light = GetComponent<Engine::Light>();
    CRAddLightsCtr* controller = SceneController();
    Engine::Light* own = light.Get();
    if (!controller || !own || !IsActiveAndEnabled()) return;
    controller->RegisterLight(this);
    own->SetEnabled(false);
    bRegister = true;
}

void CRAddLight::Update() {
    if (!bRegister) TryRegister();
}

void CRAddLight::OnDisable() {
    CRAddLightsCtr* controller = SceneController();
    if (!controller) return;
    controller->UnRegisterLight(this);
    if (Engine::Light* own = light.Get()) own->SetEnabled(true);
    bRegister = true;
}

void CRAddLightsCtr::RegisterLight(CRAddLight* light) {
    if (!light) return;
    // A repeated registration stops here, so a light is counted once.
    if (!AddUnique(addLightMap[Role(light->addLightType)], light)) return;
    if (light->addLightType == AddLightType::_PixSpot) ++pixSpotLightCount;
    if (light->addLightType == AddLightType::_VertexSpot) ++vertexSpotLightCount;
    dirty = true;
}

void CRAddLightsCtr::UnRegisterLight(CRAddLight* light) {
    if (!light) return;
    // addLightType is public and can change after registration, so the lists are searched in turn
    // and the counter follows the one that held the light.
    for (std::size_t role = 0; role < addLightMap.size(); ++role) {
        if (!RemoveItem(addLightMap[role], light)) continue;
        if (role == Role(AddLightType::_PixSpot)) --pixSpotLightCount;
        if (role == Role(AddLightType::_VertexSpot)) --vertexSpotLightCount;
        dirty = true;
        return;
    }
}

void CRAddLightsCtr::OnEnable() {
    RefreshImportantRect();
    RefreshLightData();
}

void CRAddLightsCtr::Update() {
    // Lights can move or change colour without a call to this class, so they are packed again
    // before each upload.
    RefreshLightData();
    SetShaderParams();
}

void CRAddLightsCtr::RefreshImportantRect() {
    const Engine::Transform* min = importantRectMinPos.Get();
    const Engine::Transform* max = importantRectMaxPos.Get();
    // The fallback goes in first, so the early returns below keep it.
    _Custom_AdditionalLightRect = {-1000, -1000, 1000, 1000};
    if (!min || !max) return;
    const Engine::Vector3 a = min->Position();
    const Engine::Vector3 b = max->Position();
    // A flat rectangle would put every light at one cell edge.
    if (b.x - a.x == 0 || b.z - a.z == 0) return;
    // Stored as start and size: markers at (10, 20) and (70, 50) on x and z give {10, 20, 60, 30}.
    _Custom_AdditionalLightRect = {a.x, a.z, b.x - a.x, b.z - a.z};
}

// Hands out slots by role: pixel spots get 0 and 1, vertex spots 2 and 3, and outer points start
// at 4 even when spot slots are unused. Inner points have no fixed start and follow on, so three
// outer lights in 4 to 6 put the first inner one in 7.
template <class F>
void CRAddLightsCtr::Walk(F&& visit) {
    struct Group {
        AddLightType role;
        int start;
        int cap;  // slots the role may use
    };
    static constexpr Group groups[] = {{AddLightType::_PixSpot, 0, 2},
                                       {AddLightType::_VertexSpot, 2, 2},
                                       {AddLightType::_Point_Outer, 4, CUSTOM_MAX_VISIBLE_LIGHTS},
                                       {AddLightType::_Point_Inner, -1, CUSTOM_MAX_VISIBLE_LIGHTS}};
    int n = 0;
    for (const Group& group : groups) {
        if (group.start >= 0) n = group.start;
        const int end = std::min(n + group.cap, CUSTOM_MAX_VISIBLE_LIGHTS);
        for (const auto& ref : addLightMap[Role(group.role)]) {
            const CRAddLight* added = ref.Get();
            const Engine::Light* light = added ? added->light.Get() : nullptr;
            if (!light) continue;  // gone: no slot
            if (n >= end) {
                // The warning is for the spot roles; running out of all 48 slots ends the group
                // without one.
                if (n < CUSTOM_MAX_VISIBLE_LIGHTS && !mWarnedSpots) {
                    mWarnedSpots = true;
                    Engine::Console::LogWarning("CRAddLightsCtr " + Name() +
                                                ": more than two lights of one spot role; the extra ones are left out.");
                }
                break;
            }
            AddLightSample sample;
            sample.type = light->Type();
            sample.position = light->GetTransform().Position();
            sample.forward = light->GetTransform().Rotation() * Engine::Vector3{0, 0, 1};
            sample.color = light->Color();
            sample.intensity = light->Intensity();
            sample.range = light->Range();
            sample.spotAngle = light->SpotAngle();
            sample.innerSpotAngle = light->InnerSpotAngle();
            visit(*const_cast<CRAddLight*>(added), sample, group.role, n);
            ++n;
        }
        // Outer lights come first when room runs out: 44 of them fill slots 4 to 47 and leave none
        // for the inner ones.
        if (n >= CUSTOM_MAX_VISIBLE_LIGHTS) return;
    }
}

// Clear comes first because the grid counts add up. Both walks go through the same lists in the
// same order, so the numbers entered in the grid match the slots just filled.
void CRAddLightsCtr::RefreshLightData() {
    arrays.Clear();
    Walk([this](CRAddLight& added, const AddLightSample& sample, AddLightType, int n) {
        SetAddLightInfo(sample, n, arrays);
        added.index = n;
    });
    Walk([this](CRAddLight&, const AddLightSample& sample, AddLightType role, int n) {
        EnterLightInGrid(sample, role, n, _Custom_AdditionalLightRect, arrays);
    });
    dirty = false;
}

void CRAddLightsCtr::SetShaderParams() {
    // Ids are looked up once, on the first call. The names tie these values to the shaders, so a
    // spelling changed here has to change there too.
    static const int position = ShaderProperty::ToId("_Custom_AdditionalLightsPosition");
    static const int color = ShaderProperty::ToId("_Custom_AdditionalLightsColor");
    static const int attenuation = ShaderProperty::ToId("_Custom_AdditionalLightsAttenuation");
    static const int rectInfo = ShaderProperty::ToId("_Custom_AdditionRectLightInfo");
    static const int rectCount = ShaderProperty::ToId("_Custom_AdditionRectLightCount");
    static const int rect = ShaderProperty::ToId("_Custom_AdditionalLightRect");
    static const int param0 = ShaderProperty::ToId("_Custon_LIGHTING_PARAM0");
    static const int spotDir [[maybe_unused]] = ShaderProperty::ToId("_Custom_AdditionalLightsSpotDir");
    ShaderGlobals::SetVectorArray(position, std::span<const Engine::Vector4>(arrays.position));
    ShaderGlobals::SetVectorArray(color, std::span<const Engine::Vector4>(arrays.color));
    ShaderGlobals::SetVectorArray(attenuation, std::span<const Engine::Vector4>(arrays.attenuation));
    ShaderGlobals::SetMatrixArray(rectInfo, arrays.rectLightInfo);
    ShaderGlobals::SetVectorArray(rectCount, std::span<const Engine::Vector4>(arrays.rectLightCount));
    ShaderGlobals::SetVector(rect, _Custom_AdditionalLightRect);
    ShaderGlobals::SetVector(param0, _Custon_LIGHTING_PARAM0);
    // A global keyword keeps its state between frames, so it has to be switched off as well as on.
    if (pixSpotLightCount > 0) {
        ShaderGlobals::EnableKeyword("_CUSTOM_ADD_LIGHT_RECT_SPOT");
    } else {
        ShaderGlobals::DisableKeyword("_CUSTOM_ADD_LIGHT_RECT_SPOT");
    }
}

}  // namespace Corvel::SceneRenderer
