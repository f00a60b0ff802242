/* The C interface of libbrackwater.so, the native path-finding and crowd
 * library, shared by the library and its bindings.
 *
 * Conventions of every call:
 * - bool arguments and results are int32_t, 0 or 1 in, any non-zero out;
 * - grid coordinates are int16_t; handles are uint64_t and 0 is never a
 *   valid one; addresses of library memory are uintptr_t;
 * - arrays are the address of their first element, or null for none, valid
 *   only during the call; the library keeps copies, never the pointer;
 * - strings are NUL-terminated UTF-8 copies, valid only during the call;
 * - an unknown or stale handle, or a second release, does nothing (results
 *   are 0) and is reported through the debug string callback;
 * - no C++ exception leaves an entry point.
 *
 * Grids (flow fields and jump-point maps): `mapData` holds one byte per
 * cell at x + y * width; 0 is free, anything else blocked. Moves go to the 8
 * neighbours at cost 10000 straight and 14142 diagonal; a diagonal step
 * needs both cells beside it free (no corner is cut).
 *
 * Flow fields: `FlowField_Create` returns 0 when `length` < width * height,
 * width or height is not positive, or the destination is off the map or
 * blocked. `FlowField_GetValue` gives width * height int32_t costs to the
 * destination (INT32_MAX where unreachable or blocked; costs that would not
 * fit saturate at INT32_MAX - 1). `FlowField_GetVector` gives width * height
 * pairs of int8_t (dx, dy) toward the neighbour of lowest cost, the first in
 * the order N, NE, E, SE, S, SW, W, NW (N is +y) on a tie; (0, 0) at the
 * destination and where unreachable. Both stay valid until
 * `FlowField_Destory`.
 *
 * Jump-point search: cells are (x, y) with 0 <= x < width, 0 <= y < height.
 * - A path runs from the start cell to the goal cell through its turning
 *   points; two points in a row are joined by a shortest walk of the grid's
 *   moves (diagonal and straight runs). The Floyd variants drop every point
 *   the one before can see past (a straight line that crosses no blocked
 *   cell and cuts no corner). No path: the start or goal is blocked or off
 *   the map, or nothing links them.
 * - `JPS_FindPath*` write the path's second point (the start itself when
 *   start and goal are the same cell) to rx, ry, or (-1, -1) for no path.
 * - `JPS_FindFullPath*` return the address of a block: int32_t count, then
 *   count pairs of int16_t (x, y), start first; 0 for no path. The block
 *   stays valid until it is given to `JPS_FindPathFull_Release`, also after
 *   `JPS_DeleteMap`; each block must be released once.
 * - `JPS_Raycast*` walk the straight line from the start toward the goal
 *   over cells whose value is below `minObstacle` and write the last cell
 *   reached (the goal when nothing stops it), or (-1, -1) when the start
 *   is not such a cell or the goal is off the map.
 * - The `_Dynamic` calls see each cell as the larger of its map value and
 *   its dynamic value; `JPS_SetDynamicObstacle(s)` stage dynamic values,
 *   which take effect at the next `JPS_RebuildDynamicObstacle` (1 when
 *   something changed). The other calls see the map alone.
 * - Preprocessed tables are files named relative to the data folder, or the
 *   bytes given to `JPS_CreateMapBinary`; a table made for another map, or
 *   whose jump distances are not the map's own, is refused (handle 0).
 *
 * Crowds (ORCA):
 * - Units: positions, distances, radii and speeds are fixed point, 1000 to
 *   a world unit (speeds per second); masses are fixed point too (1000 is a
 *   mass of 1; 0 or less counts as 1). `timeStep_ms`, `timeHorizon` and
 *   `timeHorizonObst` are milliseconds; a horizon shorter than the step
 *   counts as the step for obstacles.
 * - Angles are degrees, counted counter-clockwise from +x (+y is 90). A fan
 *   covers the directions from `startAngle` through `endAngle`: a sweep of
 *   endAngle - startAngle degrees, everything at 360 or more, nothing below
 *   0. A rectangle of w by h is centred on (x, y) and turned by `angle`.
 * - Obstacles: 2 vertices make a segment, more a closed polygon (either
 *   winding). An agent avoids the edges whose `obstacleType` shares a bit
 *   with its `obstacleSignature`, and never has its centre carried into
 *   them.
 * - Agents avoid the agents of their own collision group, except their own
 *   group when `ignoreSameGroup`; a huge agent leaves it to the others.
 * - `ORCA_SetupWithGroup` takes only agents of the `groupCount` ids in
 *   `groupIDs` (none listed: any group; an agent of another group is
 *   refused and reported). Loose queries take whole loose cells of
 *   lcell_w by lcell_h units; the neighbour grid has cells of at least
 *   max(tcell_w, tcell_h) units. With `width` and `height` above 0 (both
 *   set-ups) agents stay within [0, width] x [0, height] units.
 * - Area queries return the address of `count` int64_t agent IDs of the
 *   named groups; exact shapes test the agent's centre, loose ones (loose
 *   non-zero) take an agent whose loose cell meets the shape's bounding box
 *   (for the endless fan of the count query: the fan itself). The all-agents
 *   query is sorted nearest first. `ORCA_QueryAgentCount` counts the agents
 *   whose disc covers the point. The IDs stay valid until the next query
 *   on that crowd or `ORCA_Release`.
 * - `ORCA_GetAgentObstacleNeighbors` returns `count` edges of int64_t x1,
 *   y1, x2, y2 (fixed point), those the last `ORCA_Update` found near the
 *   agent; valid until the next `ORCA_Update` or add, or `ORCA_Release`.
 * - The five addresses an add writes point at the agent's own cells:
 *   int32_t index (the agentIdx of later calls; -1 once deleted), then
 *   double x, y (world units, not fixed point), double angle (degrees, the
 *   heading of the last move or facing) and double moving (1.0 while it
 *   moves, else 0.0). They stay valid until `ORCA_Release`; a deleted
 *   agent's cells go to a later add. A refused add writes nothing.
 *
 * Stopwatches read CLOCK_MONOTONIC; `TIMER_Stop*_ns` and `_us` saturate at
 * INT32_MAX. Each of the three stopwatches may be started and read from any
 * thread; a stop reads the time since the last start and does not reset it.
 */
