/*
 * Tests PolygonUtils::PointInPolygon, first with a table of small shapes and then with random
 * polygons, where Boost.Geometry gives the expected answer. Polygon corners are Vector3 and lie in
 * the x-z plane, and the y of the Vector2 point is compared with their z. The table settles that
 * edges and corners count as inside; the random test leaves out points close to an edge, where
 * rounding could decide.
 */
#include "gameplay/geometry/PolygonUtils.h"

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <boost/geometry/geometries/linestring.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace Framework::Engine::Utility {
namespace {

using ::Engine::Vector2;
using ::Engine::Vector3;

// Each pair is (x, z); the height goes into y, which the answer must not depend on.
std::vector<Vector3> Flat(std::vector<std::pair<float, float>> xz, float height = 0) {
    std::vector<Vector3> out;
    for (auto [x, z] : xz) out.push_back({x, height, z});
    return out;
}

TEST(PolygonUtilsTest, EdgeCases) {
    const auto square = Flat({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    const auto clockwise = Flat({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    // A U shape: the notch x in (1, 2), z in (1, 3) is outside.
    const auto notched = Flat({{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}});
    // The edges cross at (1, 1), which leaves a lobe on the left and one on the right. (1, 1.5)
    // lies above the crossing and in neither.
    const auto bowTie = Flat({{0, 0}, {2, 2}, {2, 0}, {0, 2}});
    struct Case {
        const char* name;
        std::vector<Vector3> polygon;
        Vector2 point;
        bool inside;
    };
    // Two vertices enclose nothing, so (0.5, 0.5) is outside although it lies on their segment.
    // The point at x = 1.001 limits any tolerance at the edges to less than 0.001.
    const std::vector<Case> cases = {
        {"empty polygon", {}, {0, 0}, false},
        {"two vertices", Flat({{0, 0}, {1, 1}}), {0.5f, 0.5f}, false},
        {"inside", square, {0.5f, 0.5f}, true},
        {"outside", square, {1.5f, 0.5f}, false},
        {"on the right edge", square, {1, 0.5f}, true},
        {"on a corner", square, {0, 0}, true},
        {"on the far corner", square, {1, 1}, true},
        {"just outside an edge", square, {1.001f, 0.5f}, false},
        {"clockwise, inside", clockwise, {0.25f, 0.75f}, true},
        {"clockwise, outside", clockwise, {-0.25f, 0.75f}, false},
        {"heights ignored", Flat({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 50), {0.5f, 0.5f}, true},
        {"mixed heights", {{0, -9, 0}, {1, 3, 0}, {1, 100, 1}, {0, 0, 1}}, {0.5f, 0.5f}, true},
        {"concave, in the notch", notched, {1.5f, 2}, false},
        {"concave, in an arm", notched, {0.5f, 2}, true},
        {"concave, at the notch's floor", notched, {1.5f, 1}, true},
        {"duplicate vertex", Flat({{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}}), {0.5f, 0.5f}, true},
        {"bow-tie, left lobe", bowTie, {0.3f, 1}, true},
        {"bow-tie, above the crossing", bowTie, {1, 1.5f}, false},
        {"NaN point", square, {std::nanf(""), 0.5f}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PolygonUtils::PointInPolygon(c.point, c.polygon), c.inside);
    }
}

namespace bg = boost::geometry;
using BPoint = bg::model::d2::point_xy<double>;
using BPolygon = bg::model::polygon<BPoint, false>;  // counter-clockwise, as generated

TEST(PolygonUtilsTest, AgreesWithBoostGeometryAwayFromTheBoundary) {
    std::mt19937 rng(105);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    int compared = 0;
    int insideCount = 0;
    for (int vertices : {3, 5, 8, 17, 64}) {
        for (int round = 0; round < 20; ++round) {
            // A star-shaped polygon around a random centre: angles in order,
            // radii at random.
            const float cx = unit(rng) * 100 - 50, cz = unit(rng) * 100 - 50;
            std::vector<float> angles;
            for (int i = 0; i < vertices; ++i) angles.push_back(unit(rng) * 6.2831853f);
            // Unsorted angles would send the edges back and forth across the centre instead of
            // round it.
            std::sort(angles.begin(), angles.end());
            std::vector<Vector3> polygon;
            BPolygon reference;
            bg::model::linestring<BPoint> boundary;
            for (float a : angles) {
                const float r = 1 + unit(rng) * 20;
                // The height is random too, so a result that depended on it would disagree with
                // the flat reference.
                polygon.push_back({cx + r * std::cos(a), unit(rng), cz + r * std::sin(a)});
                // Takes the corners as already rounded to float, so both sides judge the same
                // polygon.
                bg::append(reference.outer(), BPoint(polygon.back().x, polygon.back().z));
            }
            // Boost expects a closed ring, with the first corner repeated at the end;
            // PointInPolygon gets the corners without the repeat.
            bg::append(reference.outer(), BPoint(polygon.front().x, polygon.front().z));
            // The distance from an inner point to a polygon is 0, so the outline is kept as a line
            // to measure from.
            boundary.assign(reference.outer().begin(), reference.outer().end());
            for (int probe = 0; probe < 50; ++probe) {
                // Probes reach 24 from the centre along each axis while radii stay within about
                // 21, so both answers occur.
                const Vector2 p{cx + (unit(rng) * 2 - 1) * 24, cz + (unit(rng) * 2 - 1) * 24};
                const BPoint bp(p.x, p.y);
                if (bg::distance(bp, boundary) < 1e-3) continue;
                // covered_by counts the border as inside, as the table above does; within would
                // not.
                ASSERT_EQ(PolygonUtils::PointInPolygon(p, polygon), bg::covered_by(bp, reference))
                    << vertices << " vertices, round " << round << ", probe " << probe;
                ++compared;
                insideCount += bg::covered_by(bp, reference) ? 1 : 0;
            }
        }
    }
    // 5 sizes * 20 rounds * 50 probes make 5000, so fewer than 1000 may be skipped. The second
    // limit keeps the agreement from resting on outside points alone.
    EXPECT_GT(compared, 4000);
    EXPECT_GT(insideCount, 400);
}

}  // namespace
}  // namespace Framework::Engine::Utility
