/*
 * Declares static functions only, so callers need no object, and maps, flow fields and crowds are
 * known to them just by number. A create or setup call returns a uint64_t, later calls of the same
 * family take it as their first argument, and a delete, release or destroy call ends its use. Full
 * paths are separate uintptr_t values with a release call of their own. Other results come back by
 * return value or through reference parameters that the native side fills in.
 */
#pragma once

// The script modules' calls into the native path-finding and crowd library.
// Every function is a direct call of the entry point of the same name,
// resolved on its first call. Arrays come as spans, and a count larger than
// its span is refused (FrameworkException) before anything is called, so a
// script cannot make native code read past an array.

#include "platform/native/brackwater/Brackwater.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace BrackwaterPlugins {

// Handles of different families share the type uint64_t, so the compiler accepts an ORCA handle in
// a JPS call. Callers have to keep them apart themselves.
class W {
public:
    // A static constexpr member is implicitly inline, so it needs no definition in the source
    // file. The name carries neither a path nor a file extension.
    static constexpr std::string_view BRACKWATER_DLL = "brackwater";

    // Installs the two debug handlers below, which discard what they get.
    static void Debug_Init();

    // The callback carries no context pointer of its own in this signature, so a handler that
    // needs state has to find it elsewhere.
    static void SetCPPCallback_Double_20(BrackwaterDouble20Callback callback);
    static void SetCPPCallback_String_4(BrackwaterString4Callback callback);
    static double OPENMP_Init();
    // This reading is an integer while the other three are doubles. A double holds whole numbers
    // exactly only up to 2 to the power of 53, so converting a larger count can lose its lowest
    // digits.
    static uint64_t TIMER_GetTime_100ns();
    static double TIMER_GetTime_us();
    static double TIMER_GetTime_ms();
    static double TIMER_GetTime_s();
    static void TIMER_Start();
    static void TIMER_Start_1();
    static void TIMER_Start_2();
    // An int32_t ends at 2147483647, which in nanoseconds is about 2.1 seconds. For longer spans
    // the functions that return double have the wider range.
    static int32_t TIMER_Stop_ns();
    static int32_t TIMER_Stop_1_ns();
    static int32_t TIMER_Stop_2_ns();
    static int32_t TIMER_Stop_us();
    static int32_t TIMER_Stop_1_us();
    static int32_t TIMER_Stop_2_us();
    static double TIMER_Stop_ms();
    static double TIMER_Stop_1_ms();
    static double TIMER_Stop_2_ms();
    static double TIMER_Stop_s();
    static double TIMER_Stop_1_s();
    static double TIMER_Stop_2_s();
    // Returns nothing, so success or failure of the native work is not reported here; only a map
    // span that is too short shows up, as an exception.
    static void JPS_PreprocessMap(std::span<const uint8_t> mapData, int32_t width, int32_t height, std::string_view fileName, bool enableGoalBounding);
    static uint64_t JPS_CreateMap(std::span<const uint8_t> mapData, int32_t width, int32_t height, std::string_view fileName);
    // Takes the table from memory where JPS_CreateMap takes a file name. preprocessData may be a
    // null span, but one that points to data must be at least as long as its header states.
    static uint64_t JPS_CreateMapBinary(std::span<const uint8_t> mapData, int32_t width, int32_t height, std::span<const int8_t> preprocessData);
    // Coordinates are int16_t, although the map sizes are int32_t. A wider integer is narrowed on
    // the way in, so 40000 would arrive as -25536; callers should check the range first.
    static void JPS_FindPath(uint64_t handle, int16_t sx, int16_t sy, int16_t gx, int16_t gy, int16_t& rx, int16_t& ry);
    static void JPS_FindPath_Floyd(uint64_t handle, int16_t sx, int16_t sy, int16_t gx, int16_t gy, int16_t& rx, int16_t& ry);
    // The four full-path functions return a bare address that no object owns. Keep it and hand it
    // to JPS_FindPathFull_Release once the path is no longer needed.
    static uintptr_t JPS_FindFullPath(uint64_t handle, int16_t sx, int16_t sy, int16_t gx, int16_t gy);
    static uintptr_t JPS_FindFullPath_Floyd(uint64_t handle, int16_t sx, int16_t sy, int16_t gx, int16_t gy);
    static void JPS_Raycast(uint64_t handle, int16_t sx, int16_t sy, int16_t gx, int16_t gy, uint8_t minObstacle, int16_t& rx, int16_t& ry);
    static void JPS_FindPath_Dynamic(uint64_t handle, int16_t sx, int16_t sy, int16_t gx, int16_t gy, int16_t& rx, int16_t& ry);
    static void JPS_FindPath_Floyd_Dynamic(uint64_t handle, int16_t sx, int16_t sy, int16_t gx, int16_t gy, int16_t& rx, int16_t& ry);
    static uintptr_t JPS_FindFullPath_Dynamic(uint64_t handle, int16_t sx, int16_t sy, int16_t gx, int16_t gy);
    static uintptr_t JPS_FindFullPath_Floyd_Dynamic(uint64_t handle, int16_t sx, int16_t sy, int16_t gx, int16_t gy);
    static void JPS_Raycast_Dynamic(uint64_t handle, int16_t sx, int16_t sy, int16_t gx, int16_t gy, uint8_t minObstacle, int16_t& rx, int16_t& ry);
    // The result is worth checking, since it is the only obstacle function of this family that
    // reports anything back.
    static bool JPS_RebuildDynamicObstacle(uint64_t handle);
    static void JPS_SetDynamicObstacle(uint64_t handle, int16_t x, int16_t y, uint8_t value);
    // Gives one value to all the listed entries; different values need separate calls.
    static void JPS_SetDynamicObstacles(uint64_t handle, std::span<const int32_t> index, int32_t length, uint8_t value);
    static void JPS_FindPathFull_Release(uintptr_t ptr);
    static void JPS_DeleteMap(uint64_t handle);
    static uint64_t FlowField_Create(std::span<const uint8_t> mapData, int32_t length, int32_t width, int32_t height, int32_t destX, int32_t destY);
    // Both getters return an address without a length, so the caller must already know the extent
    // of the field from the sizes it gave to FlowField_Create.
    static uintptr_t FlowField_GetValue(uint64_t handle);
    static uintptr_t FlowField_GetVector(uint64_t handle);
    static void FlowField_Destory(uint64_t handle);
    // Distances, speeds and positions of this family are int64_t and are not scaled on the way
    // through, so callers must supply them in the native library's own units.
    static uint64_t ORCA_Setup(int32_t timeStep_ms, int64_t neighborDist, int32_t maxNeighbors, int64_t timeHorizon, int64_t timeHorizonObst, int64_t mass, int64_t radius, int64_t maxSpeed, int32_t width, int32_t height);
    static uint64_t ORCA_SetupWithGroup(std::span<const int32_t> groupIDs, int32_t groupCount, int32_t timeStep_ms, int64_t neighborDist, int32_t maxNeighbors, int64_t timeHorizon, int64_t timeHorizonObst, int64_t mass, int64_t radius, int64_t maxSpeed, float lcell_w, float lcell_h, float tcell_w, float tcell_h, int32_t width, int32_t height);
    static void ORCA_SetTimeStep(uint64_t handle, int32_t timeStep_ms);
    static void ORCA_Release(uint64_t handle);
    static void ORCA_AddObstacle(uint64_t handle, std::span<const int64_t> obsDataX, std::span<const int64_t> obsDataY, int32_t length, uint8_t obstacleType);
    static void ORCA_ProcessObstacles(uint64_t handle);
    static void ORCA_ClearObstacles(uint64_t handle);
    // index_ptr is a uint64_t, not the int32_t agentIdx that the later agent calls take, and no
    // conversion between them happens here.
    static void ORCA_AddAgent(uint64_t handle, int64_t ID, int32_t groupID, int32_t collisionGroupID, uint8_t obstacleSignature, bool ignoreSameGroup, int64_t x, int64_t y, int64_t mass, int64_t radius, int64_t maxSpeed, uint64_t& index_ptr, uint64_t& doubleX_ptr, uint64_t& doubleY_ptr, uint64_t& doubleAngle_ptr, uint64_t& doubleMoving_ptr);
    static void ORCA_AddAgentEx(uint64_t handle, int64_t ID, int32_t groupID, int32_t collisionGroupID, uint8_t obstacleSignature, bool ignoreSameGroup, int64_t x, int64_t y, int64_t neighborDist, int32_t maxNeighbors, int64_t timeHorizon, int64_t timeHorizonObst, int64_t mass, int64_t radius, int64_t maxSpeed, bool isHuge, uint64_t& index_ptr, uint64_t& doubleX_ptr, uint64_t& doubleY_ptr, uint64_t& doubleAngle_ptr, uint64_t& doubleMoving_ptr);
    static void ORCA_DelAgent(uint64_t handle, int32_t agentIdx);
    static void ORCA_SetAgentGoal(uint64_t handle, int32_t agentIdx, int64_t x, int64_t y);
    static void ORCA_SetAgentGoal_Vector(uint64_t handle, int32_t agentIdx, int64_t x, int64_t y);
    static void ORCA_ClearAgentGoal(uint64_t handle, int32_t agentIdx);
    static bool ORCA_HasAgentGoal(uint64_t handle, int32_t agentIdx);
    static void ORCA_FaceToPosition(uint64_t handle, int32_t agentIdx, int64_t x, int64_t y);
    static void ORCA_SetAgentMass(uint64_t handle, int32_t agentIdx, int64_t mass);
    static void ORCA_SetAgentRadius(uint64_t handle, int32_t agentIdx, int64_t radius);
    static void ORCA_SetAgentMaxSpeed(uint64_t handle, int32_t agentIdx, int64_t maxSpeed);
    // There is no flag argument, so a call can only ask for the huge state and not take it back.
    // ORCA_AddAgentEx accepts the same choice as a bool when the agent is added.
    static void ORCA_SetAgentHuge(uint64_t handle, int32_t agentIdx);
    static void ORCA_SetAgentObstacleSignature(uint64_t handle, int32_t agentIdx, uint8_t obstacleSignature);
    static void ORCA_SetAgentIgnoreSameGroup(uint64_t handle, int32_t agentIdx, bool ignore);
    static void ORCA_GetAgentPosition(uint64_t handle, int32_t agentIdx, int64_t& x, int64_t& y);
    static void ORCA_GetAgentGoal(uint64_t handle, int32_t agentIdx, int64_t& x, int64_t& y);
    static void ORCA_GetAgentPrefVelocity(uint64_t handle, int32_t agentIdx, int64_t& x, int64_t& y);
    static void ORCA_GetAgentNewVelocity(uint64_t handle, int32_t agentIdx, int64_t& x, int64_t& y);
    static void ORCA_SetAgentPosition(uint64_t handle, int32_t agentIdx, int64_t x, int64_t y);
    static void ORCA_Update(uint64_t handle, bool singleThread);
    // count is an output. Its value before the call is not used by this class, and it belongs to
    // the address or handle returned by the same call.
    static uint64_t ORCA_QueryAgents_Circle(uint64_t handle, int32_t groupID, int64_t x, int64_t y, int64_t radius, bool loose, int32_t& count);
    static uint64_t ORCA_QueryAgents_Fanshaped(uint64_t handle, int32_t groupID, int64_t x, int64_t y, int64_t radius, int32_t startAngle, int32_t endAngle, bool loose, int32_t& count);
    static uint64_t ORCA_QueryAgents_Rectangle(uint64_t handle, int32_t groupID, int64_t x, int64_t y, int64_t w, int64_t h, int32_t angle, bool loose, int32_t& count);
    static uint64_t ORCA_QueryAllAgents(uint64_t handle, int32_t groupID, int64_t x, int64_t y, int32_t& count);
    static uint64_t ORCA_QueryAgents_Circle4(uint64_t handle, int32_t groupID1, int32_t groupID2, int32_t groupID3, int32_t groupID4, int64_t x, int64_t y, int64_t radius, bool loose, int32_t& count);
    static uint64_t ORCA_QueryAgents_Fanshaped4(uint64_t handle, int32_t groupID1, int32_t groupID2, int32_t groupID3, int32_t groupID4, int64_t x, int64_t y, int64_t radius, int32_t startAngle, int32_t endAngle, bool loose, int32_t& count);
    static uint64_t ORCA_QueryAgents_Rectangle4(uint64_t handle, int32_t groupID1, int32_t groupID2, int32_t groupID3, int32_t groupID4, int64_t x, int64_t y, int64_t w, int64_t h, int32_t angle, bool loose, int32_t& count);
    static uint64_t ORCA_QueryAllAgents4(uint64_t handle, int32_t groupID1, int32_t groupID2, int32_t groupID3, int32_t groupID4, int64_t x, int64_t y, int32_t& count);
    // The count functions return the number directly, which suits callers that have no use for the
    // agents themselves.
    static int32_t ORCA_QueryAgentCount(uint64_t handle, int32_t groupID, int64_t x, int64_t y);
    static int32_t ORCA_QueryAgentCount_Circle(uint64_t handle, int32_t groupID, int64_t x, int64_t y, int64_t radius, bool loose);
    static int32_t ORCA_QueryAgentCount_FanShaped(uint64_t handle, int32_t groupID, int64_t x, int64_t y, int32_t startAngle, int32_t endAngle, bool loose);
    static uint64_t ORCA_GetAgentObstacleNeighbors(uint64_t handle, int32_t agentIdx, int32_t& count);
    static uint64_t LTDG_Create(float lcell_w, float lcell_h, float tcell_w, float tcell_h, float w, float h);
    static void LTDG_Destory(uint64_t ptr);

private:
    // Private, yet still callable from outside through the pointer that Debug_Init registers,
    // because access control applies to names and not to addresses.
    static void _DEBUG_DOUBLE_20_(double d0, double d1, double d2, double d3, double d4, double d5, double d6,
                                  double d7, double d8, double d9, double d10, double d11, double d12, double d13,
                                  double d14, double d15, double d16, double d17, double d18, double d19);
    static void _DEBUG_STRING_4_(const char* s1, const char* s2, const char* s3, const char* s4);
};

}  // namespace BrackwaterPlugins
