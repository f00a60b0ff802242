/*
 * Registers the HTTP and network types under fixed string names, once however many callers ask.
 * The engine framework types go first, then the managers, handles and parameters, then the
 * engine-side components and helpers. Interfaces declared here are registered ahead of the classes
 * that list them as bases.
 */
#include "net/NetTypes.h"

#include "engine/EngineFrameworkTypes.h"
#include "engine/components/EngineFrameworkComponent.h"
#include "framework/base/Reference.h"
#include "framework/base/Type.h"
#include "framework/http/HttpRequestParam.h"
#include "framework/http/IHttpHelper.h"
#include "framework/http/IHttpManager.h"
#include "framework/module/FrameworkModule.h"
#include "net/engine/EngineWebRequestHelper.h"
#include "net/engine/HttpClientHelper.h"
#include "net/engine/HttpComponent.h"
#include "net/engine/HttpHelperBase.h"
#include "net/engine/NetComponent.h"
#include "net/http/HttpHandle.h"
#include "net/http/HttpManager.h"
#include "net/manager/INetManager.h"
#include "net/manager/NetManager.h"
#include "platform/engine/object/Behaviour.h"

#include <mutex>

namespace Framework::Net {

void RegisterNetTypes() {
    static std::once_flag once;
    // Threads arriving during the first run wait until it ends, so each caller returns with the
    // types registered. If the lambda throws, the flag stays unset and the next call starts over.
    // Nothing inside may call RegisterNetTypes again, as waiting on its own flag can deadlock.
    std::call_once(once, [] {
        EngineFramework::RegisterEngineFrameworkTypes();
        RegisterType<Http::IHttpManager>("Framework.Http.IHttpManager");
        RegisterType<Http::HttpManager, FrameworkModule, Http::IHttpManager>("Framework.Http.HttpManager");
        RegisterType<Http::IHttpHandle>("Framework.Http.IHttpHandle");
        RegisterType<Http::HttpHandle, IReference, Http::IHttpHandle>("Framework.Http.HttpHandle");
        RegisterType<Http::HttpRequestParam, IReference>("Framework.Http.HttpRequestParam");
        RegisterType<Http::IHttpHelper>("Framework.Http.IHttpHelper");
        RegisterType<INetManager>("Framework.Net.INetManager");
        RegisterType<NetManager, FrameworkModule, INetManager>("Framework.Net.NetManager");

        using namespace EngineFramework;
        HttpComponent::Register();
        NetComponent::Register();
        RegisterType<HttpHelperBase, Engine::Behaviour, Http::IHttpHelper>("EngineFramework.HttpHelperBase");
        RegisterType<HttpClientHelper, Http::IHttpHelper>("EngineFramework.HttpClientHelper");
        // Gets IHttpHelper through HttpHelperBase, so it follows that registration.
        RegisterType<EngineWebRequestHelper, HttpHelperBase>("EngineFramework.EngineWebRequestHelper");
    });
}

}  // namespace Framework::Net
