/*
 * Moves crowds of agents in the plane so that they head for their goals without running into one
 * another or into walls. Each update turns nearby walls and neighbours into half-planes of
 * permitted velocities, and a small linear program picks the permitted velocity nearest the one
 * the goal asks for. The exported calls reach a crowd by its handle, lock it and work on agents by
 * slot index; coordinates come in as fixed point and are kept as doubles. Position, angle and
 * movement are copied to cells whose addresses the caller got when adding the agent. Obstacles
 * take effect only once processed after being added.
 */
#include "platform/native/brackwater/Brackwater.h"
#include "platform/native/brackwater/Internal.h"

#include <tbb/global_control.h>
#include <tbb/info.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <thread>
#include <unordered_map>

namespace Brackwater {
namespace {

constexpr double kFixed = 1000.0;  // fixed point: 1/1000 of a unit
// Serves as the zero threshold for lengths, squared lengths and determinants alike, so the
// smallest distance it lets through depends on where it is used.
constexpr double kEpsilon = 1e-9;
constexpr double kPi = 3.14159265358979323846;

struct Vec {
    double x = 0, y = 0;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec operator*(double s, Vec a) { return {s * a.x, s * a.y}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
// Positive when b points to the left of a: Det of (1, 0) and (0, 1) is 1. The half-plane tests
// below rest on this sign.
double Det(Vec a, Vec b) { return a.x * b.y - a.y * b.x; }
double AbsSq(Vec a) { return Dot(a, a); }
double Abs(Vec a) { return std::sqrt(AbsSq(a)); }

// A half-plane of allowed velocities: left of `direction` through `point`.
struct Line {
    // `direction` must have unit length: LinearProgram1 solves for distances along the line and
    // leaves out the division by its squared length.
    Vec point, direction;
};

// Finds the best point on line i that lies in the speed circle and in the half-planes before i.
// These narrow the line to a stretch [tLeft, tRight]; when nothing is left it returns false with
// `result` untouched.
bool LinearProgram1(const std::vector<Line>& lines, std::size_t i, double radius, Vec opt, bool dirOpt, Vec& result) {
    const double dot = Dot(lines[i].point, lines[i].direction);
    // Solves |point + t * direction| = radius for t. With point (0, 1), direction (1, 0) and
    // radius 2, dot is 0 and disc is 3, so t runs from -1.73 to 1.73. A negative value means the
    // line misses the circle.
    const double disc = dot * dot + radius * radius - AbsSq(lines[i].point);
    if (disc < 0) return false;
    const double sq = std::sqrt(disc);
    double tLeft = -dot - sq, tRight = -dot + sq;
    for (std::size_t j = 0; j < i; ++j) {
        const double denom = Det(lines[i].direction, lines[j].direction);
        const double numer = Det(lines[j].direction, lines[i].point - lines[j].point);
        // Parallel lines never cross, so line j either allows the whole of line i or, when numer
        // is negative, none of it.
        if (std::fabs(denom) <= kEpsilon) {
            if (numer < 0) return false;
            continue;
        }
        // The crossing with line j. For line i along (1, 0) and line j along (0, 1), denom is 1
        // and the allowed side is the one before the crossing, so t caps the right end.
        const double t = numer / denom;
        if (denom >= 0) tRight = std::min(tRight, t);
        else tLeft = std::max(tLeft, t);
        if (tLeft > tRight) return false;
    }
    double t;
    // With dirOpt, `opt` is only a direction and the end of the stretch farthest along it wins.
    // Otherwise `opt` is a velocity, and its projection onto the line, clamped to the stretch, is
    // the nearest allowed point.
    if (dirOpt) t = Dot(opt, lines[i].direction) > 0 ? tRight : tLeft;
    else t = std::clamp(Dot(lines[i].direction, opt - lines[i].point), tLeft, tRight);
    result = lines[i].point + t * lines[i].direction;
    return true;
}

// Adds the half-planes one at a time, keeping the best velocity so far. Returns lines.size() on
// success, or the index of the first line that cannot be met, with `result` still the best for the
// lines before it. With dirOpt, `opt` must have unit length, as it is scaled by the radius.
std::size_t LinearProgram2(const std::vector<Line>& lines, double radius, Vec opt, bool dirOpt, Vec& result) {
    if (dirOpt) result = radius * opt;
    else if (AbsSq(opt) > radius * radius) result = (radius / Abs(opt)) * opt;
    else result = opt;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Positive when `result` lies on the forbidden right side. The new optimum then lies on
        // line i itself, which is why a search along that one line is enough.
        if (Det(lines[i].direction, lines[i].point - result) > 0) {
            const Vec keep = result;
            if (!LinearProgram1(lines, i, radius, opt, dirOpt, result)) {
                result = keep;
                return i;
            }
        }
    }
    return lines.size();
}

// When no velocity satisfies every half-plane: the one that violates the
// agent ones least, keeping the obstacle ones (the first `fixed`).
void LinearProgram3(const std::vector<Line>& lines, std::size_t fixed, std::size_t begin, double radius, Vec& result) {
    // The depth of violation accepted so far. A later line is worked on only if the current result
    // breaks it by more than this.
    double distance = 0;
    for (std::size_t i = begin; i < lines.size(); ++i) {
        if (Det(lines[i].direction, lines[i].point - result) <= distance) continue;
        // The fixed lines go in unchanged, so easing an agent line does not push the result
        // through them.
        std::vector<Line> projected(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(fixed));
        for (std::size_t j = fixed; j < i; ++j) {
            Line line;
            const double det = Det(lines[i].direction, lines[j].direction);
            if (std::fabs(det) <= kEpsilon) {
                // Lines facing the same way give no border of equal violation between them, so the
                // pair adds nothing.
                if (Dot(lines[i].direction, lines[j].direction) > 0) continue;
                // Opposed lines are broken equally halfway between them. If line i asks for y >= 2
                // and line j for y <= 0, the border is y = 1, where each is broken by 1.
                line.point = 0.5 * (lines[i].point + lines[j].point);
            } else {
                // Where the two lines cross, both are broken by zero, so the border of equal
                // violation passes through that point.
                line.point = lines[i].point +
                             (Det(lines[j].direction, lines[i].point - lines[j].point) / det) * lines[i].direction;
            }
            // This direction puts on the left the velocities that break line j no more than line
            // i, so that lowering the violation of i stops before j becomes the worse one.
            const Vec d = lines[j].direction - lines[i].direction;
            const double len = Abs(d);
            if (len <= kEpsilon) continue;
            line.direction = (1.0 / len) * d;
            projected.push_back(line);
        }
        // Moves as far as possible toward the allowed side of line i, whose inward normal is the
        // direction passed in. If even the projected lines cannot be met, the earlier result
        // stands.
        const Vec keep = result;
        if (LinearProgram2(projected, radius, Vec{-lines[i].direction.y, lines[i].direction.x}, true, result) <
            projected.size())
            result = keep;
        distance = Det(lines[i].direction, lines[i].point - result);
    }
}

// Agents per block: agent 300 lives in block 300 / 256 = 1 at offset 300 % 256 = 44.
constexpr int kBlock = 256;

// The five cells an agent's caller reads; blocks never move once made.
struct OutputBlock {
    // Holds the agent's own slot index while it is alive and -1 once it has been deleted, so a
    // caller can tell from the cell alone.
    std::array<int32_t, kBlock> index{};
    std::array<double, kBlock> x{}, y{}, angle{}, moving{};
};

// Decides how Agent::goalPoint is read: as a place to reach for Point, as a heading whose length
// does not matter for Direction, and not at all for None.
enum class GoalKind { None, Point, Direction };

// One slot of a crowd. A deleted agent keeps its slot with `alive` false, so the indices of the
// others do not shift.
struct Agent {
    bool alive = false;
    int64_t id = 0;
    int32_t group = 0, collisionGroup = 0;
    // A bit mask matched against Edge::type; the agent heeds an edge only if they share a bit.
    // With signature 0 it heeds no edge.
    uint8_t signature = 0;
    bool ignoreSameGroup = false, huge = false;
    // newVelocity is kept apart from velocity so that agents worked on at the same time see one
    // another's velocity from before the step.
    Vec position, velocity, newVelocity, prefVelocity;
    double mass = 1, radius = 0, maxSpeed = 0, neighborDist = 0, timeHorizon = 1, timeHorizonObst = 1;
    int32_t maxNeighbors = 0;
    GoalKind goal = GoalKind::None;
    // Stays as it was when the goal is reached or cleared; only `goal` tells whether it still
    // counts.
    Vec goalPoint;
    // In degrees, counter-clockwise from the x axis, between -180 and 180 as atan2 gives it.
    double angle = 0;
    // Refilled by NewVelocity in each update, four values per edge in reach.
    // ORCA_GetAgentObstacleNeighbors hands out its address.
    std::vector<int64_t> obstacleNeighbors;  // x1, y1, x2, y2 in fixed point
};

struct Edge {
    Vec a, b;
    uint8_t type;
    // The end points just as the caller gave them, so that reported neighbours match the input
    // exactly and go through no rounding.
    std::array<int64_t, 4> fixed;
    Vec outward;  // unit normal away from a closed polygon's inside; zero for a lone segment
};

// All the state of one simulation. The entry points take `mutex` before they touch agents, edges
// or the query buffer; the helpers here and Update expect it to be held already.
struct Crowd {
    double timeStep = 0.033;
    // Defaults for ORCA_AddAgent.
    double neighborDist = 0, timeHorizon = 1, timeHorizonObst = 1, mass = 1, radius = 0, maxSpeed = 0;
    // A negative value counts as 0 when neighbours are picked, and the agent then avoids no other
    // agent.
    int32_t maxNeighbors = 10;
    double cell = 1;  // neighbour grid cell size at least, world units
    double looseW = 1, looseH = 1;  // cells of the loose queries, world units
    // The groups its agents may belong to; empty: any group.
    std::vector<int32_t> groups;
    // The area agents stay in, [0, width] x [0, height]; 0: unbounded.
    double width = 0, height = 0;
    // Update sets it before filling the grid, and NewVelocity must look cells up with the same
    // size, or it would search the wrong ones.
    double scanCell = 1;  // the neighbour grid's cell in the current update

