/*
 * Forwards each static function to a native entry point found by name, and checks the arrays
 * before the call leaves C++. Almost every function holds its own function-local static
 * EntryPoint, typed from the native declaration, and calls whatever Get() returns. Functions that
 * take spans first run CheckCount, CheckMap or CheckTable, which throw before Get() is reached.
 * Booleans cross as 1 or 0, reference parameters as addresses, and file names through
 * NativeString. Handles and raw addresses pass through unchanged and nothing here remembers them,
 * so the caller has to keep the order of create, use and release.
 */
#include "gameplay/brackwater/W.h"

#include "framework/base/Exceptions.h"
#include "gameplay/brackwater/NativeLibrary.h"


namespace BrackwaterPlugins {
namespace {

// T is deduced from a std::span argument, so size() counts elements and not bytes: a span of four
// int64_t passes a count of 4 and throws for 5. A span longer than the count is accepted. The name
// goes only into the exception text, so it should match the parameter name that the caller sees.
template <typename T>
void CheckCount(std::span<const T> array, int64_t count, const char* name) {
    // The count > 0 test has to stand before the cast. As a uint64_t, -1 would become
    // 18446744073709551615 and be refused for any span. With the test in front, a zero or negative
    // count does not throw here, and an empty span is enough for it.
    if (count > 0 && static_cast<uint64_t>(count) > array.size())
        throw Framework::FrameworkException(std::string("The array ") + name + " is shorter than its count.");
}

// The map is measured as one byte per cell, so a map of 100 by 50 needs a span of at least 5000
// bytes.
void CheckMap(std::span<const uint8_t> mapData, int32_t width, int32_t height) {
    // Widening width first makes the multiplication 64-bit. For 65536 by 65536 the product is
    // 4294967296, which an int32_t cannot hold; a 32-bit product would overflow before CheckCount
    // could compare it.
    CheckCount(mapData, int64_t{width} * height, "mapData");
}

// The table's own header says how long it is; the native side reads that far.
void CheckTable(std::span<const int8_t> table) {
    // A null table is allowed, and JPS_CreateMapBinary then hands the null pointer on. The test
    // looks at data() and not at the size, so a short span that does point somewhere still goes on
    // to the size check.
    if (table.data() == nullptr) return;
    // This has to come before the loop, which reads four bytes from BRACKWATER_TABLE_LENGTH_OFFSET
    // onward and relies on the header being there.
    if (table.size() < BRACKWATER_TABLE_MIN_SIZE)
        throw Framework::FrameworkException("The array preprocessData is shorter than its header.");
    uint32_t length = 0;
    // Builds the length from four bytes stored lowest first, whatever the byte order of the host.
    // Bytes 0x90 0x01 0x00 0x00 are read from the last to the first, giving 0, 0, 1 and then
    // 0x190, which is 400. The cast to uint8_t matters because the elements are signed: 0x90 is
    // -112, and without the cast its sign extension would set the upper 24 bits of the result.
    for (int i = 3; i >= 0; --i)
        length = (length << 8) | static_cast<uint8_t>(table[BRACKWATER_TABLE_LENGTH_OFFSET + i]);
    // The length is compared with the whole span, header included, so a stated 400 passes with 400
    // bytes and throws with 399. Extra bytes after the table do no harm.
    if (length > table.size())
        throw Framework::FrameworkException("The array preprocessData is shorter than its header says.");
}

}  // namespace

// The unqualified names find the wrappers of this class, so both handlers are registered along the
// same path as a callback from outside. The handlers are static members, which makes their
// addresses plain function pointers with no hidden this argument.
void W::Debug_Init() {
    SetCPPCallback_Double_20(&W::_DEBUG_DOUBLE_20_);
    SetCPPCallback_String_4(&W::_DEBUG_STRING_4_);
}

// The parameter list has to stay at twenty doubles even though the body is empty, because
// Debug_Init passes this address as a BrackwaterDouble20Callback.
void W::_DEBUG_DOUBLE_20_(double, double, double, double, double, double, double, double, double, double, double,
                          double, double, double, double, double, double, double, double, double) {}

// None of the four pointers is read or kept, so this handler asks nothing of the strings'
// lifetime.
void W::_DEBUG_STRING_4_(const char*, const char*, const char*, const char*) {}

void W::SetCPPCallback_Double_20(BrackwaterDouble20Callback callback) {
    // The leading :: selects the native declaration; without it the name would find this member
    // function. The compiler checks the arguments against that type but cannot check the string,
    // so the two must be changed together. Being static, the entry is constructed once, the first
    // time control gets here, and C++ guards that construction against concurrent callers. The
    // wrappers below follow the same pattern.
    static EntryPoint<decltype(::SetCPPCallback_Double_20)> entry{"SetCPPCallback_Double_20"};
    entry.Get()(callback);
}

// The callback is handed on and not stored on this side, so whoever registers it must keep it
// callable for as long as the native side may use it.
void W::SetCPPCallback_String_4(BrackwaterString4Callback callback) {
    static EntryPoint<decltype(::SetCPPCallback_String_4)> entry{"SetCPPCallback_String_4"};
    entry.Get()(callback);
}

// The result is passed back uninterpreted, and nothing here records that the call was made, so a
// second call runs the native function again.
double W::OPENMP_Init() {
    static EntryPoint<decltype(::OPENMP_Init)> entry{"OPENMP_Init"};
    return entry.Get()();
}

uint64_t W::TIMER_GetTime_100ns() {
    static EntryPoint<decltype(::TIMER_GetTime_100ns)> entry{"TIMER_GetTime_100ns"};
    return entry.Get()();
}

double W::TIMER_GetTime_us() {
    static EntryPoint<decltype(::TIMER_GetTime_us)> entry{"TIMER_GetTime_us"};
    return entry.Get()();
}

double W::TIMER_GetTime_ms() {
    static EntryPoint<decltype(::TIMER_GetTime_ms)> entry{"TIMER_GetTime_ms"};
    return entry.Get()();
}

double W::TIMER_GetTime_s() {
    static EntryPoint<decltype(::TIMER_GetTime_s)> entry{"TIMER_GetTime_s"};
    return entry.Get()();
}

// The start functions take no argument and return nothing, so no timer object or id exists on this
// side. Only the name tells one timer from another, and a start must be matched by hand with a
// stop of the same suffix.
void W::TIMER_Start() {
    static EntryPoint<decltype(::TIMER_Start)> entry{"TIMER_Start"};
    entry.Get()();
}

void W::TIMER_Start_1() {
    static EntryPoint<decltype(::TIMER_Start_1)> entry{"TIMER_Start_1"};
    entry.Get()();
}

void W::TIMER_Start_2() {
    static EntryPoint<decltype(::TIMER_Start_2)> entry{"TIMER_Start_2"};
    entry.Get()();
}

int32_t W::TIMER_Stop_ns() {
    static EntryPoint<decltype(::TIMER_Stop_ns)> entry{"TIMER_Stop_ns"};
    return entry.Get()();
}

int32_t W::TIMER_Stop_1_ns() {
    static EntryPoint<decltype(::TIMER_Stop_1_ns)> entry{"TIMER_Stop_1_ns"};
    return entry.Get()();
}

int32_t W::TIMER_Stop_2_ns() {
    static EntryPoint<decltype(::TIMER_Stop_2_ns)> entry{"TIMER_Stop_2_ns"};
    return entry.Get()();
}

// An int32_t of microseconds ends at 2147483647, just under 36 minutes; the functions ending in ms
// and s return double instead.
int32_t W::TIMER_Stop_us() {
    static EntryPoint<decltype(::TIMER_Stop_us)> entry{"TIMER_Stop_us"};
    return entry.Get()();
}

int32_t W::TIMER_Stop_1_us() {
    static EntryPoint<decltype(::TIMER_Stop_1_us)> entry{"TIMER_Stop_1_us"};
    return entry.Get()();
}

int32_t W::TIMER_Stop_2_us() {
    static EntryPoint<decltype(::TIMER_Stop_2_us)> entry{"TIMER_Stop_2_us"};
    return entry.Get()();
}

double W::TIMER_Stop_ms() {
    static EntryPoint<decltype(::TIMER_Stop_ms)> entry{"TIMER_Stop_ms"};
    return entry.Get()();
}

double W::TIMER_Stop_1_ms() {
    static EntryPoint<decltype(::TIMER_Stop_1_ms)> entry{"TIMER_Stop_1_ms"};
    return entry.Get()();
}

double W::TIMER_Stop_2_ms() {
    static EntryPoint<decltype(::TIMER_Stop_2_ms)> entry{"TIMER_Stop_2_ms"};
    return entry.Get()();
}

double W::TIMER_Stop_s() {
    static EntryPoint<decltype(::TIMER_Stop_s)> entry{"TIMER_Stop_s"};
    return entry.Get()();
}

double W::TIMER_Stop_1_s() {
    static EntryPoint<decltype(::TIMER_Stop_1_s)> entry{"TIMER_Stop_1_s"};
    return entry.Get()();
}

double W::TIMER_Stop_2_s() {
    static EntryPoint<decltype(::TIMER_Stop_2_s)> entry{"TIMER_Stop_2_s"};
    return entry.Get()();
}

void W::JPS_PreprocessMap(std::span<const uint8_t> mapData, int32_t width, int32_t height, std::string_view fileName, bool enableGoalBounding) {
    static EntryPoint<decltype(::JPS_PreprocessMap)> entry{"JPS_PreprocessMap"};
    CheckMap(mapData, width, height);
    // A string_view does not promise a terminating zero, while the native side takes a C string.
    // The NativeString is a named local so that the pointer from CStr() stays valid until the call
    // has returned.
    const NativeString fileNameText(fileName);
    entry.Get()(mapData.data(), width, height, fileNameText.CStr(), enableGoalBounding ? 1 : 0);
}

uint64_t W::JPS_CreateMap(std::span<const uint8_t> mapData, int32_t width, int32_t height, std::string_view fileName) {
    static EntryPoint<decltype(::JPS_CreateMap)> entry{"JPS_CreateMap"};
    CheckMap(mapData, width, height);
    const NativeString fileNameText(fileName);
    return entry.Get()(mapData.data(), width, height, fileNameText.CStr());
}

uint64_t W::JPS_CreateMapBinary(std::span<const uint8_t> mapData, int32_t width, int32_t height, std::span<const int8_t> preprocessData) {
    static EntryPoint<decltype(::JPS_CreateMapBinary)> entry{"JPS_CreateMapBinary"};
    CheckMap(mapData, width, height);
    // The native call receives only the pointer to the table and no size, so the length in the
    // table's header is the only bound it has. That is why the header is compared with the span
    // here.
    CheckTable(preprocessData);
    return entry.Get()(mapData.data(), width, height, preprocessData.data());
}

void W::JPS_FindPath(uint64_t handle, int16_t sx, int16_t sy, int16_t gx, int16_t gy, int16_t& rx, int16_t& ry) {
    static EntryPoint<decltype(::JPS_FindPath)> entry{"JPS_FindPath"};
    // rx and ry are passed by address and not set beforehand, so if the native side writes nothing
    // they keep the values the caller put in.
    entry.Get()(handle, sx, sy, gx, gy, &rx, &ry);
}

void W::JPS_FindPath_Floyd(uint64_t handle, int16_t sx, int16_t sy, int16_t gx, int16_t gy, int16_t& rx, int16_t& ry) {
    // The wrapper has the same signature as JPS_FindPath, so a string copied from there would
    // still compile and call the other function. The same holds for the Dynamic variants further
    // down.
    static EntryPoint<decltype(::JPS_FindPath_Floyd)> entry{"JPS_FindPath_Floyd"};
    entry.Get()(handle, sx, sy, gx, gy, &rx, &ry);
}

uintptr_t W::JPS_FindFullPath(uint64_t handle, int16_t sx, int16_t sy, int16_t gx, int16_t gy) {
    static EntryPoint<decltype(::JPS_FindFullPath)> entry{"JPS_FindFullPath"};
    // The address is returned as a plain integer. Nothing here copies what it points to or
    // releases it.
    return entry.Get()(handle, sx, sy, gx, gy);
}

uintptr_t W::JPS_FindFullPath_Floyd(uint64_t handle, int16_t sx, int16_t sy, int16_t gx, int16_t gy) {
    static EntryPoint<decltype(::JPS_FindFullPath_Floyd)> entry{"JPS_FindFullPath_Floyd"};
    return entry.Get()(handle, sx, sy, gx, gy);
}

void W::JPS_Raycast(uint64_t handle, int16_t sx, int16_t sy, int16_t gx, int16_t gy, uint8_t minObstacle, int16_t& rx, int16_t& ry) {
    static EntryPoint<decltype(::JPS_Raycast)> entry{"JPS_Raycast"};
    // minObstacle comes before the two result addresses, which stay last as in the path functions.
    entry.Get()(handle, sx, sy, gx, gy, minObstacle, &rx, &ry);
}

void W::JPS_FindPath_Dynamic(uint64_t handle, int16_t sx, int16_t sy, int16_t gx, int16_t gy, int16_t& rx, int16_t& ry) {
    static EntryPoint<decltype(::JPS_FindPath_Dynamic)> entry{"JPS_FindPath_Dynamic"};
    entry.Get()(handle, sx, sy, gx, gy, &rx, &ry);
}

void W::JPS_FindPath_Floyd_Dynamic(uint64_t handle, int16_t sx, int16_t sy, int16_t gx, int16_t gy, int16_t& rx, int16_t& ry) {
    static EntryPoint<decltype(::JPS_FindPath_Floyd_Dynamic)> entry{"JPS_FindPath_Floyd_Dynamic"};
    entry.Get()(handle, sx, sy, gx, gy, &rx, &ry);
}

uintptr_t W::JPS_FindFullPath_Dynamic(uint64_t handle, int16_t sx, int16_t sy, int16_t gx, int16_t gy) {
    static EntryPoint<decltype(::JPS_FindFullPath_Dynamic)> entry{"JPS_FindFullPath_Dynamic"};
    return entry.Get()(handle, sx, sy, gx, gy);
}

uintptr_t W::JPS_FindFullPath_Floyd_Dynamic(uint64_t handle, int16_t sx, int16_t sy, int16_t gx, int16_t gy) {
    static EntryPoint<decltype(::JPS_FindFullPath_Floyd_Dynamic)> entry{"JPS_FindFullPath_Floyd_Dynamic"};
    return entry.Get()(handle, sx, sy, gx, gy);
}

void W::JPS_Raycast_Dynamic(uint64_t handle, int16_t sx, int16_t sy, int16_t gx, int16_t gy, uint8_t minObstacle, int16_t& rx, int16_t& ry) {
    static EntryPoint<decltype(::JPS_Raycast_Dynamic)> entry{"JPS_Raycast_Dynamic"};
    entry.Get()(handle, sx, sy, gx, gy, minObstacle, &rx, &ry);
}

bool W::JPS_RebuildDynamicObstacle(uint64_t handle) {
    static EntryPoint<decltype(::JPS_RebuildDynamicObstacle)> entry{"JPS_RebuildDynamicObstacle"};
    // Turns the native integer into a bool by testing for nonzero, so 1 and 2 both become true.
    return entry.Get()(handle) != 0;
}

void W::JPS_SetDynamicObstacle(uint64_t handle, int16_t x, int16_t y, uint8_t value) {
    static EntryPoint<decltype(::JPS_SetDynamicObstacle)> entry{"JPS_SetDynamicObstacle"};
    entry.Get()(handle, x, y, value);
}

void W::JPS_SetDynamicObstacles(uint64_t handle, std::span<const int32_t> index, int32_t length, uint8_t value) {
    static EntryPoint<decltype(::JPS_SetDynamicObstacles)> entry{"JPS_SetDynamicObstacles"};
    // length counts int32_t elements, so a length of 10 needs ten entries in index, which is 40
    // bytes.
    CheckCount(index, length, "index");
    entry.Get()(handle, index.data(), length, value);
}

void W::JPS_FindPathFull_Release(uintptr_t ptr) {
    static EntryPoint<decltype(::JPS_FindPathFull_Release)> entry{"JPS_FindPathFull_Release"};
    // The address goes back as received and the caller's copy is not cleared, so the caller must
    // stop using it after this call.
    entry.Get()(ptr);
}

void W::JPS_DeleteMap(uint64_t handle) {
    static EntryPoint<decltype(::JPS_DeleteMap)> entry{"JPS_DeleteMap"};
    entry.Get()(handle);
}

uint64_t W::FlowField_Create(std::span<const uint8_t> mapData, int32_t length, int32_t width, int32_t height, int32_t destX, int32_t destY) {
    static EntryPoint<decltype(::FlowField_Create)> entry{"FlowField_Create"};
    // The caller states the number of bytes in length; it is not computed from width and height as
    // CheckMap does. A length of 100 needs a span of at least 100 bytes.
    CheckCount(mapData, length, "mapData");
    return entry.Get()(mapData.data(), length, width, height, destX, destY);
}

uintptr_t W::FlowField_GetValue(uint64_t handle) {
    static EntryPoint<decltype(::FlowField_GetValue)> entry{"FlowField_GetValue"};
    return entry.Get()(handle);
}

uintptr_t W::FlowField_GetVector(uint64_t handle) {
    static EntryPoint<decltype(::FlowField_GetVector)> entry{"FlowField_GetVector"};
    return entry.Get()(handle);
}

void W::FlowField_Destory(uint64_t handle) {
    // The spelling of the name has to stay as it is, because it must match both the native
    // declaration and the string used for the lookup.
    static EntryPoint<decltype(::FlowField_Destory)> entry{"FlowField_Destory"};
    entry.Get()(handle);
}

uint64_t W::ORCA_Setup(int32_t timeStep_ms, int64_t neighborDist, int32_t maxNeighbors, int64_t timeHorizon, int64_t timeHorizonObst, int64_t mass, int64_t radius, int64_t maxSpeed, int32_t width, int32_t height) {
    static EntryPoint<decltype(::ORCA_Setup)> entry{"ORCA_Setup"};
    // The values go through in the order of the parameters with no scaling. Several neighbours
    // share the type int64_t, so the compiler would not notice two of them being swapped.
    return entry.Get()(timeStep_ms, neighborDist, maxNeighbors, timeHorizon, timeHorizonObst, mass, radius, maxSpeed, width, height);
}

uint64_t W::ORCA_SetupWithGroup(std::span<const int32_t> groupIDs, int32_t groupCount, int32_t timeStep_ms, int64_t neighborDist, int32_t maxNeighbors, int64_t timeHorizon, int64_t timeHorizonObst, int64_t mass, int64_t radius, int64_t maxSpeed, float lcell_w, float lcell_h, float tcell_w, float tcell_h, int32_t width, int32_t height) {
    static EntryPoint<decltype(::ORCA_SetupWithGroup)> entry{"ORCA_SetupWithGroup"};
    // Only groupIDs has a length to compare; the other arguments are single values and pass
    // straight through.
    CheckCount(groupIDs, groupCount, "groupIDs");
    return entry.Get()(groupIDs.data(), groupCount, timeStep_ms, neighborDist, maxNeighbors, timeHorizon, timeHorizonObst, mass, radius, maxSpeed, lcell_w, lcell_h, tcell_w, tcell_h, width, height);
}

void W::ORCA_SetTimeStep(uint64_t handle, int32_t timeStep_ms) {
    static EntryPoint<decltype(::ORCA_SetTimeStep)> entry{"ORCA_SetTimeStep"};
    entry.Get()(handle, timeStep_ms);
}

void W::ORCA_Release(uint64_t handle) {
    static EntryPoint<decltype(::ORCA_Release)> entry{"ORCA_Release"};
    entry.Get()(handle);
}

void W::ORCA_AddObstacle(uint64_t handle, std::span<const int64_t> obsDataX, std::span<const int64_t> obsDataY, int32_t length, uint8_t obstacleType) {
    static EntryPoint<decltype(::ORCA_AddObstacle)> entry{"ORCA_AddObstacle"};
    // Both arrays are read with the same length, so each must be long enough by itself. With a
    // length of 4, spans of 4 and 3 elements throw for obsDataY; if both are short, the exception
    // names obsDataX.
    CheckCount(obsDataX, length, "obsDataX");
    CheckCount(obsDataY, length, "obsDataY");
    entry.Get()(handle, obsDataX.data(), obsDataY.data(), length, obstacleType);
}

void W::ORCA_ProcessObstacles(uint64_t handle) {
    static EntryPoint<decltype(::ORCA_ProcessObstacles)> entry{"ORCA_ProcessObstacles"};
    // ORCA_AddObstacle does not call this, so obstacles can be added in several calls before the
    // caller makes this one.
    entry.Get()(handle);
}

void W::ORCA_ClearObstacles(uint64_t handle) {
    static EntryPoint<decltype(::ORCA_ClearObstacles)> entry{"ORCA_ClearObstacles"};
    entry.Get()(handle);
}

void W::ORCA_AddAgent(uint64_t handle, int64_t ID, int32_t groupID, int32_t collisionGroupID, uint8_t obstacleSignature, bool ignoreSameGroup, int64_t x, int64_t y, int64_t mass, int64_t radius, int64_t maxSpeed, uint64_t& index_ptr, uint64_t& doubleX_ptr, uint64_t& doubleY_ptr, uint64_t& doubleAngle_ptr, uint64_t& doubleMoving_ptr) {
    static EntryPoint<decltype(::ORCA_AddAgent)> entry{"ORCA_AddAgent"};
    // The five results come back through addresses in the order of the parameters. All of them are
    // uint64_t, so a swapped pair would compile and leave values in the wrong variables.
    entry.Get()(handle, ID, groupID, collisionGroupID, obstacleSignature, ignoreSameGroup ? 1 : 0, x, y, mass, radius, maxSpeed, &index_ptr, &doubleX_ptr, &doubleY_ptr, &doubleAngle_ptr, &doubleMoving_ptr);
}

void W::ORCA_AddAgentEx(uint64_t handle, int64_t ID, int32_t groupID, int32_t collisionGroupID, uint8_t obstacleSignature, bool ignoreSameGroup, int64_t x, int64_t y, int64_t neighborDist, int32_t maxNeighbors, int64_t timeHorizon, int64_t timeHorizonObst, int64_t mass, int64_t radius, int64_t maxSpeed, bool isHuge, uint64_t& index_ptr, uint64_t& doubleX_ptr, uint64_t& doubleY_ptr, uint64_t& doubleAngle_ptr, uint64_t& doubleMoving_ptr) {
    static EntryPoint<decltype(::ORCA_AddAgentEx)> entry{"ORCA_AddAgentEx"};
    // Compared with ORCA_AddAgent, four neighbour and horizon values stand between y and mass, and
    // isHuge stands between maxSpeed and the result addresses. Code moved from one call to the
    // other has to keep these places.
    entry.Get()(handle, ID, groupID, collisionGroupID, obstacleSignature, ignoreSameGroup ? 1 : 0, x, y, neighborDist, maxNeighbors, timeHorizon, timeHorizonObst, mass, radius, maxSpeed, isHuge ? 1 : 0, &index_ptr, &doubleX_ptr, &doubleY_ptr, &doubleAngle_ptr, &doubleMoving_ptr);
}

void W::ORCA_DelAgent(uint64_t handle, int32_t agentIdx) {
    static EntryPoint<decltype(::ORCA_DelAgent)> entry{"ORCA_DelAgent"};
    entry.Get()(handle, agentIdx);
}

void W::ORCA_SetAgentGoal(uint64_t handle, int32_t agentIdx, int64_t x, int64_t y) {
    static EntryPoint<decltype(::ORCA_SetAgentGoal)> entry{"ORCA_SetAgentGoal"};
    entry.Get()(handle, agentIdx, x, y);
}

void W::ORCA_SetAgentGoal_Vector(uint64_t handle, int32_t agentIdx, int64_t x, int64_t y) {
    static EntryPoint<decltype(::ORCA_SetAgentGoal_Vector)> entry{"ORCA_SetAgentGoal_Vector"};
    entry.Get()(handle, agentIdx, x, y);
}

void W::ORCA_ClearAgentGoal(uint64_t handle, int32_t agentIdx) {
    static EntryPoint<decltype(::ORCA_ClearAgentGoal)> entry{"ORCA_ClearAgentGoal"};
    entry.Get()(handle, agentIdx);
}

bool W::ORCA_HasAgentGoal(uint64_t handle, int32_t agentIdx) {
    static EntryPoint<decltype(::ORCA_HasAgentGoal)> entry{"ORCA_HasAgentGoal"};
    // Any nonzero native result counts as true.
    return entry.Get()(handle, agentIdx) != 0;
}

void W::ORCA_FaceToPosition(uint64_t handle, int32_t agentIdx, int64_t x, int64_t y) {
    static EntryPoint<decltype(::ORCA_FaceToPosition)> entry{"ORCA_FaceToPosition"};
    entry.Get()(handle, agentIdx, x, y);
}

void W::ORCA_SetAgentMass(uint64_t handle, int32_t agentIdx, int64_t mass) {
    static EntryPoint<decltype(::ORCA_SetAgentMass)> entry{"ORCA_SetAgentMass"};
    entry.Get()(handle, agentIdx, mass);
}

void W::ORCA_SetAgentRadius(uint64_t handle, int32_t agentIdx, int64_t radius) {
    static EntryPoint<decltype(::ORCA_SetAgentRadius)> entry{"ORCA_SetAgentRadius"};
    entry.Get()(handle, agentIdx, radius);
}

void W::ORCA_SetAgentMaxSpeed(uint64_t handle, int32_t agentIdx, int64_t maxSpeed) {
    static EntryPoint<decltype(::ORCA_SetAgentMaxSpeed)> entry{"ORCA_SetAgentMaxSpeed"};
    entry.Get()(handle, agentIdx, maxSpeed);
}

void W::ORCA_SetAgentHuge(uint64_t handle, int32_t agentIdx) {
    static EntryPoint<decltype(::ORCA_SetAgentHuge)> entry{"ORCA_SetAgentHuge"};
    entry.Get()(handle, agentIdx);
}

void W::ORCA_SetAgentObstacleSignature(uint64_t handle, int32_t agentIdx, uint8_t obstacleSignature) {
    static EntryPoint<decltype(::ORCA_SetAgentObstacleSignature)> entry{"ORCA_SetAgentObstacleSignature"};
    entry.Get()(handle, agentIdx, obstacleSignature);
}

void W::ORCA_SetAgentIgnoreSameGroup(uint64_t handle, int32_t agentIdx, bool ignore) {
    static EntryPoint<decltype(::ORCA_SetAgentIgnoreSameGroup)> entry{"ORCA_SetAgentIgnoreSameGroup"};
    entry.Get()(handle, agentIdx, ignore ? 1 : 0);
}

void W::ORCA_GetAgentPosition(uint64_t handle, int32_t agentIdx, int64_t& x, int64_t& y) {
    static EntryPoint<decltype(::ORCA_GetAgentPosition)> entry{"ORCA_GetAgentPosition"};
    // The caller's x and y are written directly by the native side, so both variables have to
    // exist until the call returns; the other getters work the same way.
    entry.Get()(handle, agentIdx, &x, &y);
}

void W::ORCA_GetAgentGoal(uint64_t handle, int32_t agentIdx, int64_t& x, int64_t& y) {
    static EntryPoint<decltype(::ORCA_GetAgentGoal)> entry{"ORCA_GetAgentGoal"};
    entry.Get()(handle, agentIdx, &x, &y);
}

void W::ORCA_GetAgentPrefVelocity(uint64_t handle, int32_t agentIdx, int64_t& x, int64_t& y) {
    static EntryPoint<decltype(::ORCA_GetAgentPrefVelocity)> entry{"ORCA_GetAgentPrefVelocity"};
    entry.Get()(handle, agentIdx, &x, &y);
}

void W::ORCA_GetAgentNewVelocity(uint64_t handle, int32_t agentIdx, int64_t& x, int64_t& y) {
    static EntryPoint<decltype(::ORCA_GetAgentNewVelocity)> entry{"ORCA_GetAgentNewVelocity"};
    entry.Get()(handle, agentIdx, &x, &y);
}

void W::ORCA_SetAgentPosition(uint64_t handle, int32_t agentIdx, int64_t x, int64_t y) {
    static EntryPoint<decltype(::ORCA_SetAgentPosition)> entry{"ORCA_SetAgentPosition"};
    entry.Get()(handle, agentIdx, x, y);
}

void W::ORCA_Update(uint64_t handle, bool singleThread) {
    static EntryPoint<decltype(::ORCA_Update)> entry{"ORCA_Update"};
    entry.Get()(handle, singleThread ? 1 : 0);
}

uint64_t W::ORCA_QueryAgents_Circle(uint64_t handle, int32_t groupID, int64_t x, int64_t y, int64_t radius, bool loose, int32_t& count) {
    static EntryPoint<decltype(::ORCA_QueryAgents_Circle)> entry{"ORCA_QueryAgents_Circle"};
    // The result has two parts: the returned value and the count written through the reference.
    // Neither is checked or combined here, so the caller has to keep them together.
    return entry.Get()(handle, groupID, x, y, radius, loose ? 1 : 0, &count);
}

uint64_t W::ORCA_QueryAgents_Fanshaped(uint64_t handle, int32_t groupID, int64_t x, int64_t y, int64_t radius, int32_t startAngle, int32_t endAngle, bool loose, int32_t& count) {
    static EntryPoint<decltype(::ORCA_QueryAgents_Fanshaped)> entry{"ORCA_QueryAgents_Fanshaped"};
    return entry.Get()(handle, groupID, x, y, radius, startAngle, endAngle, loose ? 1 : 0, &count);
}

uint64_t W::ORCA_QueryAgents_Rectangle(uint64_t handle, int32_t groupID, int64_t x, int64_t y, int64_t w, int64_t h, int32_t angle, bool loose, int32_t& count) {
    static EntryPoint<decltype(::ORCA_QueryAgents_Rectangle)> entry{"ORCA_QueryAgents_Rectangle"};
    return entry.Get()(handle, groupID, x, y, w, h, angle, loose ? 1 : 0, &count);
}

uint64_t W::ORCA_QueryAllAgents(uint64_t handle, int32_t groupID, int64_t x, int64_t y, int32_t& count) {
    static EntryPoint<decltype(::ORCA_QueryAllAgents)> entry{"ORCA_QueryAllAgents"};
    return entry.Get()(handle, groupID, x, y, &count);
}

uint64_t W::ORCA_QueryAgents_Circle4(uint64_t handle, int32_t groupID1, int32_t groupID2, int32_t groupID3, int32_t groupID4, int64_t x, int64_t y, int64_t radius, bool loose, int32_t& count) {
    static EntryPoint<decltype(::ORCA_QueryAgents_Circle4)> entry{"ORCA_QueryAgents_Circle4"};
    // The four group ids are passed as separate arguments and not as an array, so no count goes
    // with them and no span check is needed.
    return entry.Get()(handle, groupID1, groupID2, groupID3, groupID4, x, y, radius, loose ? 1 : 0, &count);
}

uint64_t W::ORCA_QueryAgents_Fanshaped4(uint64_t handle, int32_t groupID1, int32_t groupID2, int32_t groupID3, int32_t groupID4, int64_t x, int64_t y, int64_t radius, int32_t startAngle, int32_t endAngle, bool loose, int32_t& count) {
    static EntryPoint<decltype(::ORCA_QueryAgents_Fanshaped4)> entry{"ORCA_QueryAgents_Fanshaped4"};
    return entry.Get()(handle, groupID1, groupID2, groupID3, groupID4, x, y, radius, startAngle, endAngle, loose ? 1 : 0, &count);
}

uint64_t W::ORCA_QueryAgents_Rectangle4(uint64_t handle, int32_t groupID1, int32_t groupID2, int32_t groupID3, int32_t groupID4, int64_t x, int64_t y, int64_t w, int64_t h, int32_t angle, bool loose, int32_t& count) {
    static EntryPoint<decltype(::ORCA_QueryAgents_Rectangle4)> entry{"ORCA_QueryAgents_Rectangle4"};
    return entry.Get()(handle, groupID1, groupID2, groupID3, groupID4, x, y, w, h, angle, loose ? 1 : 0, &count);
}

uint64_t W::ORCA_QueryAllAgents4(uint64_t handle, int32_t groupID1, int32_t groupID2, int32_t groupID3, int32_t groupID4, int64_t x, int64_t y, int32_t& count) {
    static EntryPoint<decltype(::ORCA_QueryAllAgents4)> entry{"ORCA_QueryAllAgents4"};
    return entry.Get()(handle, groupID1, groupID2, groupID3, groupID4, x, y, &count);
}

int32_t W::ORCA_QueryAgentCount(uint64_t handle, int32_t groupID, int64_t x, int64_t y) {
    static EntryPoint<decltype(::ORCA_QueryAgentCount)> entry{"ORCA_QueryAgentCount"};
    return entry.Get()(handle, groupID, x, y);
}

int32_t W::ORCA_QueryAgentCount_Circle(uint64_t handle, int32_t groupID, int64_t x, int64_t y, int64_t radius, bool loose) {
    static EntryPoint<decltype(::ORCA_QueryAgentCount_Circle)> entry{"ORCA_QueryAgentCount_Circle"};
    return entry.Get()(handle, groupID, x, y, radius, loose ? 1 : 0);
}

int32_t W::ORCA_QueryAgentCount_FanShaped(uint64_t handle, int32_t groupID, int64_t x, int64_t y, int32_t startAngle, int32_t endAngle, bool loose) {
    static EntryPoint<decltype(::ORCA_QueryAgentCount_FanShaped)> entry{"ORCA_QueryAgentCount_FanShaped"};
    // The capital S in FanShaped differs from the ORCA_QueryAgents_Fanshaped functions. It belongs
    // to the native name, so the string must keep it.
    return entry.Get()(handle, groupID, x, y, startAngle, endAngle, loose ? 1 : 0);
}

uint64_t W::ORCA_GetAgentObstacleNeighbors(uint64_t handle, int32_t agentIdx, int32_t& count) {
    static EntryPoint<decltype(::ORCA_GetAgentObstacleNeighbors)> entry{"ORCA_GetAgentObstacleNeighbors"};
    return entry.Get()(handle, agentIdx, &count);
}

uint64_t W::LTDG_Create(float lcell_w, float lcell_h, float tcell_w, float tcell_h, float w, float h) {
    static EntryPoint<decltype(::LTDG_Create)> entry{"LTDG_Create"};
    // The sizes are floats here, and the returned value is what LTDG_Destory takes back.
    return entry.Get()(lcell_w, lcell_h, tcell_w, tcell_h, w, h);
}

void W::LTDG_Destory(uint64_t ptr) {
    static EntryPoint<decltype(::LTDG_Destory)> entry{"LTDG_Destory"};
    entry.Get()(ptr);
}
}  // namespace BrackwaterPlugins
