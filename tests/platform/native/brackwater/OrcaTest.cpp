/*
 * Runs the ORCA crowd functions step by step and judges the movement by geometric bounds, and the
 * area queries by a scan over a local copy of the agents. Adding an agent yields addresses of
 * cells kept by the library; the tests read positions straight through them after an update, so
 * they must not be used once the crowd is released. Crowd and GroupCrowd own a handle and release
 * it, and goals are set before the steps that act on them. Lengths, speeds and masses go in as
 * thousandths, while the cells hold plain doubles in units.
 */
#include "platform/native/brackwater/Brackwater.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Positions in thousandths of a unit, as the library takes them.
int64_t Fx(double v) { return static_cast<int64_t>(std::llround(v * 1000)); }

// Pointers into memory owned by the library, so a read shows the current state without another
// call. idx is a copy taken when the agent was added and is what the other calls expect.
struct AgentCells {
    int32_t idx = -1;
    const int32_t* index = nullptr;
    const double* x = nullptr;
    const double* y = nullptr;
    const double* angle = nullptr;
    const double* moving = nullptr;
};

// A crowd with 33 ms steps, 10-unit neighbourhoods, 2 s horizons, agents of
// radius 0.5 and speed 2 by default.
class Crowd {
public:
    // The raw numbers have the same scale as the arguments in Add: 1000 is mass 1, 500 is radius
    // 0.5 and the last 2000 is speed 2. The two 2000 before them are the horizons in milliseconds.
    Crowd() : mHandle(ORCA_Setup(33, Fx(10), 16, 2000, 2000, 1000, 500, 2000, 0, 0)) {}
    ~Crowd() { ORCA_Release(mHandle); }
    // A copy would release the same handle a second time in its destructor.
    Crowd(const Crowd&) = delete;
    Crowd& operator=(const Crowd&) = delete;

    uint64_t Handle() const { return mHandle; }

    AgentCells Add(int64_t id, double x, double y, double mass = 1, double radius = 0.5, double speed = 2,
                   int32_t group = 0, int32_t collisionGroup = 0, bool ignoreSameGroup = false, uint8_t signature = 1) {
        // Zeroed so that an add that writes no addresses leaves null pointers and an idx of -1.
        uint64_t cells[5] = {};
        ORCA_AddAgentEx(mHandle, id, group, collisionGroup, signature, ignoreSameGroup, Fx(x), Fx(y), Fx(10), 16, 2000,
                        2000, Fx(mass), Fx(radius), Fx(speed), 0, &cells[0], &cells[1], &cells[2], &cells[3],
                        &cells[4]);
        AgentCells a;
        a.index = reinterpret_cast<const int32_t*>(cells[0]);
        a.x = reinterpret_cast<const double*>(cells[1]);
        a.y = reinterpret_cast<const double*>(cells[2]);
        a.angle = reinterpret_cast<const double*>(cells[3]);
        a.moving = reinterpret_cast<const double*>(cells[4]);
        a.idx = a.index ? *a.index : -1;
        return a;
    }

    void Goal(const AgentCells& a, double x, double y) { ORCA_SetAgentGoal(mHandle, a.idx, Fx(x), Fx(y)); }
    // Single-threaded by default; the tests that want the parallel update pass false.
    void Step(bool singleThread = true) { ORCA_Update(mHandle, singleThread); }

private:
    uint64_t mHandle;
};

double Distance(const AgentCells& a, const AgentCells& b) { return std::hypot(*a.x - *b.x, *a.y - *b.y); }

constexpr double kOverlap = 0.02;  // what a discrete step may eat into the sum of radii

TEST(BrackwaterOrca, ALoneAgentReachesItsGoalAndStopsWithinItsSpeed) {
    Crowd crowd;
    const auto a = crowd.Add(1, 0, 0);
    crowd.Goal(a, 10, 5);
    EXPECT_NE(ORCA_HasAgentGoal(crowd.Handle(), a.idx), 0);
    int steps = 0;
    // The library drops the goal on arrival, which ends the loop. The cap of 1000 keeps an agent
    // that never arrives from hanging the test.
    for (; steps < 1000 && ORCA_HasAgentGoal(crowd.Handle(), a.idx); ++steps) {
        crowd.Step();
        int64_t vx = 0, vy = 0;
        ORCA_GetAgentNewVelocity(crowd.Handle(), a.idx, &vx, &vy);
        // Velocities come back in thousandths too, and the margin of 1e-3 is one such unit, for
        // rounding.
        ASSERT_LE(std::hypot(vx / 1000.0, vy / 1000.0), 2.0 + 1e-3);
    }
    // 11.18 units at 2 per second take about 170 steps of 33 ms.
    EXPECT_LT(steps, 200);
    // Full double equality: the last step has to land on the goal itself and not merely close to
    // it.
    EXPECT_DOUBLE_EQ(*a.x, 10);
    EXPECT_DOUBLE_EQ(*a.y, 5);
    // Angles are in degrees counted from the x axis towards y; the straight way to (10, 5) gives
    // about 26.57.
    EXPECT_NEAR(*a.angle, std::atan2(5, 10) * 180 / kPi, 1e-6);
    crowd.Step();
    EXPECT_EQ(*a.moving, 0.0);
}

