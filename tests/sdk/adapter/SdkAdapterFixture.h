/*
 * Lets a test drive SDKAdapter against a fake Java bridge and act as the SDK behind it. Calls the
 * adapter sends out are recorded by the bridge and read back through Take or its shorter forms;
 * replies go in through SendMessage and arrive when a frame runs. The adapter, the current bridge
 * and the system info provider are global state, so SetUp installs them and TearDown clears them
 * around each test.
 */
#pragma once

#include "sdk/adapter/SDKAdapter.h"

#include "platform/device/FakeSystemInfoProvider.h"
#include "platform/engine/EngineFixture.h"
#include "platform/java/FakeJavaBridge.h"
#include "platform/java/JavaBridge.h"
#include "sdk/JavaBridgeUtils.h"
#include "sdk/JavaMessageRoute.h"
#include "sdk/SdkTypes.h"
#include "sdk/operations/NativeInterface.h"
#include "sdk/operations/SlotRunner.h"
#include "support/RecordingLogHelper.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace SdkAdapterTesting {

using Framework::Extensions::SDKAdapter;

namespace Sdk = EngineSdkConverter::SDK;

// An argument that carries no text, such as null or a Java object, is held as nullopt, which keeps
// it apart from an empty string.
struct Seen {
    std::string method;
    std::vector<std::optional<std::string>> args;
};

// The adapter over the fake bridge; the test plays the SDK's part.
class SDKAdapterTest : public EngineTest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Sdk::RegisterSdkTypes();
        Java::JavaBridge::SetCurrent(&java);
        Sdk::JavaMessageRoute::Connect(java);
        Sdk::NativeInterface::Reset();
        SDKAdapter::ResetForTesting();
        Engine::Device::SystemInfo::SetProvider(std::make_shared<Engine::Device::FakeSystemInfoProvider>());
    }
    void TearDown() override {
        SDKAdapter::ResetForTesting();
        Sdk::Testing::ClearReceiver();
        Sdk::NativeInterface::Reset();
        // The bridge is a member of this fixture and dies with it, so the global pointer has to be
        // cleared first.
        Java::JavaBridge::SetCurrent(nullptr);
        Engine::Device::SystemInfo::SetProvider(nullptr);
        EngineFixture::TearDown();
    }

    // The SDK as started by a blank init reply; the calls so far are taken.
    void StartSdk() {
        // The reply is queued by SendMessage and handled in Frames. Take then discards the calls
        // of the start, so a test's next Take holds its own calls alone.
        SDKAdapter::InitSdk(1, "http://127.0.0.1:9/sdk", nullptr);
        java.SendMessage("NativeCallBack", "InitResult", "");
        Frames();
        Take();
    }

    // Calls of the SDK class, or of `className`.
    std::vector<Seen> Take(std::string_view className = Sdk::JavaBridgeUtils::sdkMidLayerPath) {
        std::vector<Seen> seen;
        for (const auto& call : java.TakeCalls()) {
            // Calls of other classes are lost here, not kept for a later Take, because TakeCalls
            // has already emptied the record.
            if (call.className != className) continue;
            Seen one{call.method, {}};
            for (const Java::JavaValue& arg : call.args) {
                one.args.push_back(arg.Text() ? std::optional<std::string>(*arg.Text()) : std::nullopt);
            }
            seen.push_back(std::move(one));
        }
        return seen;
    }
    std::vector<std::string> Methods() {
        std::vector<std::string> methods;
        for (const Seen& call : Take()) methods.push_back(call.method);
        return methods;
    }
    // The first argument of the only call, as JSON.
    nlohmann::ordered_json OnlyRecord(const std::string& method) {
        const auto calls = Take();
        EXPECT_EQ(calls.size(), 1u);
        // A wrong method name or a call without arguments gives JSON null; a null first argument
        // is parsed from the text "null" and gives the same.
        if (calls.size() != 1 || calls[0].method != method || calls[0].args.empty()) return {};
        return nlohmann::ordered_json::parse(calls[0].args[0].value_or("null"));
    }

    Java::FakeJavaBridge java;
    Framework::Testing::ScopedRecordingLog recording;
};

}  // namespace SdkAdapterTesting
