/*
 * Describes the test driver to the type registry, once per process, under the field names that
 * authored data uses.
 */
#include "render/dynres/DynamicResolutionTypes.h"

#include "framework/base/Type.h"
#include "platform/engine/EngineTypes.h"
#include "platform/engine/scene/Field.h"
#include "render/dynres/DynamicResolutionTest.h"

#include <mutex>

void RegisterDynamicResolutionTypes() {
    static std::once_flag once;
    // Threads that call at the same time wait here until the first has finished, so on return the
    // type is registered for each of them.
    std::call_once(once, [] {
        using Engine::Field;
        Engine::RegisterEngineTypes();
        // Just the authored fields are listed; the running scales, frame count and timings stay
        // out. A new authored field needs its own entry here.
        Framework::RegisterType<DynamicResolutionTest, Engine::Behaviour>("DynamicResolutionTest")
            .AddField(Field<&DynamicResolutionTest::screenText>("screenText"))
            .AddField(Field<&DynamicResolutionTest::slider>("slider"))
            .AddField(Field<&DynamicResolutionTest::maxResolutionWidthScale>("maxResolutionWidthScale"))
            .AddField(Field<&DynamicResolutionTest::maxResolutionHeightScale>("maxResolutionHeightScale"))
            .AddField(Field<&DynamicResolutionTest::minResolutionWidthScale>("minResolutionWidthScale"))
            .AddField(Field<&DynamicResolutionTest::minResolutionHeightScale>("minResolutionHeightScale"))
            .AddField(Field<&DynamicResolutionTest::scaleWidthIncrement>("scaleWidthIncrement"))
            .AddField(Field<&DynamicResolutionTest::scaleHeightIncrement>("scaleHeightIncrement"));
    });
}
