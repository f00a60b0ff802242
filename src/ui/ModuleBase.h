#pragma once

#include "framework/base/Object.h"
#include "framework/event/IEventManager.h"

namespace Framework::UI {

class UIManager;

// A per-type helper object of the script modules: one per manager, made by
// the first IUIManager::GetModule and kept until the manager shuts down.
class ModuleBase : public Object {
public:
    void Subscribe(int id, Event::EventHandler handler);
    void Unsubscribe(int id, Event::EventHandler handler);
    void Publish(Object* sender, Event::IEventArgs* e);
    void PublishNow(Object* sender, Event::IEventArgs* e);

protected:
    virtual void OnInit() {}
    virtual void OnDestroy() {}

    Event::IEventManager* mEventManager = nullptr;

private:
    friend class UIManager;

    void Init();
    void Destroy();
};

}  // namespace Framework::UI
