#pragma once

#include "framework/event/IEventArgs.h"
#include "framework/reference/ReferencePool.h"

namespace Framework::Localization {

// Every loaded dictionary has been reloaded for the new language; receivers
// read CurrentLanguage.
class LanguageChangeEventArgs final : public Event::IEventArgs {
public:
    static int EventId() { return Event::EventIdOf<LanguageChangeEventArgs>(); }
    static LanguageChangeEventArgs* Create() { return ReferencePool::Acquire<LanguageChangeEventArgs>(); }

    int Id() const override { return EventId(); }
    void Clear() override {}
};

}  // namespace Framework::Localization
