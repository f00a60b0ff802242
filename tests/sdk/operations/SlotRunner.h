#pragma once

#include "framework/base/Exceptions.h"
#include "platform/engine/Engine.h"
#include "sdk/operations/SlotTable.h"
#include "sdk/reply/ReceiverTesting.h"
#include "support/java/JvmEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace EngineSdkConverter::SDK::Testing {

// The Java side of the slot table: the JVM with the SDK double, or the fake
// bridge with the test playing the double.
class SlotBackend {
public:
    virtual ~SlotBackend() = default;

    // Before the call: what the Java method returns, or tells its listener.
    virtual void ScriptReturn(const std::string& method, const std::optional<std::string>& text) = 0;
    virtual void ScriptListenerAnswer(const std::string& method, const std::string& text) = 0;
    // What the SDK's bridge class received since the last take, without
    // the double's own notes ("x.returned").
    virtual std::vector<TestSupport::SdkCall> TakeSdkCalls() = 0;
    // After the call: Java answers each of the row's replies; the texts sent.
    virtual std::vector<std::string> Answer(const SlotCase& row) = 0;
    // Lets the Java side finish what it was handed, then runs one frame.
    virtual void Frame() = 0;
    // Whether Java's answer object of the delivery `param` has been
    // confirmed from the main thread.
    virtual bool ConfirmedFromMain(const std::string& param) = 0;
};

// Empties the receiver's process-wide data; its queue only when it exists.
inline void ClearReceiver() {
    if (NativeCallBack* receiver = Engine::FindComponent<NativeCallBack>()) {
        ClearReceiverStatics(*receiver);
        return;
    }
    for (const NamedReplyCase& reply : kNamedReplies) *reply.slot = nullptr;
    NativeCallBack::setDeliverResultCallback = nullptr;
    NativeCallBack::callbacks.Clear();
}

inline std::string ListenerAnswer(const SlotCase& row) { return "answer of " + row.javaMethod.value_or(""); }

inline bool Bounded(SlotBackend& backend, const std::function<bool()>& done) {
    constexpr int kMaxFrames = 10;
    for (int frame = 0; frame < kMaxFrames && !done(); ++frame) backend.Frame();
    return done();
}

inline void ExpectKept(const Kept& kept) {
    std::set<const TextCallback*> seen;
    for (const NamedReplyCase& reply : kNamedReplies) {
        if (!seen.insert(reply.slot).second) continue;
        const bool expected = std::find(kept.slots.begin(), kept.slots.end(), reply.slot) != kept.slots.end();
        EXPECT_EQ(static_cast<bool>(*reply.slot), expected) << "the slot of " << reply.method;
    }
    EXPECT_EQ(static_cast<bool>(NativeCallBack::setDeliverResultCallback.Get()), kept.deliverHandler);
    EXPECT_EQ(NativeCallBack::callbacks.Count(), kept.proxy.empty() ? 0 : 1);
    if (kept.proxy.empty()) return;
    std::shared_ptr<Java::JavaProxy> proxy;
    ASSERT_TRUE(NativeCallBack::callbacks.TryGetValue(kept.proxy, proxy)) << kept.proxy;
    EXPECT_EQ(proxy->InterfaceName(), kept.proxyInterface);
}

// One row: what crosses, what the log says, where the callbacks are kept,
// and the Java side's answers reaching them on the main thread.
inline void RunSlot(const SlotCase& row, SlotBackend& backend, LogReader& log) {
    SCOPED_TRACE(std::to_string(row.slot) + " " + row.operation);
    ClearReceiver();
    backend.TakeSdkCalls();
    log.Take();
    const Recorder recorder;
    if (row.returns) backend.ScriptReturn(*row.javaMethod, row.returns->javaReturns);
    for (const Reply& reply : row.replies) {
        if (reply.road == Reply::Road::Listener) backend.ScriptListenerAnswer(*row.javaMethod, ListenerAnswer(row));
    }

    if (row.unsupported) {
        EXPECT_THROW(row.call(recorder), Framework::NotImplementedException);
    } else {
        const std::optional<std::string> result = row.call(recorder);
        EXPECT_EQ(result, row.returns ? std::optional(row.returns->operationReturns) : std::nullopt);
    }

    std::vector<TestSupport::SdkCall> expectedCalls;
    if (row.javaMethod) {
        TestSupport::SdkCall& call = expectedCalls.emplace_back(TestSupport::SdkCall{*row.javaMethod});
        call.insert(call.end(), row.texts.begin(), row.texts.end());
    }
    EXPECT_EQ(backend.TakeSdkCalls(), expectedCalls);
    std::vector<std::string> callLines;
    for (const std::string& line : log.Take()) {
        if (line.starts_with("invoke")) callLines.push_back(line);
    }
    EXPECT_EQ(callLines, row.javaMethod ? std::vector<std::string>{CallLine(row)} : std::vector<std::string>{});
    ExpectKept(row.kept);

    const std::vector<std::string> texts = backend.Answer(row);
    ASSERT_EQ(texts.size(), row.replies.size());
    EXPECT_TRUE(Bounded(backend, [&] { return recorder.Count() >= row.replies.size(); }));
    if (row.replies.empty()) backend.Frame();
    const std::vector<Recorder::Heard> heard = recorder.Take();
    ASSERT_EQ(heard.size(), row.replies.size());
    for (std::size_t i = 0; i < heard.size(); ++i) {
        const Reply& reply = row.replies[i];
        SCOPED_TRACE(reply.name);
        EXPECT_EQ(heard[i].by, reply.by);
        EXPECT_EQ(heard[i].text, texts[i]);
        if (reply.onMainThread) {
            EXPECT_EQ(heard[i].thread, Engine::MainThreadId());
        }
        if (reply.name == "notifyDeliver") {
            EXPECT_TRUE(Bounded(backend, [&] { return backend.ConfirmedFromMain(texts[i]); }));
        }
    }
}

}  // namespace EngineSdkConverter::SDK::Testing
