/*
 * Gives the shadow tests a common start and a way to find leaks. Set-up notes how many materials
 * and meshes are alive, tests create and release their components, and the counts are then
 * compared with those start values. Projection matrices are checked against a separate Python
 * script that takes a request and answers in JSON.
 */
#pragma once

#include "platform/engine/asset/Material.h"
#include "platform/engine/asset/Mesh.h"
#include "platform/engine/asset/RenderTexture.h"
#include "platform/engine/services/display/QualitySettings.h"
#include "platform/render/Graphics.h"
#include "platform/render/RenderFixture.h"
#include "platform/render/RenderSettings.h"
#include "render/RegisterRenderTypes.h"
#include "render/shadow/UniqueShadowBehaviour.h"
#include "support/Command.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace ShadowTesting {

using Json = nlohmann::json;

// The render fixture, with the global state these components touch put
// back, and the live counts they must return to.
class ShadowFixture : public Engine::Rendering::Testing::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        RegisterRenderTypes();
        // The counts are taken after the base set-up and the registration, so what those two
        // create is not blamed on the test.
        startingMaterials = Engine::Material::LiveCount();
        startingMeshes = Engine::Mesh::LiveCount();
    }
    void TearDown() override {
        UniqueShadowBehaviour::cameras.clear();
        Engine::Rendering::RenderSettings::Reset();
        Engine::Rendering::GL::Reset();
        Engine::Rendering::Graphics::ClearBlitLog();
        Engine::RenderTexture::ResetFormatSupport();
        Engine::QualitySettings::Reset();
        RenderFixture::TearDown();
    }

    void ExpectStartCounts() const {
        EXPECT_EQ(Engine::Material::LiveCount(), startingMaterials);
        EXPECT_EQ(Engine::Mesh::LiveCount(), startingMeshes);
        EXPECT_EQ(Engine::RenderTexture::TemporariesInUse(), startingTemporaries);
    }

    // Runs the reference script on one request.
    static Json Reference(const Json& request) {
        // The request sits between single quotes in a shell command, so its text must not contain
        // one.
        const auto result = Framework::Testing::RunCommand("/usr/bin/python3 '" CORVEL_RENDER_TEST_DIR
                                                           "/shadow/projections.py' '" + request.dump() + "'");
        // ASSERT_EQ needs a function returning void, so a failed script is recorded here and the
        // parse still runs.
        EXPECT_EQ(result.status, 0);
        return Json::parse(result.output);
    }
    static Json Rows(const Engine::Matrix4x4& m) {
        Json rows = Json::array();
        for (int r = 0; r < 4; ++r) rows.push_back({m(r, 0), m(r, 1), m(r, 2), m(r, 3)});
        return rows;
    }
    static void ExpectMatrixNear(const Engine::Matrix4x4& actual, const Json& rows, float tolerance = 1e-4f) {
        // Both sides are indexed row first: rows[r][c] is compared with actual(r, c).
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(actual(r, c), rows[r][c].get<float>(), tolerance) << "row " << r << " column " << c;
        }
    }

    int startingMaterials = 0;
    int startingMeshes = 0;
};

}  // namespace ShadowTesting