    // Indexed by the agent index given to the caller. It only grows; freed entries wait in
    // freeSlots.
    std::vector<Agent> agents;
    // Held by pointer, so that growth of this vector moves the pointers and not the cells whose
    // addresses callers hold.
    std::vector<std::unique_ptr<OutputBlock>> blocks;
    // After agent 3 and then agent 7 are deleted it reads 7, 3, so slot 3, free the longest, is
    // reused first. An index a caller still holds by mistake thus stays dead for as long as
    // possible.
    std::deque<int32_t> freeSlots;  // freed at the front, reused from the back

    bool AcceptsGroup(int32_t group) const {
        return groups.empty() || std::find(groups.begin(), groups.end(), group) != groups.end();
    }
    Vec InArea(Vec p) const {
        if (width > 0) p.x = std::clamp(p.x, 0.0, width);
        if (height > 0) p.y = std::clamp(p.y, 0.0, height);
        return p;
    }

    // The values alternate, x0, y0, x1, y1 and so on, then the type, which makes 2n + 1 entries
    // for n vertices. The list outlives processing, so a later pass rebuilds these polygons along
    // with new ones.
    std::vector<std::vector<int64_t>> pendingObstacles;  // x..., y... per polygon, with type last
    std::vector<Edge> edges;

    // The query calls return the address of this buffer, so a result holds only until the next
    // query on the same crowd, counting queries included.
    std::vector<int64_t> queryResult;
    std::mutex mutex;  // one call at a time on a crowd