#ifndef CORVEL_BRACKWATER_H
#define CORVEL_BRACKWATER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*BrackwaterDouble20Callback)(double d0, double d1, double d2, double d3, double d4, double d5,
                                           double d6, double d7, double d8, double d9, double d10, double d11,
                                           double d12, double d13, double d14, double d15, double d16,
                                           double d17, double d18, double d19);
typedef void (*BrackwaterString4Callback)(const char* s1, const char* s2, const char* s3, const char* s4);

/* Preprocessed jump-point tables start with this header, little-endian:
 * magic, version, then the length in bytes of the whole table. */
#define BRACKWATER_TABLE_MAGIC 0x504A5742u /* "BWJP" */
#define BRACKWATER_TABLE_LENGTH_OFFSET 8
#define BRACKWATER_TABLE_MIN_SIZE 12

/* The folder that preprocessed-table file names are relative to. Null or
 * empty: no table file is read or written. */
void BRACKWATER_SetDataFolder(const char* folder);

/* Debug and run-time set-up. A callback is called only once set non-null. */
void SetCPPCallback_Double_20(BrackwaterDouble20Callback callback);
void SetCPPCallback_String_4(BrackwaterString4Callback callback);
double OPENMP_Init(void);

/* Stopwatches. */
uint64_t TIMER_GetTime_100ns(void);
double TIMER_GetTime_us(void);
double TIMER_GetTime_ms(void);
double TIMER_GetTime_s(void);
void TIMER_Start(void);
void TIMER_Start_1(void);
void TIMER_Start_2(void);
int32_t TIMER_Stop_ns(void);
int32_t TIMER_Stop_1_ns(void);
int32_t TIMER_Stop_2_ns(void);
int32_t TIMER_Stop_us(void);
int32_t TIMER_Stop_1_us(void);
int32_t TIMER_Stop_2_us(void);
double TIMER_Stop_ms(void);
double TIMER_Stop_1_ms(void);
double TIMER_Stop_2_ms(void);
double TIMER_Stop_s(void);
double TIMER_Stop_1_s(void);
double TIMER_Stop_2_s(void);

/* Jump-point search. */
void JPS_PreprocessMap(const uint8_t* mapData, int32_t width, int32_t height, const char* fileName,
                       int32_t enableGoalBounding);
uint64_t JPS_CreateMap(const uint8_t* mapData, int32_t width, int32_t height, const char* fileName);
uint64_t JPS_CreateMapBinary(const uint8_t* mapData, int32_t width, int32_t height, const int8_t* preprocessData);
void JPS_FindPath(uint64_t handle, int16_t sx, int16_t sy, int16_t gx, int16_t gy, int16_t* rx, int16_t* ry);
void JPS_FindPath_Floyd(uint64_t handle, int16_t sx, int16_t sy, int16_t gx, int16_t gy, int16_t* rx, int16_t* ry);
uintptr_t JPS_FindFullPath(uint64_t handle, int16_t sx, int16_t sy, int16_t gx, int16_t gy);
uintptr_t JPS_FindFullPath_Floyd(uint64_t handle, int16_t sx, int16_t sy, int16_t gx, int16_t gy);
void JPS_Raycast(uint64_t handle, int16_t sx, int16_t sy, int16_t gx, int16_t gy, uint8_t minObstacle, int16_t* rx,
                 int16_t* ry);
