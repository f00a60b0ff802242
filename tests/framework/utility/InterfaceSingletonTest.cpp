/*
 * Checks a store that keeps one raw pointer per interface type, with set, get and clear. The slots
 * live as long as the process, while the objects put in them here are locals, so each test clears
 * what it has set before it ends.
 */
#include "framework/utility/InterfaceSingleton.h"

#include <gtest/gtest.h>

namespace Framework::Utility {
namespace {

class ICameraController {
public:
    virtual ~ICameraController() = default;
    virtual int Id() const = 0;
};

class IOtherService {
public:
    virtual ~IOtherService() = default;
};

// With two polymorphic bases, the address of the object differs from that of its second base.
class CameraController : public ICameraController, public IOtherService {
public:
    explicit CameraController(int id) : mId(id) {}
    int Id() const override { return mId; }

private:
    int mId;
};

TEST(InterfaceSingletonTest, SetReplacesAndClearEmpties) {
    EXPECT_EQ(GetInterfaceSingleton<ICameraController>(), nullptr);

    CameraController first(1), second(2);
    SetInterfaceSingleton<ICameraController>(&first);
    EXPECT_EQ(GetInterfaceSingleton<ICameraController>()->Id(), 1);
    SetInterfaceSingleton<ICameraController>(&second);
    EXPECT_EQ(GetInterfaceSingleton<ICameraController>()->Id(), 2);

    ClearInterfaceSingleton<ICameraController>();
    EXPECT_EQ(GetInterfaceSingleton<ICameraController>(), nullptr);
}

TEST(InterfaceSingletonTest, EachInterfaceHasItsOwnSlot) {
    CameraController both(7);
    SetInterfaceSingleton<ICameraController>(&both);
    EXPECT_EQ(GetInterfaceSingleton<IOtherService>(), nullptr);
    // The slot belongs to the type named in the call, not to the class of the stored object.
    EXPECT_EQ(GetInterfaceSingleton<CameraController>(), nullptr);

    // Stored through the second base: the slot holds the adjusted pointer.
    SetInterfaceSingleton<IOtherService>(&both);
    EXPECT_EQ(GetInterfaceSingleton<IOtherService>(), static_cast<IOtherService*>(&both));
    EXPECT_EQ(GetInterfaceSingleton<ICameraController>()->Id(), 7);

    ClearInterfaceSingleton<IOtherService>();
    EXPECT_EQ(GetInterfaceSingleton<IOtherService>(), nullptr);
    EXPECT_NE(GetInterfaceSingleton<ICameraController>(), nullptr);
    // Otherwise the slot would point to a dead local, and a later test that expects an empty slot
    // would fail.
    ClearInterfaceSingleton<ICameraController>();
}

}  // namespace
}  // namespace Framework::Utility