TEST(BrackwaterOrca, TwoAgentsHeadOnPassWithoutOverlapAndArrive) {
    Crowd crowd;
    const auto a = crowd.Add(1, -5, 0);
    const auto b = crowd.Add(2, 5, 0);
    crowd.Goal(a, 5, 0);
    crowd.Goal(b, -5, 0);
    // The smallest distance over all steps. Two radii of 0.5 make 1.0 the touching distance, so
    // with the margin 0.98 is the limit. The 10 units take about 5 s, and 600 steps last 19.8 s,
    // which leaves room for the detour.
    double closest = 1e9;
    for (int i = 0; i < 600; ++i) {
        crowd.Step();
        closest = std::min(closest, Distance(a, b));
    }
    EXPECT_GE(closest, 1.0 - kOverlap);
    EXPECT_NEAR(*a.x, 5, 1e-3);
    EXPECT_NEAR(*b.x, -5, 1e-3);
    EXPECT_EQ(ORCA_HasAgentGoal(crowd.Handle(), a.idx), 0);
}

TEST(BrackwaterOrca, APointSymmetricSceneStaysSymmetric) {
    Crowd crowd;
    // The second agent is the first one mirrored through the origin, in start and in goal. Both
    // must then move as mirror images; an update that let the second see the already moved first
    // would break this.
    const auto a = crowd.Add(1, -4, 0.3);
    const auto b = crowd.Add(2, 4, -0.3);
    crowd.Goal(a, 4, -0.2);
    crowd.Goal(b, -4, 0.2);
    for (int i = 0; i < 300; ++i) {
        crowd.Step();
        ASSERT_NEAR(*a.x, -*b.x, 1e-9) << "step " << i;
        ASSERT_NEAR(*a.y, -*b.y, 1e-9) << "step " << i;
    }
}

TEST(BrackwaterOrca, SixtyFourAgentsSwapAcrossACircle) {
    Crowd crowd;
    std::vector<AgentCells> agents;
    for (int i = 0; i < 64; ++i) {
        // Agents stand evenly on a circle of radius 20 and head for the opposite point, so all
        // straight ways cross at the centre. Neighbours start about 1.96 apart, clear of the 1.0
        // at which they touch.
        const double t = 2 * kPi * i / 64;
        agents.push_back(crowd.Add(i, 20 * std::cos(t), 20 * std::sin(t)));
        crowd.Goal(agents.back(), -20 * std::cos(t), -20 * std::sin(t));
    }
    double closest = 1e9;
    int step = 0;
    auto arrived = [&] {
        // Having no goal left counts as having arrived.
        return std::all_of(agents.begin(), agents.end(),
                           [&](const AgentCells& a) { return ORCA_HasAgentGoal(crowd.Handle(), a.idx) == 0; });
    };
    for (; step < 3000 && !arrived(); ++step) {
        crowd.Step();
        // Starting j after i visits each pair once, 2016 pairs per step for 64 agents.
        for (std::size_t i = 0; i < agents.size(); ++i)
            for (std::size_t j = i + 1; j < agents.size(); ++j) closest = std::min(closest, Distance(agents[i], agents[j]));
    }
    EXPECT_GE(closest, 1.0 - kOverlap);
    // 40 units at 2 per second is 606 steps; the crowd at the centre may
    // hold everyone up to four times that, not more.
    EXPECT_LT(step, 4 * 606);
}

TEST(BrackwaterOrca, TheHeavierAgentDeviatesLess) {
    Crowd crowd;
    const auto heavy = crowd.Add(1, -5, 0.1, 10);
    const auto light = crowd.Add(2, 5, -0.1, 1);
    crowd.Goal(heavy, 5, 0.1);
    crowd.Goal(light, -5, -0.1);
    double heavySide = 0, lightSide = 0;
    for (int i = 0; i < 600; ++i) {
        crowd.Step();
        // Deviation is measured from each agent's own straight line, y = 0.1 or y = -0.1.
        heavySide = std::max(heavySide, std::fabs(*heavy.y - 0.1));
        lightSide = std::max(lightSide, std::fabs(*light.y + 0.1));
    }
    // Makes sure that there was a real dodge to share out; a ratio between two tiny deviations
    // would say little.
    EXPECT_GT(lightSide, 0.3);
    EXPECT_LT(heavySide, lightSide / 3);
}