void JPS_FindPath_Dynamic(uint64_t handle, int16_t sx, int16_t sy, int16_t gx, int16_t gy, int16_t* rx, int16_t* ry);
void JPS_FindPath_Floyd_Dynamic(uint64_t handle, int16_t sx, int16_t sy, int16_t gx, int16_t gy, int16_t* rx,
                                int16_t* ry);
uintptr_t JPS_FindFullPath_Dynamic(uint64_t handle, int16_t sx, int16_t sy, int16_t gx, int16_t gy);
uintptr_t JPS_FindFullPath_Floyd_Dynamic(uint64_t handle, int16_t sx, int16_t sy, int16_t gx, int16_t gy);
void JPS_Raycast_Dynamic(uint64_t handle, int16_t sx, int16_t sy, int16_t gx, int16_t gy, uint8_t minObstacle,
                         int16_t* rx, int16_t* ry);
int32_t JPS_RebuildDynamicObstacle(uint64_t handle);
void JPS_SetDynamicObstacle(uint64_t handle, int16_t x, int16_t y, uint8_t value);
void JPS_SetDynamicObstacles(uint64_t handle, const int32_t* index, int32_t length, uint8_t value);
void JPS_FindPathFull_Release(uintptr_t ptr);
void JPS_DeleteMap(uint64_t handle);

/* Flow fields. */
uint64_t FlowField_Create(const uint8_t* mapData, int32_t length, int32_t width, int32_t height, int32_t destX,
                          int32_t destY);
uintptr_t FlowField_GetValue(uint64_t handle);
uintptr_t FlowField_GetVector(uint64_t handle);
void FlowField_Destory(uint64_t handle);

/* Crowd simulation. */
uint64_t ORCA_Setup(int32_t timeStep_ms, int64_t neighborDist, int32_t maxNeighbors, int64_t timeHorizon,
                    int64_t timeHorizonObst, int64_t mass, int64_t radius, int64_t maxSpeed, int32_t width,
                    int32_t height);
uint64_t ORCA_SetupWithGroup(const int32_t* groupIDs, int32_t groupCount, int32_t timeStep_ms, int64_t neighborDist,
                             int32_t maxNeighbors, int64_t timeHorizon, int64_t timeHorizonObst, int64_t mass,
                             int64_t radius, int64_t maxSpeed, float lcell_w, float lcell_h, float tcell_w,
                             float tcell_h, int32_t width, int32_t height);
void ORCA_SetTimeStep(uint64_t handle, int32_t timeStep_ms);
void ORCA_Release(uint64_t handle);
void ORCA_AddObstacle(uint64_t handle, const int64_t* obsDataX, const int64_t* obsDataY, int32_t length,
                      uint8_t obstacleType);
void ORCA_ProcessObstacles(uint64_t handle);
void ORCA_ClearObstacles(uint64_t handle);
void ORCA_AddAgent(uint64_t handle, int64_t ID, int32_t groupID, int32_t collisionGroupID, uint8_t obstacleSignature,
                   int32_t ignoreSameGroup, int64_t x, int64_t y, int64_t mass, int64_t radius, int64_t maxSpeed,
                   uint64_t* index_ptr, uint64_t* doubleX_ptr, uint64_t* doubleY_ptr, uint64_t* doubleAngle_ptr,
                   uint64_t* doubleMoving_ptr);
void ORCA_AddAgentEx(uint64_t handle, int64_t ID, int32_t groupID, int32_t collisionGroupID,
                     uint8_t obstacleSignature, int32_t ignoreSameGroup, int64_t x, int64_t y, int64_t neighborDist,
                     int32_t maxNeighbors, int64_t timeHorizon, int64_t timeHorizonObst, int64_t mass, int64_t radius,
                     int64_t maxSpeed, int32_t isHuge, uint64_t* index_ptr, uint64_t* doubleX_ptr,
                     uint64_t* doubleY_ptr, uint64_t* doubleAngle_ptr, uint64_t* doubleMoving_ptr);
