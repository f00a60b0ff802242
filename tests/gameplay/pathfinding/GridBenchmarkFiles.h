/*
 * Reads the text files that describe benchmark grids and the searches to run on them. ReadMap
 * turns one map file into a GridMap, and ReadScenarios turns a scenario file into a list of
 * searches, each naming its map by file name for the caller to resolve and load. The two readers
 * are independent and keep no state between calls. Both throw std::runtime_error on malformed
 * input, so a caller never receives a half-read result.
 */
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace PathFindingTesting {

// A map of the grid-benchmark text format; cell (x, y) is walkable[x + y × width],
// row r of the file being y = r.
struct GridMap {
    int width = 0;
    int height = 0;
    // One char per cell rather than bool, because std::vector<bool> packs its bits and offers no
    // array of bool to point at; Flags makes that array.
    std::vector<char> walkable;

    // The flags as the path finder takes them.
    std::unique_ptr<bool[]> Flags() const {
        auto flags = std::make_unique<bool[]>(walkable.size());
        for (std::size_t i = 0; i < walkable.size(); ++i) flags[i] = walkable[i] != 0;
        return flags;
    }
    std::size_t Cells() const { return walkable.size(); }

    // The range tests come first and short-circuit the lookup. Without them a cell past the right
    // edge would alias the next row: at width 4, (4, 0) gives index 4, which is (0, 1).
    bool Open(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height && walkable[static_cast<std::size_t>(x + y * width)];
    }
};

// The fields stand in the order of the columns that ReadScenarios extracts.
struct Scenario {
    int bucket = 0;
    std::string map;
    int width = 0;
    int height = 0;
    int startX = 0;
    int startY = 0;
    int goalX = 0;
    int goalY = 0;
    double optimal = 0;
};

// A file that cannot be opened leaves `word` empty, so it fails the first check and is reported as
// not being a map.
inline GridMap ReadMap(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string word;
    GridMap map;
    in >> word;
    if (word != "type") throw std::runtime_error("not a map: " + file.string());
    in >> word;  // octile
    // Two passes accept height and width in either order. A missing one keeps its initial 0 and is
    // refused by the header check below.
    for (int i = 0; i < 2; ++i) {
        in >> word;
        if (word == "height") in >> map.height;
        else if (word == "width") in >> map.width;
    }
    in >> word;
    if (word != "map" || map.width <= 0 || map.height <= 0) throw std::runtime_error("bad map header: " + file.string());
    // Each factor is widened before the multiplication, so the product is not computed in int.
    map.walkable.resize(static_cast<std::size_t>(map.width) * static_cast<std::size_t>(map.height));
    for (int y = 0; y < map.height; ++y) {
        std::string row;
        in >> row;
        // At the end of the file the extraction leaves the fresh `row` empty, so a missing row
        // fails here just as a short or long one does.
        if (static_cast<int>(row.size()) != map.width) throw std::runtime_error("bad map row: " + file.string());
        for (int x = 0; x < map.width; ++x) map.walkable[static_cast<std::size_t>(x + y * map.width)] = row[static_cast<std::size_t>(x)] == '.';
    }
    return map;
}

inline std::vector<Scenario> ReadScenarios(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    // rfind with position 0 tests for a prefix, so a first line such as "version 1.0" passes.
    if (line.rfind("version 1", 0) != 0) throw std::runtime_error("not a scenario file: " + file.string());
    std::vector<Scenario> scenarios;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        std::istringstream fields(line);
        Scenario s;
        fields >> s.bucket >> s.map >> s.width >> s.height >> s.startX >> s.startY >> s.goalX >> s.goalY >> s.optimal;
        // Reading the last number up to the end of the line sets just the end-of-file bit, which
        // does not count as failure; a missing or non-numeric column does.
        if (!fields) throw std::runtime_error("bad scenario line: " + line);
        scenarios.push_back(s);
    }
    return scenarios;
}

}  // namespace PathFindingTesting