TEST(BrackwaterOrca, OtherCollisionGroupsAndIgnoredOwnGroupsPassThrough) {
    struct Case {
        const char* name;
        int32_t groupA, collisionA, groupB, collisionB;
        bool ignore;
        bool avoid;
    };
    // Avoidance needs equal collision groups. The ignore flag then removes agents of the same
    // group: with it set, 3 meets 3 freely but 3 still avoids 4.
    const Case cases[] = {
        {"same collision group avoids", 1, 5, 2, 5, false, true},
        {"other collision groups pass", 1, 5, 2, 6, false, false},
        {"own group ignored", 3, 5, 3, 5, true, false},
        {"ignore applies to the own group only", 3, 5, 4, 5, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Crowd crowd;
        const auto a = crowd.Add(1, -5, 0, 1, 0.5, 2, c.groupA, c.collisionA, c.ignore);
        const auto b = crowd.Add(2, 5, 0.05, 1, 0.5, 2, c.groupB, c.collisionB, c.ignore);
        crowd.Goal(a, 5, 0);
        crowd.Goal(b, -5, 0.05);
        double closest = 1e9, side = 0;
        for (int i = 0; i < 400; ++i) {
            crowd.Step();
            closest = std::min(closest, Distance(a, b));
            side = std::max(side, std::fabs(*a.y));
        }
        if (c.avoid) {
            EXPECT_GE(closest, 1.0 - kOverlap);
        } else {
            EXPECT_LT(closest, 0.2);
            // Passing through also means not swerving: the first agent has to stay on y = 0.
            EXPECT_LT(side, 1e-9);
        }
    }
}

TEST(BrackwaterOrca, NoAgentEntersAnObstacleOfItsKind) {
    Crowd crowd;
    // A square block between the agent and its goal, of type 2.
    const int64_t xs[] = {Fx(-1), Fx(1), Fx(1), Fx(-1)};
    const int64_t ys[] = {Fx(-1), Fx(-1), Fx(1), Fx(1)};
    ORCA_AddObstacle(crowd.Handle(), xs, ys, 4, 2);
    // Run after the obstacle is added and before the first step, as in the other obstacle tests.
    ORCA_ProcessObstacles(crowd.Handle());
    // Signature 2 equals the type of the block, so this agent has to go round it. The ghost below
    // has signature 4 and may walk through.
    const auto blocked = crowd.Add(1, -6, 0.2, 1, 0.5, 2, 0, 0, false, 2);
    const auto ghost = crowd.Add(2, -6, 5, 1, 0.5, 2, 0, 1, false, 4);  // other signature, other collision group
    crowd.Goal(blocked, 6, 0.2);
    // Moves the ghost onto a line that cuts the block. It now stands 0.4 from the other agent,
    // which is less than their radii, but their collision groups differ and they don't push each
    // other.
    ORCA_SetAgentPosition(crowd.Handle(), ghost.idx, Fx(-6), Fx(-0.2));
    crowd.Goal(ghost, 6, -0.2);
    bool ghostInside = false;
    for (int i = 0; i < 900; ++i) {
        crowd.Step();
        // Distance from the agent's centre to the square.
        const double dx = std::max(std::fabs(*blocked.x) - 1, 0.0), dy = std::max(std::fabs(*blocked.y) - 1, 0.0);
        // An offset is 0 while the centre lies within the square's range on that axis. At (-1.5,
        // 0.2) the offsets are 0.5 and 0, which is an agent of radius 0.5 just touching the left
        // side.
        ASSERT_GE(std::hypot(dx, dy), 0.5 - kOverlap) << "step " << i << " at " << *blocked.x << "," << *blocked.y;
        // Gathers over all steps, since the ghost is inside only for part of its way.
        ghostInside |= std::fabs(*ghost.x) < 1 && std::fabs(*ghost.y) < 1;
    }
    EXPECT_TRUE(ghostInside);
    // Beside the block every edge of it is within reach.
    ORCA_SetAgentPosition(crowd.Handle(), blocked.idx, Fx(-2), Fx(0));
    // Takes a step at the new position before the neighbours are asked for, so the list belongs to
    // that position.
    crowd.Step();
    int32_t count = 0;
    const auto edges = reinterpret_cast<const int64_t*>(ORCA_GetAgentObstacleNeighbors(crowd.Handle(), blocked.idx, &count));
    EXPECT_EQ(count, 4);
    // Four numbers per edge, the coordinates of its two ends in thousandths. Each corner of the
    // square has coordinates of plus or minus 1, so every number is 1000 in size whatever the
    // order of the edges.
    for (int32_t i = 0; i < count; ++i)
        for (int k = 0; k < 4; ++k) EXPECT_EQ(std::abs(edges[4 * i + k]), 1000);
    // The same step yields no edges for the ghost, whose signature doesn't match the block.
    ORCA_GetAgentObstacleNeighbors(crowd.Handle(), ghost.idx, &count);
    EXPECT_EQ(count, 0);
}

// Distance from a point to the square of half-side 1 at the origin; 0 inside.
double ToSquare(double x, double y) {
    // Beside a side one term is 0, so (-2, 0) gives 1; past a corner both count, so (2, 2) gives
    // about 1.41.
    return std::hypot(std::max(std::fabs(x) - 1, 0.0), std::max(std::fabs(y) - 1, 0.0));
}

TEST(BrackwaterOrca, AnAgentCentredOnAnEdgeIsPushedOutNotIn) {
    struct Case {
        const char* name;
        bool clockwise;
        double x, y, goalX, goalY;
    };
    // The start has distance 0 from the square and the goal lies on its far side, so the goal
    // pulls the agent inwards. The push out has to win whichever way the vertices run.
    const Case cases[] = {
        {"left edge, counter-clockwise square", false, -1, 0, 6, 0},
        {"left edge, clockwise square", true, -1, 0, 6, 0},
        {"top edge, heading down", false, 0.3, 1, 0.3, -6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Crowd crowd;
        std::vector<int64_t> xs = {Fx(-1), Fx(1), Fx(1), Fx(-1)}, ys = {Fx(-1), Fx(-1), Fx(1), Fx(1)};
        // Reversing both lists keeps the corners paired and turns only the winding round.
        if (c.clockwise) {
            std::reverse(xs.begin(), xs.end());
            std::reverse(ys.begin(), ys.end());
        }
        ORCA_AddObstacle(crowd.Handle(), xs.data(), ys.data(), 4, 1);
        ORCA_ProcessObstacles(crowd.Handle());
        const auto agent = crowd.Add(1, c.x, c.y);
        crowd.Goal(agent, c.goalX, c.goalY);
        for (int i = 0; i < 300; ++i) {
            crowd.Step();
            // Checked from the first step on: a single step must already take the centre off the
            // edge, since 0 means on it or inside.
            ASSERT_GT(ToSquare(*agent.x, *agent.y), 0.0) << "step " << i << " at " << *agent.x << "," << *agent.y;
        }
        // After 300 steps the agent has to stand clear by its whole radius, not just outside the
        // edge.
        EXPECT_GE(ToSquare(*agent.x, *agent.y), 0.5 - kOverlap);
    }
}

// Agents covering more than their obstacle horizon in one step, against a
// lone wall along x = 0; each in a collision group of its own.
TEST(BrackwaterOrca, FastAgentsWithAShortObstacleHorizonStayBehindAWall) {
    // Steps of 100 ms with an obstacle horizon of 10 ms. An agent at speed 40 covers 4 units in a
    // step but looks only 0.4 ahead, so a wall found by the horizon alone would be jumped over.
    const uint64_t crowd = ORCA_Setup(100, Fx(10), 16, 2000, 10, 1000, 500, 2000, 0, 0);
    const int64_t xs[] = {0, 0};
    const int64_t ys[] = {Fx(-400), Fx(400)};
    ORCA_AddObstacle(crowd, xs, ys, 2, 1);
    ORCA_ProcessObstacles(crowd);
    std::mt19937 rng(11);
    // Starts lie at least 1 unit left of the wall, so no agent of radius 0.5 touches it at first.
    std::uniform_real_distribution<double> start(-12, -1), speed(5, 40), aim(-3, 3);
    std::vector<AgentCells> agents;
    for (int i = 0; i < 150; ++i) {
        uint64_t cells[5] = {};
        // Rows 5 apart from -375 to 370, well within the wall's -400 to 400, so nobody can walk
        // round its end.
        const double y = -375 + 5.0 * i;
        ORCA_AddAgentEx(crowd, i, 0, i, 1, 0, Fx(start(rng)), Fx(y), Fx(10), 16, 2000, 10, Fx(1), Fx(0.5),
                        Fx(speed(rng)), 0, &cells[0], &cells[1], &cells[2], &cells[3], &cells[4]);
        AgentCells a;
        a.index = reinterpret_cast<const int32_t*>(cells[0]);
        a.x = reinterpret_cast<const double*>(cells[1]);
        a.y = reinterpret_cast<const double*>(cells[2]);
        a.idx = *a.index;
        // The goal is 20 units beyond the wall, so every agent runs into it. Even the slowest, at
        // 5 units per second, could cover 20 units in the 40 steps and starts at most 12 away.
        ORCA_SetAgentGoal(crowd, a.idx, Fx(20), Fx(y + aim(rng)));
        agents.push_back(a);
    }
    int crossed = 0;
    for (int step = 0; step < 40; ++step) {
        ORCA_Update(crowd, 1);
        // Counts agent and step pairs in which the centre is nearer to the wall than the radius
        // allows: past -0.48 with the margin. An agent that has gone through keeps counting.
        for (const AgentCells& a : agents) crossed += *a.x > -0.5 + kOverlap;
    }
    EXPECT_EQ(crossed, 0);
    ORCA_Release(crowd);
}

struct Placed {
    int64_t id;
    int32_t group;
    double x, y, radius;
};

// Reads `count` after the query has written it.
std::set<int64_t> Ids(uint64_t address, const int32_t& count) {
    // count is a reference because the query that fills it is another argument of the same call,
    // and the order in which arguments are evaluated is not fixed. A copy could be taken before
    // the query ran.
    std::set<int64_t> ids;
    for (int32_t i = 0; i < count; ++i) ids.insert(reinterpret_cast<const int64_t*>(address)[i]);
    return ids;
}

// Whether a direction lies in the fan that runs counter-clockwise from start to end, in degrees
// with both borders included.
bool InFan(double dx, double dy, int start, int end) {
    double a = std::atan2(dy, dx) * 180 / kPi;
    if (a < 0) a += 360;
    // Brings start into 0 to 360, as negative values are allowed, and measures the direction from
    // there. With start -10 and end 10, a direction of 5 gives 5 - 350 = -345, then 15, which is
    // within the width of 20.
    double rel = a - std::fmod(std::fmod(start, 360.0) + 360, 360.0);
    if (rel < 0) rel += 360;
    // A width of 360 or more takes every direction, and an end before the start takes none.
    return end - start >= 360 || (end >= start && rel <= end - start);
}

TEST(BrackwaterOrca, AreaQueriesEqualABruteForceScan) {
    Crowd crowd;
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> pos(-30, 30), rad(0.2, 2);
    std::vector<Placed> placed;
    for (int i = 0; i < 400; ++i) {
        // Rounded to thousandths so that Fx passes on the very values the scan uses; otherwise
        // agents near a border could fall on different sides. Ids start at 1000 and follow the
        // order of the vector.
        const Placed p{1000 + i, static_cast<int32_t>(rng() % 6), std::round(pos(rng) * 1000) / 1000,
                       std::round(pos(rng) * 1000) / 1000, std::round(rad(rng) * 1000) / 1000};
        crowd.Add(p.id, p.x, p.y, 1, p.radius, 2, p.group);
        placed.push_back(p);
    }
    const uint64_t h = crowd.Handle();
    for (int q = 0; q < 40; ++q) {
        const double cx = std::round(pos(rng)), cy = std::round(pos(rng)), r = 3 + rng() % 15;
        // Starts from -90 to 269 with widths up to 199, so fans that cross 0 degrees are covered.
        const int start = static_cast<int>(rng() % 360) - 90, end = start + static_cast<int>(rng() % 200);
        const double w = 2 + rng() % 20, hh = 2 + rng() % 20;
        const int angle = static_cast<int>(rng() % 360);
        const int32_t g1 = rng() % 6, g2 = rng() % 6;
        SCOPED_TRACE(testing::Message() << "query " << q);
        std::set<int64_t> circle, fan, rect, circle4, all, countCircle, countFan, covers;
        for (const auto& p : placed) {
            const double dx = p.x - cx, dy = p.y - cy;
            const bool inCircle = dx * dx + dy * dy <= r * r;
            const double rad = angle * kPi / 180;
            // Turns the offset back by the rectangle's angle, so the test can use its own axes. At
            // 90 degrees the offset (0, 3) becomes lx = 3 and ly = 0, which is 3 along the width.
            const double lx = dx * std::cos(rad) + dy * std::sin(rad), ly = -dx * std::sin(rad) + dy * std::cos(rad);
            const bool inRect = std::fabs(lx) <= w / 2 && std::fabs(ly) <= hh / 2;
            if (p.group == g1) {
                if (inCircle) circle.insert(p.id);
                if (inCircle && InFan(dx, dy, start, end)) fan.insert(p.id);
                if (inRect) rect.insert(p.id);
                all.insert(p.id);
                // No distance limit here: the fan count takes no radius, unlike the query that
                // returns ids.
                if (InFan(dx, dy, start, end)) countFan.insert(p.id);
                // The plain count asks the reverse question, which agents have the point within
                // their own radius.
                if (dx * dx + dy * dy <= p.radius * p.radius) covers.insert(p.id);
            }
            if ((p.group == g1 || p.group == g2) && inCircle) circle4.insert(p.id);
        }
        int32_t count = -1;
        EXPECT_EQ(Ids(ORCA_QueryAgents_Circle(h, g1, Fx(cx), Fx(cy), Fx(r), false, &count), count), circle);
        EXPECT_EQ(Ids(ORCA_QueryAgents_Fanshaped(h, g1, Fx(cx), Fx(cy), Fx(r), start, end, false, &count), count), fan);
        EXPECT_EQ(Ids(ORCA_QueryAgents_Rectangle(h, g1, Fx(cx), Fx(cy), Fx(w), Fx(hh), angle, false, &count), count),
                  rect);
        // The four-group forms get two groups repeated to fill the slots, so the expected answer
        // is the union of both, also when the two draws are equal.
        EXPECT_EQ(Ids(ORCA_QueryAgents_Circle4(h, g1, g2, g2, g1, Fx(cx), Fx(cy), Fx(r), false, &count), count),
                  circle4);
        // Starts from the answers for the first group and adds those of the second. If both are
        // the same group, the set absorbs the repeats.
        std::set<int64_t> fan4 = fan, rect4 = rect;
        for (const auto& p : placed)
            if (p.group == g2) {
                const double dx = p.x - cx, dy = p.y - cy;
                const double rad = angle * kPi / 180;
                const double lx = dx * std::cos(rad) + dy * std::sin(rad), ly = -dx * std::sin(rad) + dy * std::cos(rad);
                if (dx * dx + dy * dy <= r * r && InFan(dx, dy, start, end)) fan4.insert(p.id);
                if (std::fabs(lx) <= w / 2 && std::fabs(ly) <= hh / 2) rect4.insert(p.id);
            }
        EXPECT_EQ(Ids(ORCA_QueryAgents_Fanshaped4(h, g1, g2, g1, g1, Fx(cx), Fx(cy), Fx(r), start, end, false, &count),
                      count),
                  fan4);
        EXPECT_EQ(Ids(ORCA_QueryAgents_Rectangle4(h, g2, g1, g2, g2, Fx(cx), Fx(cy), Fx(w), Fx(hh), angle, false,
                                                  &count),
                      count),
                  rect4);
        // All of a group, nearest first.
        const uint64_t allAddress = ORCA_QueryAllAgents(h, g1, Fx(cx), Fx(cy), &count);
        ASSERT_EQ(Ids(allAddress, count), all);
        double last = -1;
        for (int32_t i = 0; i < count; ++i) {
            const int64_t id = reinterpret_cast<const int64_t*>(allAddress)[i];
            // Ids were given out as 1000 plus the position in the vector, so subtracting finds the
            // agent again.
            const auto& p = placed[id - 1000];
            const double d = std::hypot(p.x - cx, p.y - cy);
            // Equal distances are fine in either order; only a step back towards the centre fails.
            ASSERT_GE(d, last);
            last = d;
        }
        EXPECT_EQ(ORCA_QueryAgentCount_Circle(h, g1, Fx(cx), Fx(cy), Fx(r), false), static_cast<int32_t>(circle.size()));
        EXPECT_EQ(ORCA_QueryAgentCount_FanShaped(h, g1, Fx(cx), Fx(cy), start, end, false),
                  static_cast<int32_t>(countFan.size()));
        EXPECT_EQ(ORCA_QueryAgentCount(h, g1, Fx(cx), Fx(cy)), static_cast<int32_t>(covers.size()));
        // Loose answers are a superset of the exact ones.
        const auto loose = Ids(ORCA_QueryAgents_Circle(h, g1, Fx(cx), Fx(cy), Fx(r), true, &count), count);
        // std::includes needs sorted ranges, which the sets provide. Extra loose hits are allowed,
        // missing ones are not.
        EXPECT_TRUE(std::includes(loose.begin(), loose.end(), circle.begin(), circle.end()));
    }
}

// A crowd of groups 1 and 2 in a 100 x 50 area, loose cells 10 wide and 1
// high, tight cells of 2.
class GroupCrowd : public ::testing::Test {
protected:
    void SetUp() override {
        const int32_t groups[] = {1, 2};
        mHandle = ORCA_SetupWithGroup(groups, 2, 33, Fx(10), 16, 2000, 2000, 1000, 500, 2000, 10.0f, 1.0f, 2.0f, 2.0f,
                                      100, 50);
        // A fatal failure in SetUp keeps the test body from running with a zero handle.
        ASSERT_NE(mHandle, 0u);
    }
    void TearDown() override { ORCA_Release(mHandle); }

    // The agent's index, or -1 when the crowd refused it.
    int32_t Add(int64_t id, int32_t group, double x, double y) {
        uint64_t index = 0;
        // Only the index address is wanted, so the other outputs are null. index stays 0 when the
        // agent is refused, which becomes -1 below.
        ORCA_AddAgentEx(mHandle, id, group, 0, 1, 0, Fx(x), Fx(y), Fx(10), 16, 2000, 2000, Fx(1), Fx(0.5), Fx(2), 0,
                        &index, nullptr, nullptr, nullptr, nullptr);
        return index ? *reinterpret_cast<const int32_t*>(index) : -1;
    }
    std::pair<double, double> Position(int32_t idx) {
        int64_t x = 0, y = 0;
        ORCA_GetAgentPosition(mHandle, idx, &x, &y);
        return {x / 1000.0, y / 1000.0};
    }

    uint64_t mHandle = 0;
};

TEST_F(GroupCrowd, OnlyAgentsOfTheNamedGroupsJoin) {
    EXPECT_GE(Add(1, 1, 10, 10), 0);
    EXPECT_GE(Add(2, 2, 12, 10), 0);
    EXPECT_EQ(Add(3, 3, 14, 10), -1);
    int32_t count = -1;
    EXPECT_EQ(Ids(ORCA_QueryAgents_Circle4(mHandle, 1, 2, 3, 3, Fx(12), Fx(10), Fx(5), false, &count), count),
              (std::set<int64_t>{1, 2}));
    // Asking for a group that the crowd was not set up with gives an empty answer.
    ORCA_QueryAllAgents(mHandle, 3, 0, 0, &count);
    EXPECT_EQ(count, 0);
    // No groups named: any group joins.
    const uint64_t open = ORCA_SetupWithGroup(nullptr, 0, 33, Fx(10), 16, 2000, 2000, 1000, 500, 2000, 1, 1, 1, 1, 0, 0);
    uint64_t index = 0;
    ORCA_AddAgent(open, 9, 7, 0, 1, 0, 0, 0, Fx(1), Fx(0.5), Fx(2), &index, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(index, 0u);
    ORCA_Release(open);
    // A count of 2 without a list is refused, while no list with a count of 0 is the open crowd
    // above.
    EXPECT_EQ(ORCA_SetupWithGroup(nullptr, 2, 33, Fx(10), 16, 2000, 2000, 1000, 500, 2000, 1, 1, 1, 1, 0, 0), 0u);
}

TEST_F(GroupCrowd, AgentsStayInTheArea) {
    const int32_t outside = Add(1, 1, -5, 70);
    ASSERT_GE(outside, 0);
    // Each axis is clamped by itself to the 100 x 50 area: -5 becomes 0 and 70 becomes 50.
    EXPECT_EQ(Position(outside), std::make_pair(0.0, 50.0));
    const int32_t walker = Add(2, 1, 98, 25);
    ORCA_SetAgentGoal(mHandle, walker, Fx(130), Fx(25));
    // 60 steps of 33 ms at speed 2 allow 3.96 units, enough for the 2 units from 98 to the border
    // at 100, where the walker must stop despite its goal at 130.
    for (int i = 0; i < 60; ++i) ORCA_Update(mHandle, 1);
    EXPECT_EQ(Position(walker).first, 100.0);
    // Setting a position directly goes through the same clamp as adding an agent.
    ORCA_SetAgentPosition(mHandle, walker, Fx(50), Fx(-3));
    EXPECT_EQ(Position(walker), std::make_pair(50.0, 0.0));
}

TEST_F(GroupCrowd, LooseQueriesTakeTheLooseCellsAsGiven) {
    // Loose cells [0, 10] x [3, 4] and [10, 20] x [0, 1].
    Add(1, 1, 5, 3.5);
    Add(2, 1, 15, 0.5);
    int32_t count = -1;
    // A circle of 1 at (0, 0): its box meets the second cell's row only
    // through x, the first cell's only through y.
    EXPECT_EQ(Ids(ORCA_QueryAgents_Circle(mHandle, 1, 0, 0, Fx(1), true, &count), count), std::set<int64_t>{});
    // The box now spans x from 8.5 to 10.5 and y from -1 to 1, which meets the cell [10, 20] x [0,
    // 1]. Its agent counts although it is more than 5 units from the centre; the other cell fails
    // on y.
    EXPECT_EQ(Ids(ORCA_QueryAgents_Circle(mHandle, 1, Fx(9.5), 0, Fx(1), true, &count), count),
              std::set<int64_t>{2});
    EXPECT_EQ(ORCA_QueryAgentCount_Circle(mHandle, 1, Fx(9.5), 0, Fx(1), true), 1);
}

TEST_F(GroupCrowd, TheLooseFanCountTakesEveryCellTheFanMeets) {
    struct Case {
        const char* name;
        double x, y;    // the agent
        int start, end;  // the fan from (30, 10)
        int exact, loose;
    };
    // Exact judges the agent's centre, loose its whole 10 x 1 cell. The agent at (41, 12.5) is
    // seen at about 12.8 degrees and misses the fan, but the corner (50, 12) of its cell is at 5.7
    // degrees. In the ray case the corners of [40, 50] x [10, 11] lie at 0, 2.9 and 5.7 degrees,
    // yet the ray at 1 degree enters its left side at y = 10.17.
    const Case cases[] = {
        {"inside the fan", 40, 10.5, -10, 10, 1, 1},
        {"beside the fan, a corner of its cell inside", 41, 12.5, -10, 10, 0, 1},
        {"a cell only a ray crosses, corners outside", 45, 10.5, 1, 1, 0, 1},
        {"far off the fan", 35, 40.5, -10, 10, 0, 0},
        {"behind the apex, in the apex's cell", 25, 10.5, -10, 10, 0, 1},
        {"an empty fan", 40, 10.5, 10, -10, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives each case a fresh crowd, so the counts see one agent. The old handle has to be
        // released before SetUp overwrites it; the last one is left to the framework's own
        // TearDown.
        GroupCrowd::TearDown();
        GroupCrowd::SetUp();
        Add(1, 2, c.x, c.y);
        EXPECT_EQ(ORCA_QueryAgentCount_FanShaped(mHandle, 2, Fx(30), Fx(10), c.start, c.end, false), c.exact);
        EXPECT_EQ(ORCA_QueryAgentCount_FanShaped(mHandle, 2, Fx(30), Fx(10), c.start, c.end, true), c.loose);
    }
}

TEST(BrackwaterOrca, AgentCellsStayValidAndCurrentThroughChurn) {
    Crowd crowd;
    std::mt19937 rng(8);
    std::vector<AgentCells> live;
    for (int round = 0; round < 6; ++round) {
        for (int i = 0; i < 300; ++i) {
            live.push_back(crowd.Add(round * 1000 + i, rng() % 200, rng() % 200));
            crowd.Goal(live.back(), rng() % 200, rng() % 200);
        }
        // Removal takes from the back, so shuffling first spreads it over agents of all rounds so
        // far. Each round adds 300 and removes 150, and the crowd ends with 900.
        std::shuffle(live.begin(), live.end(), rng);
        for (int i = 0; i < 150; ++i) {
            ORCA_DelAgent(crowd.Handle(), live.back().idx);
            live.pop_back();
        }
        crowd.Step(false);
        for (const auto& a : live) {
            // Holds for survivors from earlier rounds as well: growth and removals of others must
            // neither move their cells nor change their index.
            ASSERT_EQ(*a.index, a.idx);
            int64_t x = 0, y = 0;
            ORCA_GetAgentPosition(crowd.Handle(), a.idx, &x, &y);
            // The getter answers in whole thousandths while the cell holds a double, so they may
            // differ by up to one such unit.
            ASSERT_NEAR(*a.x, x / 1000.0, 1e-3);
            ASSERT_NEAR(*a.y, y / 1000.0, 1e-3);
        }
    }
}

TEST(BrackwaterOrca, BadHandlesAgentsAndObstaclesDoNothing) {
    // The callback is a plain function pointer, so its lambda can't capture; a static variable can
    // be used without that. It outlives the test run, hence the clear() before use.
    static std::vector<std::string> reports;
    reports.clear();
    SetCPPCallback_String_4([](const char* s1, const char* s2, const char*, const char*) {
        reports.push_back(std::string(s1) + ": " + s2);
    });
    Crowd crowd;
    const auto a = crowd.Add(1, 0, 0);
    ORCA_SetAgentGoal(crowd.Handle(), a.idx + 7, 1, 1);
    ORCA_DelAgent(crowd.Handle(), a.idx);
    // The first removal succeeds silently and this one finds the index gone.
    ORCA_DelAgent(crowd.Handle(), a.idx);
    ORCA_Update(12345, 1);
    const int64_t one[] = {0};
    ORCA_AddObstacle(crowd.Handle(), one, one, 1, 1);
    ORCA_Release(12345);
    const uint64_t grid = LTDG_Create(1, 1, 0.5f, 0.5f, 100, 100);
    EXPECT_NE(grid, 0u);
    LTDG_Destory(grid);
    LTDG_Destory(grid);
    // Unhooked before the check, so later calls, including the release of the crowd at the end, no
    // longer add to the list.
    SetCPPCallback_String_4(nullptr);
    // Compares the whole list in order, so the valid calls in between must not report anything.
    // The first destroy of the grid is silent and only the second appears.
    EXPECT_EQ(reports, (std::vector<std::string>{
                           "ORCA_SetAgentGoal: unknown agent index", "ORCA_DelAgent: unknown agent index",
                           "ORCA_Update: unknown or released handle",
                           "ORCA_AddObstacle: an obstacle needs at least 2 vertices",
                           "ORCA_Release: unknown or released handle", "LTDG_Destory: unknown or released handle"}));
    EXPECT_GE(OPENMP_Init(), 1.0);
}

TEST(BrackwaterOrcaThreads, ParallelAndSingleThreadedStepsAgreeBitForBit) {
    Crowd serial, parallel;
    std::vector<AgentCells> a, b;
    std::mt19937 rng(3);
    for (int i = 0; i < 300; ++i) {
        // Drawn once and used for both crowds, so they start out identical.
        const double x = rng() % 60, y = rng() % 60, gx = rng() % 60, gy = rng() % 60;
        a.push_back(serial.Add(i, x, y, 1 + i % 3));
        b.push_back(parallel.Add(i, x, y, 1 + i % 3));
        serial.Goal(a.back(), gx, gy);
        parallel.Goal(b.back(), gx, gy);
    }
    for (int step = 0; step < 1000; ++step) {
        serial.Step(true);
        parallel.Step(false);
        // Compares after steps 50, 100 and so on. Positions feed the next step, so an earlier
        // difference tends to show up at a later check.
        if (step % 50 != 49) continue;
        for (std::size_t i = 0; i < a.size(); ++i) {
            // memcmp compares the bits, which is stricter than ==: it tells 0.0 from -0.0.
            ASSERT_EQ(std::memcmp(a[i].x, b[i].x, sizeof(double)), 0) << "agent " << i << " step " << step;
            ASSERT_EQ(std::memcmp(a[i].y, b[i].y, sizeof(double)), 0) << "agent " << i << " step " << step;
        }
    }
}

}  // namespace