void ORCA_DelAgent(uint64_t handle, int32_t agentIdx);
void ORCA_SetAgentGoal(uint64_t handle, int32_t agentIdx, int64_t x, int64_t y);
void ORCA_SetAgentGoal_Vector(uint64_t handle, int32_t agentIdx, int64_t x, int64_t y);
void ORCA_ClearAgentGoal(uint64_t handle, int32_t agentIdx);
int32_t ORCA_HasAgentGoal(uint64_t handle, int32_t agentIdx);
void ORCA_FaceToPosition(uint64_t handle, int32_t agentIdx, int64_t x, int64_t y);
void ORCA_SetAgentMass(uint64_t handle, int32_t agentIdx, int64_t mass);
void ORCA_SetAgentRadius(uint64_t handle, int32_t agentIdx, int64_t radius);
void ORCA_SetAgentMaxSpeed(uint64_t handle, int32_t agentIdx, int64_t maxSpeed);
void ORCA_SetAgentHuge(uint64_t handle, int32_t agentIdx);
void ORCA_SetAgentObstacleSignature(uint64_t handle, int32_t agentIdx, uint8_t obstacleSignature);
void ORCA_SetAgentIgnoreSameGroup(uint64_t handle, int32_t agentIdx, int32_t ignore);
void ORCA_GetAgentPosition(uint64_t handle, int32_t agentIdx, int64_t* x, int64_t* y);
void ORCA_GetAgentGoal(uint64_t handle, int32_t agentIdx, int64_t* x, int64_t* y);
void ORCA_GetAgentPrefVelocity(uint64_t handle, int32_t agentIdx, int64_t* x, int64_t* y);
void ORCA_GetAgentNewVelocity(uint64_t handle, int32_t agentIdx, int64_t* x, int64_t* y);
void ORCA_SetAgentPosition(uint64_t handle, int32_t agentIdx, int64_t x, int64_t y);
void ORCA_Update(uint64_t handle, int32_t singleThread);
uint64_t ORCA_QueryAgents_Circle(uint64_t handle, int32_t groupID, int64_t x, int64_t y, int64_t radius,
                                 int32_t loose, int32_t* count);
uint64_t ORCA_QueryAgents_Fanshaped(uint64_t handle, int32_t groupID, int64_t x, int64_t y, int64_t radius,
                                    int32_t startAngle, int32_t endAngle, int32_t loose, int32_t* count);
uint64_t ORCA_QueryAgents_Rectangle(uint64_t handle, int32_t groupID, int64_t x, int64_t y, int64_t w, int64_t h,
                                    int32_t angle, int32_t loose, int32_t* count);
uint64_t ORCA_QueryAllAgents(uint64_t handle, int32_t groupID, int64_t x, int64_t y, int32_t* count);
uint64_t ORCA_QueryAgents_Circle4(uint64_t handle, int32_t groupID1, int32_t groupID2, int32_t groupID3,
                                  int32_t groupID4, int64_t x, int64_t y, int64_t radius, int32_t loose,
                                  int32_t* count);
uint64_t ORCA_QueryAgents_Fanshaped4(uint64_t handle, int32_t groupID1, int32_t groupID2, int32_t groupID3,
                                     int32_t groupID4, int64_t x, int64_t y, int64_t radius, int32_t startAngle,
                                     int32_t endAngle, int32_t loose, int32_t* count);
uint64_t ORCA_QueryAgents_Rectangle4(uint64_t handle, int32_t groupID1, int32_t groupID2, int32_t groupID3,
                                     int32_t groupID4, int64_t x, int64_t y, int64_t w, int64_t h, int32_t angle,
                                     int32_t loose, int32_t* count);
uint64_t ORCA_QueryAllAgents4(uint64_t handle, int32_t groupID1, int32_t groupID2, int32_t groupID3,
                              int32_t groupID4, int64_t x, int64_t y, int32_t* count);
int32_t ORCA_QueryAgentCount(uint64_t handle, int32_t groupID, int64_t x, int64_t y);
int32_t ORCA_QueryAgentCount_Circle(uint64_t handle, int32_t groupID, int64_t x, int64_t y, int64_t radius,
                                    int32_t loose);
int32_t ORCA_QueryAgentCount_FanShaped(uint64_t handle, int32_t groupID, int64_t x, int64_t y, int32_t startAngle,
                                       int32_t endAngle, int32_t loose);
uint64_t ORCA_GetAgentObstacleNeighbors(uint64_t handle, int32_t agentIdx, int32_t* count);

/* The spatial grid. */
uint64_t LTDG_Create(float lcell_w, float lcell_h, float tcell_w, float tcell_h, float w, float h);
void LTDG_Destory(uint64_t ptr);

#ifdef __cplusplus
}
#endif

#endif
