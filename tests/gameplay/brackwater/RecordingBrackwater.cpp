// A stand-in for libbrackwater.so that records how it was called. It holds a
// few entry points of each kind of argument and deliberately lacks the rest.

#include "platform/native/brackwater/Brackwater.h"

#include <cstdio>
#include <string>

namespace {

// Holds the most recent logged call only. Recording_LastCall returns a pointer into it, so a test
// must copy the text before the next logging call. Functions that do not log leave the previous
// entry standing.
std::string gLog;
// Both callbacks stay null until registered, and registering null clears them again.
BrackwaterString4Callback gStringCallback = nullptr;
BrackwaterDouble20Callback gDoubleCallback = nullptr;
uint64_t gTicks = 0;

// Null is written out by hand because the text %p gives for it differs between C libraries.
std::string Hex(const void* p) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%p", p);
    return p ? buffer : "null";
}

// The quotes keep an empty string, logged as '', apart from a null pointer.
std::string Text(const char* s) { return s ? "'" + std::string(s) + "'" : "null"; }

}  // namespace

extern "C" {

// The last call, for the tests.
const char* Recording_LastCall(void) { return gLog.c_str(); }

// Calls back into whatever is registered and skips a callback that is not set. The doubles count
// from 0 to 19, so an argument that is lost or out of place shows up at the receiver.
void Recording_SayString(const char* text) {
    if (gStringCallback) gStringCallback(text, text, text, text);
    if (gDoubleCallback) gDoubleCallback(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19);
}

void SetCPPCallback_String_4(BrackwaterString4Callback callback) {
    gStringCallback = callback;
    // Also logs whether the double callback is already present, which reveals the order in which
    // the two were registered.
    gLog = std::string("SetCPPCallback_String_4 ") + (callback ? "set" : "null") + ", double " +
           (gDoubleCallback ? "set" : "null");
}

void SetCPPCallback_Double_20(BrackwaterDouble20Callback callback) {
    gDoubleCallback = callback;
    gLog = std::string("SetCPPCallback_Double_20 ") + (callback ? "set" : "null");
}

// Increments before returning, so the first call gives 1 and each later one a larger value.
uint64_t TIMER_GetTime_100ns(void) { return ++gTicks; }
double TIMER_GetTime_ms(void) { return 1.5; }

void JPS_PreprocessMap(const uint8_t* mapData, int32_t width, int32_t height, const char* fileName,
                       int32_t enableGoalBounding) {
    // Logs the address of the map and not its contents, so a test can check that the very same
    // buffer was passed.
    gLog = "JPS_PreprocessMap " + Hex(mapData) + " " + std::to_string(width) + " " + std::to_string(height) + " " +
           Text(fileName) + " " + std::to_string(enableGoalBounding);
}

uint64_t JPS_CreateMapBinary(const uint8_t* mapData, int32_t width, int32_t height, const int8_t* preprocessData) {
    gLog = "JPS_CreateMapBinary " + Hex(mapData) + " " + std::to_string(width) + " " + std::to_string(height) + " " +
           Hex(preprocessData);
    // A fixed handle, recognisable when the caller passes it on to later calls.
    return 77;
}

void JPS_FindPath(uint64_t handle, int16_t sx, int16_t sy, int16_t gx, int16_t gy, int16_t* rx, int16_t* ry) {
    // rx and ry are read before they are overwritten, so the log shows what the caller passed in.
    // The results mix start and goal: from (1, 2) to (3, 5) they come back as 4 and -3, which
    // exposes swapped coordinates. Both pointers must be valid.
    gLog = "JPS_FindPath " + std::to_string(handle) + " " + std::to_string(*rx) + " " + std::to_string(*ry);
    *rx = static_cast<int16_t>(sx + gx);
    *ry = static_cast<int16_t>(sy - gy);
}

// Echoes the handle cut to 32 bits and leaves the log alone.
int32_t JPS_RebuildDynamicObstacle(uint64_t handle) { return static_cast<int32_t>(handle); }

void JPS_SetDynamicObstacles(uint64_t handle, const int32_t* index, int32_t length, uint8_t value) {
    // The uint8_t value is promoted to int by to_string, so it is logged as a number and not as a
    // character.
    gLog = "JPS_SetDynamicObstacles " + std::to_string(handle) + " " + Hex(index) + " " + std::to_string(length) +
           " " + std::to_string(value);
}

uint64_t FlowField_Create(const uint8_t* mapData, int32_t length, int32_t width, int32_t height, int32_t destX,
                          int32_t destY) {
    gLog = "FlowField_Create " + Hex(mapData) + " " + std::to_string(length) + " " + std::to_string(width) + " " +
           std::to_string(height) + " " + std::to_string(destX) + " " + std::to_string(destY);
    return 5;
}

void ORCA_AddObstacle(uint64_t handle, const int64_t* obsDataX, const int64_t* obsDataY, int32_t length,
                      uint8_t obstacleType) {
    gLog = "ORCA_AddObstacle " + std::to_string(handle) + " " + Hex(obsDataX) + " " + Hex(obsDataY) + " " +
           std::to_string(length) + " " + std::to_string(obstacleType);
}

uint64_t ORCA_SetupWithGroup(const int32_t* groupIDs, int32_t groupCount, int32_t timeStep_ms, int64_t neighborDist,
                             int32_t maxNeighbors, int64_t timeHorizon, int64_t timeHorizonObst, int64_t mass,
                             int64_t radius, int64_t maxSpeed, float lcell_w, float lcell_h, float tcell_w,
                             float tcell_h, int32_t width, int32_t height) {
    char buffer[512];
    // The 64-bit values are cast to long long because int64_t is plain long on some platforms and
    // would not match %lld. The floats print through %g, so 0.5 appears as "0.5".
    std::snprintf(buffer, sizeof buffer, "ORCA_SetupWithGroup %s %d %d %lld %d %lld %lld %lld %lld %lld %g %g %g %g %d %d",
                  Hex(groupIDs).c_str(), groupCount, timeStep_ms, static_cast<long long>(neighborDist), maxNeighbors,
                  static_cast<long long>(timeHorizon), static_cast<long long>(timeHorizonObst),
                  static_cast<long long>(mass), static_cast<long long>(radius), static_cast<long long>(maxSpeed),
                  lcell_w, lcell_h, tcell_w, tcell_h, width, height);
    gLog = buffer;
    return 9;
}

void ORCA_AddAgentEx(uint64_t, int64_t ID, int32_t, int32_t, uint8_t, int32_t ignoreSameGroup, int64_t, int64_t,
                     int64_t, int32_t, int64_t, int64_t, int64_t, int64_t, int64_t, int32_t isHuge,
                     uint64_t* index_ptr, uint64_t* doubleX_ptr, uint64_t* doubleY_ptr, uint64_t* doubleAngle_ptr,
                     uint64_t* doubleMoving_ptr) {
    // Logs just three of the many arguments. The five outputs receive distinct values from 1 to 5,
    // so pointers passed in the wrong order are noticed; each is written without a null check.
    gLog = "ORCA_AddAgentEx " + std::to_string(ID) + " " + std::to_string(ignoreSameGroup) + " " +
           std::to_string(isHuge);
    *index_ptr = 1;
    *doubleX_ptr = 2;
    *doubleY_ptr = 3;
    *doubleAngle_ptr = 4;
    *doubleMoving_ptr = 5;
}

// Returns the index it was given, so the result alone shows that the argument arrived.
int32_t ORCA_HasAgentGoal(uint64_t, int32_t agentIdx) { return agentIdx; }

uint64_t ORCA_QueryAgents_Circle(uint64_t, int32_t groupID, int64_t, int64_t, int64_t, int32_t loose,
                                 int32_t* count) {
    // The count is logged as it came in and only then replaced by 3, which covers both directions
    // of the parameter.
    gLog = "ORCA_QueryAgents_Circle " + std::to_string(groupID) + " " + std::to_string(loose) + " " +
           std::to_string(*count);
    *count = 3;
    // A made-up value to compare against; there is no memory behind it to read.
    return 0x1234;
}

}  // extern "C"