    // Turns an index from the caller into an agent. An index that is out of range or belongs to a
    // deleted agent is reported under `entry` and gives null.
    Agent* Find(int32_t idx, const char* entry) {
        if (idx < 0 || static_cast<std::size_t>(idx) >= agents.size() || !agents[idx].alive) {
            Report(entry, "unknown agent index");
            return nullptr;
        }
        return &agents[idx];
    }
    OutputBlock& Block(int32_t idx) { return *blocks[idx / kBlock]; }
    // Copies the agent's state to the cells the caller reads. Whatever changes position or angle
    // must call it, or the caller goes on seeing the old values.
    void Publish(int32_t idx) {
        const Agent& a = agents[idx];
        OutputBlock& b = Block(idx);
        const int o = idx % kBlock;
        b.x[o] = a.position.x;
        b.y[o] = a.position.y;
        b.angle[o] = a.angle;
        // The limit is on the squared speed, so an agent counts as moving above 1e-6 units per
        // second.
        b.moving[o] = AbsSq(a.velocity) > 1e-12 ? 1.0 : 0.0;
    }
};

// A function-local static is built on first use, so the table is ready however early an entry
// point is called.
HandleTable<Crowd>& Crowds() {
    static HandleTable<Crowd> table;
    return table;
}

// The entries are plain ints set to 0 by LTDG_Create, and nothing here reads them; the handle is
// all that matters.
HandleTable<int>& Grids() {
    static HandleTable<int> table;
    return table;
}

double Fixed(int64_t v) { return static_cast<double>(v) / kFixed; }
// Rounds to the nearest thousandth: 0.0006 becomes 1 and 0.0004 becomes 0. Cutting off the
// fraction would make values such as 0.29 * 1000 depend on floating-point error.
int64_t ToFixed(double v) { return static_cast<int64_t>(std::llround(v * kFixed)); }

// Turns the caller's units into the crowd's: lengths, speeds and mass from thousandths, times from
// milliseconds to seconds. A step of 0 or less becomes 0.033 s and a mass of 0 or less becomes 1.
uint64_t Setup(int32_t timeStep_ms, int64_t neighborDist, int32_t maxNeighbors, int64_t timeHorizon,
               int64_t timeHorizonObst, int64_t mass, int64_t radius, int64_t maxSpeed) {
    auto crowd = std::make_shared<Crowd>();
    crowd->timeStep = timeStep_ms > 0 ? timeStep_ms / 1000.0 : 0.033;
    crowd->neighborDist = Fixed(neighborDist);
    crowd->maxNeighbors = maxNeighbors;
    // The floor of one millisecond keeps the later division by the horizon finite when the caller
    // passes 0.
    crowd->timeHorizon = std::max(timeHorizon / 1000.0, 1e-3);
    crowd->timeHorizonObst = std::max(timeHorizonObst / 1000.0, 1e-3);
    crowd->mass = mass > 0 ? Fixed(mass) : 1;
    crowd->radius = Fixed(radius);
    crowd->maxSpeed = Fixed(maxSpeed);
    // The floor keeps the cell size above zero when neighborDist is 0, since positions are divided
    // by it.
    crowd->cell = std::max(crowd->neighborDist, 1e-3);
    crowd->looseW = crowd->looseH = crowd->cell;
    return Crowds().Add(std::move(crowd));
}

// Puts a copy of `proto` into a free or new slot and writes the addresses of its five cells to
// `out`, skipping null entries. The caller must hold the crowd's mutex.
void AddAgent(Crowd& c, const Agent& proto, uint64_t* out[5]) {
    int32_t idx;
    if (!c.freeSlots.empty()) {
        idx = c.freeSlots.back();
        c.freeSlots.pop_back();
    } else {
        idx = static_cast<int32_t>(c.agents.size());
        c.agents.emplace_back();
        // New indices go up by one, so a block is due exactly at 0, 256, 512 and so on, and Block
        // finds one for each slot.
        if (idx % kBlock == 0) c.blocks.push_back(std::make_unique<OutputBlock>());
    }
    // Overwrites the whole slot, so nothing of a deleted agent, such as its goal or velocity,
    // passes to the next one.
    c.agents[idx] = proto;
    c.agents[idx].alive = true;
    OutputBlock& b = c.Block(idx);
    const int o = idx % kBlock;
    b.index[o] = idx;
    c.Publish(idx);
    // Blocks are only ever appended, so these addresses hold for as long as the crowd exists and
    // need no refresh when agents are added.
    const uint64_t addresses[5] = {reinterpret_cast<uint64_t>(&b.index[o]), reinterpret_cast<uint64_t>(&b.x[o]),
                                   reinterpret_cast<uint64_t>(&b.y[o]), reinterpret_cast<uint64_t>(&b.angle[o]),
                                   reinterpret_cast<uint64_t>(&b.moving[o])};
    for (int i = 0; i < 5; ++i)
        if (out[i]) *out[i] = addresses[i];
}

// Packs the cell's column into the high 32 bits and its row into the low ones.
int64_t CellKey(double x, double y, double cell) {
    // floor, not a plain cast, keeps cells the same size across zero: -0.5 with a cell of 1
    // belongs to cell -1, where a cast would put it in 0.
    const int64_t cx = static_cast<int64_t>(std::floor(x / cell));
    const int64_t cy = static_cast<int64_t>(std::floor(y / cell));
    // The mask stops the sign bits of a negative row from flipping the column. For column 2 and
    // row -1 the key is 0x2FFFFFFFF.
    return (cx << 32) ^ (cy & 0xffffffff);
}

// Whether `self` steers around `other`. The answer may differ the other way round, since
// ignoreSameGroup and huge are read from `self`'s side; NewVelocity asks both ways to share out
// the effort. Two huge agents do avoid each other.
bool Avoids(const Agent& self, const Agent& other) {
    if (self.collisionGroup != other.collisionGroup) return false;
    if (self.ignoreSameGroup && self.group == other.group) return false;
    // A huge agent leaves it to the others to get out of its way.
    if (self.huge && !other.huge) return false;
    return true;
}

// Sets the velocity the agent would take if it were alone. Without a goal, or with a goal vector
// of nearly zero length, it is zero and the agent wants to stand still.
void PreferredVelocity(Agent& a, double timeStep) {
    a.prefVelocity = {};
    if (a.goal == GoalKind::Direction) {
        const double len = Abs(a.goalPoint);
        if (len > kEpsilon) a.prefVelocity = (a.maxSpeed / len) * a.goalPoint;
    } else if (a.goal == GoalKind::Point) {
        const Vec to = a.goalPoint - a.position;
        const double dist = Abs(to);
        // Full speed, slowing so the last step lands on the goal.
        const double speed = std::min(a.maxSpeed, dist / timeStep);
        if (dist > kEpsilon) a.prefVelocity = (speed / dist) * to;
    }
}

// Gathers one half-plane per wall in reach and then one per chosen neighbour, and solves for the
// velocity nearest the preferred one. It writes only to `a`; the crowd and the grid are read by
// other threads at the same time and must not change here.
void NewVelocity(const Crowd& c, const std::unordered_map<int64_t, std::vector<int32_t>>& grid, int32_t i,
                 Agent& a) {
    std::vector<Line> lines;
    a.obstacleNeighbors.clear();
    // A horizon shorter than the step would let one step cover more than
    // the gap it allows for; the step is the shortest horizon that holds.
    const double horizon = std::max(a.timeHorizonObst, c.timeStep);
    // An edge farther off cannot matter. With a horizon of 2, a speed of 3 and a radius of 0.5 the
    // reach is 6.5; at distance 7 the limit below would be 6.5 / 2 = 3.25, above anything the
    // agent may do.
    const double reach = horizon * a.maxSpeed + a.radius;
    for (const Edge& e : c.edges) {
        if ((e.type & a.signature) == 0) continue;
        const Vec ab = e.b - e.a;
        const double len2 = AbsSq(ab);
        // The position along the edge of the point nearest the agent, 0 at e.a and 1 at e.b. An
        // edge of almost no length is taken as the point e.a, which avoids dividing by zero.
        const double t = len2 > kEpsilon ? std::clamp(Dot(a.position - e.a, ab) / len2, 0.0, 1.0) : 0.0;
        const Vec q = e.a + t * ab;
        const Vec rel = q - a.position;
        const double dist = Abs(rel);
        if (dist > reach) continue;
        a.obstacleNeighbors.insert(a.obstacleNeighbors.end(), e.fixed.begin(), e.fixed.end());
        Vec n;
        if (dist > kEpsilon) {
            n = (1.0 / dist) * rel;
        } else {
            // The centre on the edge: toward the polygon's inside, or for a
            // lone segment toward the side the agent is heading to.
            const Vec side = len2 > kEpsilon ? (1.0 / std::sqrt(len2)) * Vec{-ab.y, ab.x} : Vec{1, 0};
            if (AbsSq(e.outward) > 0) {
                n = -1.0 * e.outward;
            } else {
                const Vec heading = AbsSq(a.velocity) > kEpsilon ? a.velocity : a.prefVelocity;
                n = Dot(heading, side) >= 0 ? side : -1.0 * side;
            }
        }
        // Toward the edge no faster than closes the gap within the horizon
        // (within a step when already touching).
        const double gap = dist - a.radius;
        // Backing out is no faster than the agent's speed, so the line stays
        // within reach of what it may do.
        const double limit = gap > 0 ? gap / horizon : std::max(gap / c.timeStep, -a.maxSpeed);
        // Allows the velocities whose part along n is at most `limit`. With n = (1, 0) and limit 2
        // the line runs upward through (2, 0), and its left side is x <= 2.
        lines.push_back({limit * n, Vec{-n.y, n.x}});
    }
    // Marks where obstacle lines end and agent lines begin. LinearProgram3 takes a prefix of the
    // list as fixed, so walls must be added before neighbours.
    const std::size_t obstacleLines = lines.size();

    // Neighbours from the grid, nearest first, up to maxNeighbors.
    std::vector<std::pair<double, int32_t>> near;
    const double range = a.neighborDist;
    // How many cells to look at on each side. Update makes scanCell at least half the longest
    // range, so this is at most 2.
    const int64_t span = static_cast<int64_t>(std::ceil(range / c.scanCell));
    const int64_t cx = static_cast<int64_t>(std::floor(a.position.x / c.scanCell));
    const int64_t cy = static_cast<int64_t>(std::floor(a.position.y / c.scanCell));
    for (int64_t gy = cy - span; gy <= cy + span; ++gy)
        for (int64_t gx = cx - span; gx <= cx + span; ++gx) {
            // Must build the key exactly as CellKey does, or agents already in the grid would not
            // be found.
            auto it = grid.find((gx << 32) ^ (gy & 0xffffffff));
            if (it == grid.end()) continue;
            for (int32_t j : it->second) {
                if (j == i) continue;
                const Agent& b = c.agents[j];
                if (!Avoids(a, b)) continue;
                const double d2 = AbsSq(b.position - a.position);
                // Comparing squares saves a root per candidate. With a range of 0 nothing passes,
                // and the agent ignores the others.
                if (d2 < range * range) near.emplace_back(d2, j);
            }
        }
    // Pairs compare by distance and then by slot index, so agents equally far away come in a fixed
    // order and the cut below always keeps the same ones.
    std::sort(near.begin(), near.end());
    if (near.size() > static_cast<std::size_t>(std::max(a.maxNeighbors, 0)))
        near.resize(static_cast<std::size_t>(std::max(a.maxNeighbors, 0)));

    const double invTau = 1.0 / a.timeHorizon;
    for (const auto& [d2, j] : near) {
        const Agent& b = c.agents[j];
        const Vec relPos = b.position - a.position;
        // Working with the relative velocity lets the other agent be seen as standing still. The
        // velocities that lead to contact within the horizon then form a cone with a rounded tip,
        // and u is the smallest change that brings relVel to its border.
        const Vec relVel = a.velocity - b.velocity;
        const double distSq = AbsSq(relPos);
        const double r = a.radius + b.radius;
        const double rSq = r * r;
        Line line;
        Vec u;
        // Not touching yet: the gap is judged over the agent's time horizon.
        if (distSq > rSq) {
            // w runs from the centre of the rounded tip, a disc around relPos / timeHorizon with
            // radius r / timeHorizon, to the relative velocity.
            const Vec w = relVel - invTau * relPos;
            const double wLenSq = AbsSq(w);
            const double dot1 = Dot(w, relPos);
            // True when the nearest border is the rounded tip and not one of the cone's sides.
            // dot1 < 0 also means w is not zero, so the division below holds.
            if (dot1 < 0 && dot1 * dot1 > rSq * wLenSq) {
                const double wLen = std::sqrt(wLenSq);
                const Vec unitW = (1.0 / wLen) * w;
                line.direction = {unitW.y, -unitW.x};
                // With relPos (10, 0), r 2, a horizon of 2 and relVel (4.5, 0), w is (-0.5, 0) and
                // u is (-0.5, 0). That leaves a closing speed of 4, which uses up the gap of 8 in
                // exactly 2 s.
                u = (r * invTau - wLen) * unitW;
            } else {
                // The length of the tangent from the agent to the circle of radius r around the
                // other. For distance 5 and r 3 it is 4, and the left side of the cone runs along
                // (0.8, 0.6).
                const double leg = std::sqrt(distSq - rSq);
                // The sign tells which side of the cone is nearer. The right side gets its
                // direction reversed, so that the allowed velocities are on the left of the line
                // in both cases.
                if (Det(relPos, w) > 0)
                    line.direction = (1.0 / distSq) * Vec{relPos.x * leg - relPos.y * r, relPos.x * r + relPos.y * leg};
                else
                    line.direction =
                        (-1.0 / distSq) * Vec{relPos.x * leg + relPos.y * r, -relPos.x * r + relPos.y * leg};
                u = Dot(relVel, line.direction) * line.direction - relVel;
            }
        } else {
            // Already overlapping: the time step takes the place of the horizon, so the pair is
            // asked to part within a single step.
            const double invStep = 1.0 / c.timeStep;
            const Vec w = relVel - invStep * relPos;
            const double wLen = Abs(w);
            // If w is almost zero no way out is nearer than another, and a fixed direction avoids
            // dividing by zero.
            const Vec unitW = wLen > kEpsilon ? (1.0 / wLen) * w : Vec{1, 0};
            line.direction = {unitW.y, -unitW.x};
            u = (r * invStep - wLen) * unitW;
        }
        // The lighter agent takes the larger share; one that the other
        // leaves alone (a huge agent) takes it all.
        const double share = Avoids(b, a) ? b.mass / (a.mass + b.mass) : 1.0;
        line.point = a.velocity + share * u;
        lines.push_back(line);
    }

    // Among other agents the preferred velocity leans a little to the right,
    // so that a perfectly symmetric meeting (head-on, a ring swapping sides)
    // is not a standstill: everyone keeps right.
    Vec preferred = a.prefVelocity;
    // An agent with no neighbours in its list skips this and keeps a straight course. The turn
    // goes into a local copy, so a.prefVelocity still holds the velocity the goal asks for.
    if (lines.size() > obstacleLines) {
        constexpr double kLean = 2.0 * kPi / 180.0;
        const double cs = std::cos(kLean), sn = std::sin(kLean);
        preferred = {preferred.x * cs + preferred.y * sn, -preferred.x * sn + preferred.y * cs};
    }
    Vec result;
    // The index where this stops tells which kind of line failed: below obstacleLines the walls
    // alone contradict one another, at or above it a neighbour is what cannot be satisfied.
    const std::size_t failed = LinearProgram2(lines, a.maxSpeed, preferred, false, result);
    // Obstacle lines that contradict one another (a squeeze between walls)
    // are all eased alike; otherwise only the agent lines give way.
    if (failed < lines.size())
        LinearProgram3(lines, failed < obstacleLines ? 0 : obstacleLines, failed, a.maxSpeed, result);
    a.newVelocity = result;
}

// Runs body(i) for each i from 0 to n - 1 in no fixed order and returns once all are done. The
// body must not depend on what another index writes.
template <typename Body>
void ParallelFor(int32_t n, const Body& body) {
#if defined(__SANITIZE_THREAD__)
    // libtbb is not built for ThreadSanitizer, which then cannot see its
    // hand-offs; the sanitizer build runs the same body on plain threads.
    const int32_t threads = std::max(2u, std::thread::hardware_concurrency());
    std::vector<std::thread> pool;
    for (int32_t t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            // Thread t takes t, t + threads, t + 2 * threads and so on, so each index is run
            // exactly once.
            for (int32_t i = t; i < n; i += threads) body(i);
        });
    for (auto& thread : pool) thread.join();
#else
    tbb::parallel_for(int32_t{0}, n, body);
#endif
}

// One simulation step in two passes: first new velocities from the old state, perhaps in parallel,
// then movement in slot order on this thread. The caller holds the crowd's mutex throughout.
void Update(Crowd& c, bool singleThread) {
    // Cells no smaller than half the longest neighbour range: a scan then
    // covers at most 5 x 5 cells, however fine the configured cell.
    double range = 0;
    for (const Agent& a : c.agents)
        if (a.alive) range = std::max(range, a.neighborDist);
    c.scanCell = std::max(c.cell, range / 2);
    // Built afresh for each step from the positions before it, and only read while velocities are
    // computed.
    std::unordered_map<int64_t, std::vector<int32_t>> grid;
    for (int32_t i = 0; i < static_cast<int32_t>(c.agents.size()); ++i)
        if (c.agents[i].alive)
            grid[CellKey(c.agents[i].position.x, c.agents[i].position.y, c.scanCell)].push_back(i);
    const int32_t n = static_cast<int32_t>(c.agents.size());
    // Each agent reads only the previous state and writes only itself, so
    // the order of the work changes nothing.
    auto velocities = [&](int32_t i) {
        Agent& a = c.agents[i];
        if (!a.alive) return;
        PreferredVelocity(a, c.timeStep);
        NewVelocity(c, grid, i, a);
    };
    if (singleThread) {
        for (int32_t i = 0; i < n; ++i) velocities(i);
    } else {
        ParallelFor(n, velocities);
    }
    // Must wait until all velocities are known: moving an agent earlier would show its neighbours
    // a mix of old and new positions.
    for (int32_t i = 0; i < n; ++i) {
        Agent& a = c.agents[i];
        if (!a.alive) continue;
        a.velocity = a.newVelocity;
        a.position = c.InArea(a.position + c.timeStep * a.velocity);
        // An agent that is all but standing keeps the way it last faced, as atan2 of a near-zero
        // vector would give a meaningless angle.
        if (AbsSq(a.velocity) > 1e-12) a.angle = std::atan2(a.velocity.y, a.velocity.x) * 180.0 / kPi;
        // Within a thousandth of a unit (the fixed-point grain) counts as there.
        if (a.goal == GoalKind::Point && AbsSq(a.goalPoint - a.position) < 1e-6) {
            a.position = a.goalPoint;
            a.goal = GoalKind::None;
        }
        c.Publish(i);
    }
}

// Shapes of the area queries, in world units.
double AngleOf(Vec v) {
    // atan2 gives -180 to 180, and negative angles move up a full turn: (0, -1) goes from -90 to
    // 270. A zero vector counts as angle 0.
    double deg = std::atan2(v.y, v.x) * 180.0 / kPi;
    return deg < 0 ? deg + 360.0 : deg;
}

// Whether v points into the sweep that runs counter-clockwise from startAngle to endAngle, both
// ends included. An end below the start is an empty sweep, so a fan across zero is written as 350
// to 370 or -10 to 10.
bool InAngles(Vec v, int32_t startAngle, int32_t endAngle) {
    const double a = AngleOf(v);
    double s = std::fmod(startAngle, 360.0);
    if (s < 0) s += 360;
    double span = static_cast<double>(endAngle) - startAngle;
    if (span >= 360) return true;
    if (span < 0) return false;
    // Measured from the start, so a sweep across zero needs no special case. For -30 to 30, s is
    // 330 and span 60; a direction at 10 gives -320, then 40, and lies inside.
    double rel = a - s;
    if (rel < 0) rel += 360;
    return rel <= span;
}

// Only the first `count` ids are valid. A single-group call leaves the rest at 0, and without the
// count those would match agents of group 0.
struct Groups {
    std::array<int32_t, 4> ids;
    int count;
    bool Has(int32_t g) const { return std::find(ids.begin(), ids.begin() + count, g) != ids.begin() + count; }
};

// Collects the ids of living agents in the given groups that pass `inside`, in slot order, into
// the crowd's shared buffer, and returns its address. An unknown handle gives 0 and a count of 0;
// for an empty result only the count is to be relied on. `inside` runs with the lock held and must
// not take it again.
template <typename Test>
uint64_t Query(uint64_t handle, const Groups& groups, int32_t* count, const char* entry, Test&& inside) {
    if (count) *count = 0;
    auto crowd = Crowds().Get(handle, entry);
    if (!crowd) return 0;
    std::lock_guard lock(crowd->mutex);
    crowd->queryResult.clear();
    for (const Agent& a : crowd->agents)
        if (a.alive && groups.Has(a.group) && inside(a)) crowd->queryResult.push_back(a.id);
    if (count) *count = static_cast<int32_t>(crowd->queryResult.size());
    return reinterpret_cast<uint64_t>(crowd->queryResult.data());
}

// Loose shapes take whole neighbour-grid cells: a point passes when its
// cell overlaps the shape's bounding box.
bool LooseBox(const Crowd& c, Vec p, Vec lo, Vec hi) {
    // With cells 2 wide, a point at x = 5.3 stands for 4 to 6, so it passes for a box from 5.9 to
    // 8 although the point itself is outside.
    const double x0 = std::floor(p.x / c.looseW) * c.looseW, y0 = std::floor(p.y / c.looseH) * c.looseH;
    return x0 <= hi.x && x0 + c.looseW >= lo.x && y0 <= hi.y && y0 + c.looseH >= lo.y;
}

// Whether the ray from `o` along `d` meets the box [lo, hi].
bool RayMeetsBox(Vec o, Vec d, Vec lo, Vec hi) {
    // Narrows the stretch [t0, t1] of the ray to the part between the box's sides, one axis at a
    // time; when it becomes empty the ray misses. Starting at 0 leaves out what lies behind the
    // origin.
    double t0 = 0, t1 = INFINITY;
    const double origin[2] = {o.x, o.y}, dir[2] = {d.x, d.y}, low[2] = {lo.x, lo.y}, high[2] = {hi.x, hi.y};
    for (int k = 0; k < 2; ++k) {
        // A ray parallel to these two sides never crosses them, so it only has to start between
        // them; dividing by its near-zero part would give no usable distance.
        if (std::fabs(dir[k]) < kEpsilon) {
            if (origin[k] < low[k] || origin[k] > high[k]) return false;
            continue;
        }
        double a = (low[k] - origin[k]) / dir[k], b = (high[k] - origin[k]) / dir[k];
        // A ray running toward smaller coordinates meets the high side first, so the two distances
        // change places.
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    return true;
}

// Loose, for the endless fan of the count query: the point's loose cell
// meets the fan from `apex` between the two angles.
bool LooseFan(const Crowd& c, Vec p, Vec apex, int32_t startAngle, int32_t endAngle) {
    const Vec lo{std::floor(p.x / c.looseW) * c.looseW, std::floor(p.y / c.looseH) * c.looseH};
    const Vec hi{lo.x + c.looseW, lo.y + c.looseH};
    if (apex.x >= lo.x && apex.x <= hi.x && apex.y >= lo.y && apex.y <= hi.y) return true;
    // A corner inside the fan settles it. If none is, the fan can still cross the cell between two
    // corners, and the ray tests below catch that.
    for (const Vec corner : {lo, hi, Vec{lo.x, hi.y}, Vec{hi.x, lo.y}})
        if (InAngles(corner - apex, startAngle, endAngle)) return true;
    // An empty sweep fails the corner tests, but its two border rays could still hit the cell, so
    // it has to stop here.
    if (static_cast<double>(endAngle) - startAngle < 0) return false;
    for (const int32_t angle : {startAngle, endAngle}) {
        const double rad = angle * kPi / 180.0;
        if (RayMeetsBox(apex, {std::cos(rad), std::sin(rad)}, lo, hi)) return true;
    }
    return false;
}

// Shared by the plain, four-group and counting calls. The exact test goes by the agent's centre
// and ignores its radius; the loose one uses the square around the circle.
uint64_t Circle(uint64_t handle, const Groups& g, int64_t x, int64_t y, int64_t radius, int32_t loose, int32_t* count,
                const char* entry) {
    const Vec centre{Fixed(x), Fixed(y)};
    const double r = Fixed(radius);
    auto crowd = Crowds().Get(handle);
    return Query(handle, g, count, entry, [&](const Agent& a) {
        if (loose && crowd) return LooseBox(*crowd, a.position, centre - Vec{r, r}, centre + Vec{r, r});
        return AbsSq(a.position - centre) <= r * r;
    });
}

// Exact, an agent must be within the radius and between the angles. Loose, the box is that of the
// full circle and the angles play no part.
uint64_t Fan(uint64_t handle, const Groups& g, int64_t x, int64_t y, int64_t radius, int32_t startAngle,
             int32_t endAngle, int32_t loose, int32_t* count, const char* entry) {
    const Vec centre{Fixed(x), Fixed(y)};
    const double r = Fixed(radius);
    auto crowd = Crowds().Get(handle);
    return Query(handle, g, count, entry, [&](const Agent& a) {
        if (loose && crowd) return LooseBox(*crowd, a.position, centre - Vec{r, r}, centre + Vec{r, r});
        return AbsSq(a.position - centre) <= r * r && InAngles(a.position - centre, startAngle, endAngle);
    });
}

// (x, y) is the centre of the rectangle and `angle` turns it counter-clockwise in degrees.
uint64_t Rectangle(uint64_t handle, const Groups& g, int64_t x, int64_t y, int64_t w, int64_t h, int32_t angle,
                   int32_t loose, int32_t* count, const char* entry) {
    const Vec centre{Fixed(x), Fixed(y)};
    const double hw = Fixed(w) / 2, hh = Fixed(h) / 2;
    const double rad = angle * kPi / 180.0, cs = std::cos(rad), sn = std::sin(rad);
    // Half the size of the upright box around the turned rectangle. For 4 by 2 turned by 90
    // degrees, ex is 1 and ey is 2.
    const double ex = std::fabs(cs) * hw + std::fabs(sn) * hh, ey = std::fabs(sn) * hw + std::fabs(cs) * hh;
    auto crowd = Crowds().Get(handle);
    return Query(handle, g, count, entry, [&](const Agent& a) {
        if (loose && crowd) return LooseBox(*crowd, a.position, centre - Vec{ex, ey}, centre + Vec{ex, ey});
        const Vec d = a.position - centre;
        // Turns the offset back by the angle, so that the test can compare with half the width and
        // half the height as if the rectangle were upright.
        const double lx = d.x * cs + d.y * sn, ly = -d.x * sn + d.y * cs;
        return std::fabs(lx) <= hw && std::fabs(ly) <= hh;
    });
}

// Has no area limit: it returns all living agents of the groups, nearest to (x, y) first. It fills
// the same buffer as Query, so either one replaces the other's result.
uint64_t All(uint64_t handle, const Groups& g, int64_t x, int64_t y, int32_t* count, const char* entry) {
    if (count) *count = 0;
    auto crowd = Crowds().Get(handle, entry);
    if (!crowd) return 0;
    const Vec centre{Fixed(x), Fixed(y)};
    std::lock_guard lock(crowd->mutex);
    std::vector<std::pair<double, int64_t>> found;
    for (const Agent& a : crowd->agents)
        if (a.alive && g.Has(a.group)) found.emplace_back(AbsSq(a.position - centre), a.id);
    // The stable sort keeps agents at equal distance in slot order, so repeated calls on the same
    // state agree.
    std::stable_sort(found.begin(), found.end(), [](const auto& l, const auto& r) { return l.first < r.first; });
    crowd->queryResult.clear();
    for (const auto& f : found) crowd->queryResult.push_back(f.second);
    if (count) *count = static_cast<int32_t>(crowd->queryResult.size());
    return reinterpret_cast<uint64_t>(crowd->queryResult.data());
}

// The common path of the single-agent calls: find the crowd, lock it, check the index, run `body`.
// If a step fails the body does not run, so callers set their default result beforehand. The mutex
// is not recursive, so a body must not call an entry point that locks the same crowd.
template <typename Body>
void WithAgent(uint64_t handle, int32_t idx, const char* entry, Body&& body) {
    GuardedVoid(entry, [&] {
        auto crowd = Crowds().Get(handle, entry);
        if (!crowd) return;
        std::lock_guard lock(crowd->mutex);
        if (Agent* a = crowd->Find(idx, entry)) body(*crowd, *a);
    });
}

// Either pointer may be null when the caller wants only one coordinate.
void WriteBack(int64_t* x, int64_t* y, Vec v) {
    if (x) *x = ToFixed(v.x);
    if (y) *y = ToFixed(v.y);
}

}  // namespace
}  // namespace Brackwater

using namespace Brackwater;

extern "C" {

// Returns the number of threads TBB would use by default, as a double. It starts no threads
// itself.
double OPENMP_Init(void) {
    return Guarded("OPENMP_Init", 1.0, [] { return static_cast<double>(tbb::info::default_concurrency()); });
}

// width and height are whole world units, unlike the fixed-point lengths beside them. A value of 0
// or less leaves that axis unbounded.
uint64_t ORCA_Setup(int32_t timeStep_ms, int64_t neighborDist, int32_t maxNeighbors, int64_t timeHorizon,
                    int64_t timeHorizonObst, int64_t mass, int64_t radius, int64_t maxSpeed, int32_t width,
                    int32_t height) {
    return Guarded("ORCA_Setup", uint64_t{0}, [&] {
        const uint64_t handle =
            Setup(timeStep_ms, neighborDist, maxNeighbors, timeHorizon, timeHorizonObst, mass, radius, maxSpeed);
        if (auto crowd = Crowds().Get(handle)) {
            crowd->width = std::max(width, 0);
            crowd->height = std::max(height, 0);
        }
        return handle;
    });
}

uint64_t ORCA_SetupWithGroup(const int32_t* groupIDs, int32_t groupCount, int32_t timeStep_ms, int64_t neighborDist,
                             int32_t maxNeighbors, int64_t timeHorizon, int64_t timeHorizonObst, int64_t mass,
                             int64_t radius, int64_t maxSpeed, float lcell_w, float lcell_h, float tcell_w,
                             float tcell_h, int32_t width, int32_t height) {
    return Guarded("ORCA_SetupWithGroup", uint64_t{0}, [&]() -> uint64_t {
        // Checked before the crowd is made, so a rejected call leaves no handle behind.
        if (groupCount < 0 || (groupCount > 0 && !groupIDs)) {
            Report("ORCA_SetupWithGroup", "groupCount needs as many group ids");
            return 0;
        }
        const uint64_t handle =
            Setup(timeStep_ms, neighborDist, maxNeighbors, timeHorizon, timeHorizonObst, mass, radius, maxSpeed);
        auto crowd = Crowds().Get(handle);
        if (!crowd) return handle;
        crowd->groups.assign(groupIDs, groupIDs + groupCount);
        // Both sides must be positive; otherwise the loose cells keep the size Setup took from
        // neighborDist.
        if (lcell_w > 0 && lcell_h > 0) {
            crowd->looseW = lcell_w;
            crowd->looseH = lcell_h;
        }
        // The neighbour grid has square cells, so the larger of the two sizes is used for both
        // axes.
        const double tight = std::max<double>(tcell_w, tcell_h);
        if (tight > 0) crowd->cell = tight;
        crowd->width = std::max(width, 0);
        crowd->height = std::max(height, 0);
        return handle;
    });
}

void ORCA_SetTimeStep(uint64_t handle, int32_t timeStep_ms) {
    GuardedVoid("ORCA_SetTimeStep", [&] {
        // A step of 0 or less is ignored and the old one stays, since speeds are found by dividing
        // by the step.
        if (auto c = Crowds().Get(handle, "ORCA_SetTimeStep"); c && timeStep_ms > 0) {
            std::lock_guard lock(c->mutex);
            c->timeStep = timeStep_ms / 1000.0;
        }
    });
}

// The cell addresses and query results belong to the crowd, so the caller must stop using them
// before this call.
void ORCA_Release(uint64_t handle) {
    GuardedVoid("ORCA_Release", [&] { Crowds().Remove(handle, "ORCA_Release"); });
}

// Copies the vertices, so the caller's arrays may go afterwards. Agents do not notice the obstacle
// until ORCA_ProcessObstacles is called.
void ORCA_AddObstacle(uint64_t handle, const int64_t* obsDataX, const int64_t* obsDataY, int32_t length,
                      uint8_t obstacleType) {
    GuardedVoid("ORCA_AddObstacle", [&] {
        auto c = Crowds().Get(handle, "ORCA_AddObstacle");
        if (!c) return;
        if (!obsDataX || !obsDataY || length < 2) {
            Report("ORCA_AddObstacle", "an obstacle needs at least 2 vertices");
            return;
        }
        std::lock_guard lock(c->mutex);
        std::vector<int64_t> polygon;
        for (int32_t i = 0; i < length; ++i) {
            polygon.push_back(obsDataX[i]);
            polygon.push_back(obsDataY[i]);
        }
        polygon.push_back(obstacleType);
        c->pendingObstacles.push_back(std::move(polygon));
    });
}

// Rebuilds the edges from all the obstacles added since the last clear, so calling it again does
// not double them.
void ORCA_ProcessObstacles(uint64_t handle) {
    GuardedVoid("ORCA_ProcessObstacles", [&] {
        auto c = Crowds().Get(handle, "ORCA_ProcessObstacles");
        if (!c) return;
        std::lock_guard lock(c->mutex);
        c->edges.clear();
        for (const auto& p : c->pendingObstacles) {
            const std::size_t n = (p.size() - 1) / 2;
            const auto type = static_cast<uint8_t>(p.back());
            // Two vertices make one edge; more make a closed polygon.
            const std::size_t edges = n == 2 ? 1 : n;
            // Twice the signed area, positive for counter-clockwise vertices: the unit square from
            // (0, 0) through (1, 0) gives 2, and its bottom edge gets the outward normal (0, -1).
            // It stays 0 for a lone segment, which therefore has no outside.
            double area = 0;
            if (n > 2)
                for (std::size_t i = 0; i < n; ++i) {
                    const std::size_t j = (i + 1) % n;
                    area += Fixed(p[2 * i]) * Fixed(p[2 * j + 1]) - Fixed(p[2 * j]) * Fixed(p[2 * i + 1]);
                }
            for (std::size_t i = 0; i < edges; ++i) {
                const std::size_t j = (i + 1) % n;
                const Vec a{Fixed(p[2 * i]), Fixed(p[2 * i + 1])}, b{Fixed(p[2 * j]), Fixed(p[2 * j + 1])};
                const Vec ab = b - a;
                const double len = Abs(ab);
                Vec outward;
                if (std::fabs(area) > kEpsilon && len > kEpsilon) {
                    // Counter-clockwise polygons have their outside on each edge's right.
                    outward = (area > 0 ? 1.0 / len : -1.0 / len) * Vec{ab.y, -ab.x};
                }
                c->edges.push_back({a, b, type, {p[2 * i], p[2 * i + 1], p[2 * j], p[2 * j + 1]}, outward});
            }
        }
    });
}

// Clears both lists: if the added polygons stayed, the next ORCA_ProcessObstacles would bring the
// edges back.
void ORCA_ClearObstacles(uint64_t handle) {
    GuardedVoid("ORCA_ClearObstacles", [&] {
        auto c = Crowds().Get(handle, "ORCA_ClearObstacles");
        if (!c) return;
        std::lock_guard lock(c->mutex);
        c->pendingObstacles.clear();
        c->edges.clear();
    });
}

// ID is the caller's own number, which queries return, and it is not checked for duplicates. The
// other calls take the slot index, which the caller reads through the address written to
// index_ptr.
void ORCA_AddAgentEx(uint64_t handle, int64_t ID, int32_t groupID, int32_t collisionGroupID,
                     uint8_t obstacleSignature, int32_t ignoreSameGroup, int64_t x, int64_t y, int64_t neighborDist,
                     int32_t maxNeighbors, int64_t timeHorizon, int64_t timeHorizonObst, int64_t mass, int64_t radius,
                     int64_t maxSpeed, int32_t isHuge, uint64_t* index_ptr, uint64_t* doubleX_ptr,
                     uint64_t* doubleY_ptr, uint64_t* doubleAngle_ptr, uint64_t* doubleMoving_ptr) {
    GuardedVoid("ORCA_AddAgentEx", [&] {
        auto c = Crowds().Get(handle, "ORCA_AddAgentEx");
        if (!c) return;
        std::lock_guard lock(c->mutex);
        // A rejected agent takes no slot, and the five output pointers are left unwritten.
        if (!c->AcceptsGroup(groupID)) {
            Report("ORCA_AddAgentEx", "the crowd was set up without this agent's group");
            return;
        }
        Agent a;
        a.id = ID;
        a.group = groupID;
        a.collisionGroup = collisionGroupID;
        a.signature = obstacleSignature;
        a.ignoreSameGroup = ignoreSameGroup != 0;
        a.position = c->InArea({Fixed(x), Fixed(y)});
        a.neighborDist = Fixed(neighborDist);
        a.maxNeighbors = maxNeighbors;
        a.timeHorizon = std::max(timeHorizon / 1000.0, 1e-3);
        a.timeHorizonObst = std::max(timeHorizonObst / 1000.0, 1e-3);
        a.mass = mass > 0 ? Fixed(mass) : 1;
        a.radius = Fixed(radius);
        a.maxSpeed = Fixed(maxSpeed);
        a.huge = isHuge != 0;
        uint64_t* out[5] = {index_ptr, doubleX_ptr, doubleY_ptr, doubleAngle_ptr, doubleMoving_ptr};
        AddAgent(*c, a, out);
    });
}

// Fills in the neighbour settings from the crowd's defaults and leaves the rest to
// ORCA_AddAgentEx. They are converted back to thousandths and milliseconds because that call
// expects the caller's units.
void ORCA_AddAgent(uint64_t handle, int64_t ID, int32_t groupID, int32_t collisionGroupID, uint8_t obstacleSignature,
                   int32_t ignoreSameGroup, int64_t x, int64_t y, int64_t mass, int64_t radius, int64_t maxSpeed,
                   uint64_t* index_ptr, uint64_t* doubleX_ptr, uint64_t* doubleY_ptr, uint64_t* doubleAngle_ptr,
                   uint64_t* doubleMoving_ptr) {
    auto c = Crowds().Get(handle);
    if (!c) {
        Report("ORCA_AddAgent", "unknown or released handle");
        return;
    }
    ORCA_AddAgentEx(handle, ID, groupID, collisionGroupID, obstacleSignature, ignoreSameGroup, x, y,
                    ToFixed(c->neighborDist), c->maxNeighbors, static_cast<int64_t>(std::llround(c->timeHorizon * 1000)),
                    static_cast<int64_t>(std::llround(c->timeHorizonObst * 1000)), mass, radius, maxSpeed, 0,
                    index_ptr, doubleX_ptr, doubleY_ptr, doubleAngle_ptr, doubleMoving_ptr);
}

// The position cells keep their last values, so the -1 in the index cell is the sign that the
// agent is gone.
void ORCA_DelAgent(uint64_t handle, int32_t agentIdx) {
    WithAgent(handle, agentIdx, "ORCA_DelAgent", [&](Crowd& c, Agent& a) {
        a.alive = false;
        c.Block(agentIdx).index[agentIdx % kBlock] = -1;
        c.freeSlots.push_front(agentIdx);  // reused last, by a later add only
    });
}

void ORCA_SetAgentGoal(uint64_t handle, int32_t agentIdx, int64_t x, int64_t y) {
    WithAgent(handle, agentIdx, "ORCA_SetAgentGoal", [&](Crowd&, Agent& a) {
        a.goal = GoalKind::Point;
        a.goalPoint = {Fixed(x), Fixed(y)};
    });
}

// (x, y) is a heading, not a place. Only its direction counts, as the agent goes at its maximum
// speed, and a zero vector makes it want to stand still.
void ORCA_SetAgentGoal_Vector(uint64_t handle, int32_t agentIdx, int64_t x, int64_t y) {
    WithAgent(handle, agentIdx, "ORCA_SetAgentGoal_Vector", [&](Crowd&, Agent& a) {
        a.goal = GoalKind::Direction;
        a.goalPoint = {Fixed(x), Fixed(y)};
    });
}

// The agent is not stopped at once: its velocity changes at the next update, which then aims for
// standing still.
void ORCA_ClearAgentGoal(uint64_t handle, int32_t agentIdx) {
    WithAgent(handle, agentIdx, "ORCA_ClearAgentGoal", [&](Crowd&, Agent& a) { a.goal = GoalKind::None; });
}

// Turns to 0 by itself once an update brings the agent to a Point goal. An unknown agent also
// gives 0.
int32_t ORCA_HasAgentGoal(uint64_t handle, int32_t agentIdx) {
    int32_t has = 0;
    WithAgent(handle, agentIdx, "ORCA_HasAgentGoal", [&](Crowd&, Agent& a) { has = a.goal != GoalKind::None; });
    return has;
}

// The angle lasts until an update moves the agent, which then faces along its velocity again. A
// target exactly at the agent's position changes nothing.
void ORCA_FaceToPosition(uint64_t handle, int32_t agentIdx, int64_t x, int64_t y) {
    WithAgent(handle, agentIdx, "ORCA_FaceToPosition", [&](Crowd& c, Agent& a) {
        const Vec d = Vec{Fixed(x), Fixed(y)} - a.position;
        if (AbsSq(d) > 0) a.angle = std::atan2(d.y, d.x) * 180.0 / kPi;
        c.Publish(agentIdx);
    });
}

void ORCA_SetAgentMass(uint64_t handle, int32_t agentIdx, int64_t mass) {
    WithAgent(handle, agentIdx, "ORCA_SetAgentMass", [&](Crowd&, Agent& a) { a.mass = mass > 0 ? Fixed(mass) : 1; });
}
void ORCA_SetAgentRadius(uint64_t handle, int32_t agentIdx, int64_t radius) {
    WithAgent(handle, agentIdx, "ORCA_SetAgentRadius", [&](Crowd&, Agent& a) { a.radius = Fixed(radius); });
}
void ORCA_SetAgentMaxSpeed(uint64_t handle, int32_t agentIdx, int64_t maxSpeed) {
    WithAgent(handle, agentIdx, "ORCA_SetAgentMaxSpeed", [&](Crowd&, Agent& a) { a.maxSpeed = Fixed(maxSpeed); });
}
// Can only be switched on; there is no argument to take it back.
void ORCA_SetAgentHuge(uint64_t handle, int32_t agentIdx) {
    WithAgent(handle, agentIdx, "ORCA_SetAgentHuge", [&](Crowd&, Agent& a) { a.huge = true; });
}
void ORCA_SetAgentObstacleSignature(uint64_t handle, int32_t agentIdx, uint8_t obstacleSignature) {
    WithAgent(handle, agentIdx, "ORCA_SetAgentObstacleSignature",
              [&](Crowd&, Agent& a) { a.signature = obstacleSignature; });
}
void ORCA_SetAgentIgnoreSameGroup(uint64_t handle, int32_t agentIdx, int32_t ignore) {
    WithAgent(handle, agentIdx, "ORCA_SetAgentIgnoreSameGroup",
              [&](Crowd&, Agent& a) { a.ignoreSameGroup = ignore != 0; });
}

// x and y stay untouched when the agent is unknown, so the caller should set them beforehand.
void ORCA_GetAgentPosition(uint64_t handle, int32_t agentIdx, int64_t* x, int64_t* y) {
    WithAgent(handle, agentIdx, "ORCA_GetAgentPosition", [&](Crowd&, Agent& a) { WriteBack(x, y, a.position); });
}
// Returns the last goal set, even after it was reached or cleared; after ORCA_SetAgentGoal_Vector
// it is the heading. ORCA_HasAgentGoal tells whether it still applies.
void ORCA_GetAgentGoal(uint64_t handle, int32_t agentIdx, int64_t* x, int64_t* y) {
    WithAgent(handle, agentIdx, "ORCA_GetAgentGoal", [&](Crowd&, Agent& a) { WriteBack(x, y, a.goalPoint); });
}
// The velocity as of the last update, before the lean to the right; a goal set since then does not
// show yet.
void ORCA_GetAgentPrefVelocity(uint64_t handle, int32_t agentIdx, int64_t* x, int64_t* y) {
    WithAgent(handle, agentIdx, "ORCA_GetAgentPrefVelocity",
              [&](Crowd&, Agent& a) { WriteBack(x, y, a.prefVelocity); });
}
void ORCA_GetAgentNewVelocity(uint64_t handle, int32_t agentIdx, int64_t* x, int64_t* y) {
    WithAgent(handle, agentIdx, "ORCA_GetAgentNewVelocity",
              [&](Crowd&, Agent& a) { WriteBack(x, y, a.newVelocity); });
}
// Places the agent at once, clamped to the area, and publishes it without waiting for an update.
// Velocity and goal stay as they were.
void ORCA_SetAgentPosition(uint64_t handle, int32_t agentIdx, int64_t x, int64_t y) {
    WithAgent(handle, agentIdx, "ORCA_SetAgentPosition", [&](Crowd& c, Agent& a) {
        a.position = c.InArea({Fixed(x), Fixed(y)});
        c.Publish(agentIdx);
    });
}

// Holds the crowd's mutex for the whole step, so other calls on this crowd wait. Both modes give
// the same result.
void ORCA_Update(uint64_t handle, int32_t singleThread) {
    GuardedVoid("ORCA_Update", [&] {
        auto c = Crowds().Get(handle, "ORCA_Update");
        if (!c) return;
        std::lock_guard lock(c->mutex);
        Update(*c, singleThread != 0);
    });
}

uint64_t ORCA_QueryAgents_Circle(uint64_t handle, int32_t groupID, int64_t x, int64_t y, int64_t radius,
                                 int32_t loose, int32_t* count) {
    return Guarded("ORCA_QueryAgents_Circle", uint64_t{0},
                   [&] { return Circle(handle, {{groupID}, 1}, x, y, radius, loose, count, "ORCA_QueryAgents_Circle"); });
}
uint64_t ORCA_QueryAgents_Fanshaped(uint64_t handle, int32_t groupID, int64_t x, int64_t y, int64_t radius,
                                    int32_t startAngle, int32_t endAngle, int32_t loose, int32_t* count) {
    return Guarded("ORCA_QueryAgents_Fanshaped", uint64_t{0}, [&] {
        return Fan(handle, {{groupID}, 1}, x, y, radius, startAngle, endAngle, loose, count,
                   "ORCA_QueryAgents_Fanshaped");
    });
}
uint64_t ORCA_QueryAgents_Rectangle(uint64_t handle, int32_t groupID, int64_t x, int64_t y, int64_t w, int64_t h,
                                    int32_t angle, int32_t loose, int32_t* count) {
    return Guarded("ORCA_QueryAgents_Rectangle", uint64_t{0}, [&] {
        return Rectangle(handle, {{groupID}, 1}, x, y, w, h, angle, loose, count, "ORCA_QueryAgents_Rectangle");
    });
}
uint64_t ORCA_QueryAllAgents(uint64_t handle, int32_t groupID, int64_t x, int64_t y, int32_t* count) {
    return Guarded("ORCA_QueryAllAgents", uint64_t{0},
                   [&] { return All(handle, {{groupID}, 1}, x, y, count, "ORCA_QueryAllAgents"); });
}
// An agent matching more than one of the ids is still listed once, so a caller with fewer than
// four groups can repeat one.
uint64_t ORCA_QueryAgents_Circle4(uint64_t handle, int32_t groupID1, int32_t groupID2, int32_t groupID3,
                                  int32_t groupID4, int64_t x, int64_t y, int64_t radius, int32_t loose,
                                  int32_t* count) {
    return Guarded("ORCA_QueryAgents_Circle4", uint64_t{0}, [&] {
        return Circle(handle, {{groupID1, groupID2, groupID3, groupID4}, 4}, x, y, radius, loose, count,
                      "ORCA_QueryAgents_Circle4");
    });
}
uint64_t ORCA_QueryAgents_Fanshaped4(uint64_t handle, int32_t groupID1, int32_t groupID2, int32_t groupID3,
                                     int32_t groupID4, int64_t x, int64_t y, int64_t radius, int32_t startAngle,
                                     int32_t endAngle, int32_t loose, int32_t* count) {
    return Guarded("ORCA_QueryAgents_Fanshaped4", uint64_t{0}, [&] {
        return Fan(handle, {{groupID1, groupID2, groupID3, groupID4}, 4}, x, y, radius, startAngle, endAngle, loose,
                   count, "ORCA_QueryAgents_Fanshaped4");
    });
}
uint64_t ORCA_QueryAgents_Rectangle4(uint64_t handle, int32_t groupID1, int32_t groupID2, int32_t groupID3,
                                     int32_t groupID4, int64_t x, int64_t y, int64_t w, int64_t h, int32_t angle,
                                     int32_t loose, int32_t* count) {
    return Guarded("ORCA_QueryAgents_Rectangle4", uint64_t{0}, [&] {
        return Rectangle(handle, {{groupID1, groupID2, groupID3, groupID4}, 4}, x, y, w, h, angle, loose, count,
                         "ORCA_QueryAgents_Rectangle4");
    });
}
uint64_t ORCA_QueryAllAgents4(uint64_t handle, int32_t groupID1, int32_t groupID2, int32_t groupID3,
                              int32_t groupID4, int64_t x, int64_t y, int32_t* count) {
    return Guarded("ORCA_QueryAllAgents4", uint64_t{0}, [&] {
        return All(handle, {{groupID1, groupID2, groupID3, groupID4}, 4}, x, y, count, "ORCA_QueryAllAgents4");
    });
}

// Counts the agents whose own circle covers the point, so it suits picking the agent under a
// click.
int32_t ORCA_QueryAgentCount(uint64_t handle, int32_t groupID, int64_t x, int64_t y) {
    return Guarded("ORCA_QueryAgentCount", int32_t{0}, [&] {
        int32_t count = 0;
        const Vec p{Fixed(x), Fixed(y)};
        // Even though only the count is used, this refills the crowd's query buffer and so
        // replaces an earlier result.
        Query(handle, {{groupID}, 1}, &count, "ORCA_QueryAgentCount",
              [&](const Agent& a) { return AbsSq(a.position - p) <= a.radius * a.radius; });
        return count;
    });
}
int32_t ORCA_QueryAgentCount_Circle(uint64_t handle, int32_t groupID, int64_t x, int64_t y, int64_t radius,
                                    int32_t loose) {
    return Guarded("ORCA_QueryAgentCount_Circle", int32_t{0}, [&] {
        int32_t count = 0;
        Circle(handle, {{groupID}, 1}, x, y, radius, loose, &count, "ORCA_QueryAgentCount_Circle");
        return count;
    });
}
// The fan has no radius and reaches endlessly outward from (x, y), which is why the loose form
// tests cells against rays and not against a box.
int32_t ORCA_QueryAgentCount_FanShaped(uint64_t handle, int32_t groupID, int64_t x, int64_t y, int32_t startAngle,
                                       int32_t endAngle, int32_t loose) {
    return Guarded("ORCA_QueryAgentCount_FanShaped", int32_t{0}, [&] {
        int32_t count = 0;
        const Vec p{Fixed(x), Fixed(y)};
        auto crowd = Crowds().Get(handle);
        Query(handle, {{groupID}, 1}, &count, "ORCA_QueryAgentCount_FanShaped", [&](const Agent& a) {
            if (loose && crowd) return LooseFan(*crowd, a.position, p, startAngle, endAngle);
            return InAngles(a.position - p, startAngle, endAngle);
        });
        return count;
    });
}

// `count` is the number of edges, each taking four int64 values at the returned address. The list
// reflects the last update and is overwritten by the next one.
uint64_t ORCA_GetAgentObstacleNeighbors(uint64_t handle, int32_t agentIdx, int32_t* count) {
    uint64_t address = 0;
    if (count) *count = 0;
    WithAgent(handle, agentIdx, "ORCA_GetAgentObstacleNeighbors", [&](Crowd&, Agent& a) {
        if (count) *count = static_cast<int32_t>(a.obstacleNeighbors.size() / 4);
        address = reinterpret_cast<uint64_t>(a.obstacleNeighbors.data());
    });
    return address;
}

uint64_t LTDG_Create(float lcell_w, float lcell_h, float tcell_w, float tcell_h, float w, float h) {
    return Guarded("LTDG_Create", uint64_t{0}, [&]() -> uint64_t {
        // Written as a negated "all positive" so that NaN, for which each comparison is false, is
        // rejected too.
        if (!(lcell_w > 0 && lcell_h > 0 && tcell_w > 0 && tcell_h > 0 && w > 0 && h > 0)) {
            Report("LTDG_Create", "cell and grid sizes must be positive");
            return 0;
        }
        return Grids().Add(std::make_shared<int>(0));
    });
}

void LTDG_Destory(uint64_t ptr) {
    GuardedVoid("LTDG_Destory", [&] { Grids().Remove(ptr, "LTDG_Destory"); });
}

}  // extern "C"
