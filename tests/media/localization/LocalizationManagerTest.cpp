/*
 * Drives the localization manager through loads, lookups, language changes and shutdown, with a
 * fake helper standing in for asset reads. The fake logs each read as "sync" or "async" plus the
 * full asset path, and holds async results in a pending list until a test calls Complete(), so the
 * test decides what happens between request and arrival. Language-change events are queued and
 * reach the fixture's counter on the next framework update. The checks therefore follow a fixed
 * order: request, complete, deliver events, then look at counters and texts.
 */
#include "media/localization/LocalizationManager.h"

#include "framework/base/Exceptions.h"
#include "framework/event/IEventManager.h"
#include "framework/module/FrameworkManager.h"
#include "media/MediaTypes.h"
#include "media/localization/LanguageChangeEventArgs.h"
#include "support/Throws.h"
#include "support/media/FakeLocalizationHelper.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Framework::Localization {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Testing::FakeLocalizationHelper;

// Counts its calls; its address makes each instance's callback distinct.
struct Waiter {
    int calls = 0;
    void Done() { ++calls; }
    // The callback is bound to this waiter's address, so the waiter has to outlive any load it is
    // given to. Calling it twice on one waiter gives equal callbacks, which is how
    // UnLoadConfigAsync finds the one to withdraw.
    ILocalizationManager::LoadCompleted Callback() { return ILocalizationManager::LoadCompleted::Bind<&Waiter::Done>(this); }
};

class LocalizationManagerTest : public ::testing::Test {
protected:
    // The helper is set before InitDone(), and the subscription is made before a test can change
    // the language, so no event is missed by the counter.
    void SetUp() override {
        RegisterMediaTypes();
        events = FrameworkManager::CreateManager<Event::IEventManager>();
        manager = FrameworkManager::CreateManager<ILocalizationManager>();
        helper = std::make_shared<FakeLocalizationHelper>();
        manager->SetLocalizationHelper(helper);
        FrameworkManager::InitDone();
        events->Subscribe(LanguageChangeEventArgs::EventId(), Event::EventHandler::Bind<&LocalizationManagerTest::OnChanged>(this));
        // Keys are package, slash, then the asset name with the language put before the extension:
        // "ui" and "Lang/Common.bytes" in German become "ui/Lang/Common_German.bytes". Each text
        // carries its language so that a lookup shows which file it came from.
        for (const char* language : {"English", "German", "French"}) {
            const std::string suffix = language;
            helper->assets["ui/Lang/Common_" + suffix + ".bytes"] = {{"hello", "Hello " + suffix}, {"greet", "Hi {0}"}};
            helper->assets["ui/Lang/Items_" + suffix + ".bytes"] = {{"sword", "Sword " + suffix}};
            helper->assets["ui/Lang/Quests_" + suffix + ".bytes"] = {{"q1", "Quest " + suffix}};
        }
    }
    // One test shuts the framework down itself, so this can be the second Shutdown() in a row and
    // relies on that being allowed.
    void TearDown() override { FrameworkManager::Shutdown(); }

    void OnChanged(Object*, Event::IEventArgs&) { ++changes; }
    // Queued events go out during the update; without this call a published change does not show
    // in the counter.
    void DeliverEvents() { FrameworkManager::Update(0.1f, 0.1f, ++frame); }

    Event::IEventManager* events = nullptr;
    ILocalizationManager* manager = nullptr;
    // The fixture keeps its own reference, so the fake can still be inspected after the manager
    // has dropped it.
    std::shared_ptr<FakeLocalizationHelper> helper;
    int changes = 0;
    int frame = 0;
};

// The language goes before the last dot of the whole path, even when that dot is in a directory
// name, and at the end when there is no dot. A value without an enum name is written as its
// number, so 77 gives "Texts_77".
TEST_F(LocalizationManagerTest, PerLanguageAssetNames) {
    const struct {
        const char* asset;
        Language language;
        const char* expected;
    } cases[] = {
        {"Lang/Common.bytes", Language::French, "Lang/Common_French.bytes"},
        {"Texts", Language::German, "Texts_German"},
        {"Lang.v2/Common", Language::English, "Lang_English.v2/Common"},
        {"a.b.c", Language::ChineseSimplified, "a.b_ChineseSimplified.c"},
        {"Texts", static_cast<Language>(77), "Texts_77"},
        {"Texts", Language::Unknown, "Texts_Unknown"},
    };
    for (const auto& c : cases) EXPECT_EQ(LocalizedAssetName(c.asset, c.language), c.expected) << c.asset;
    EXPECT_EQ(EnumName(Language::Hindi), "Hindi");
    EXPECT_EQ(EnumName(Language::SerboCroatian), "SerboCroatian");
    EXPECT_EQ(EnumName(static_cast<Language>(-1)), "");
}

// A new manager starts in English, whatever the device says. Unknown or a negative value hands the
// choice to the helper's device language, French in the fake.
TEST_F(LocalizationManagerTest, UnknownOrNegativeGivesTheDeviceLanguage) {
    EXPECT_EQ(manager->CurrentLanguage(), Language::English);
    manager->SetCurrentLanguage(Language::Unknown);
    EXPECT_EQ(manager->CurrentLanguage(), Language::French);
    manager->SetCurrentLanguage(static_cast<Language>(-3));
    // Changed after the language was set and still seen below, so the device language is asked for
    // at each query and not remembered. If the device does not know either, Unknown ends up in the
    // asset name.
    helper->system = Language::Unknown;
    EXPECT_EQ(manager->CurrentLanguage(), Language::Unknown);
    manager->LoadConfig("ui", "Lang/Common.bytes");
    EXPECT_THAT(helper->reads, ElementsAre("sync ui/Lang/Common_Unknown.bytes"));
}

// A concrete language is stored in the manager and can be read without a helper. Loads need the
// helper in both forms and raise the same message.
TEST_F(LocalizationManagerTest, WithoutAHelperLoadsAndTheDeviceLanguageRaise) {
    manager->SetLocalizationHelper(nullptr);
    const std::string message = "You must set localization manager helper first.";
    EXPECT_EQ(Testing::MessageOf([&] { manager->LoadConfig("ui", "Lang/Common.bytes"); }), message);
    EXPECT_EQ(Testing::MessageOf([&] { manager->LoadConfigAsync("ui", "Lang/Common.bytes", {}); }), message);
    EXPECT_EQ(manager->CurrentLanguage(), Language::English);
    // Setting Unknown with nothing loaded succeeds even now; the error comes when the language is
    // read, because that is when the helper is asked.
    manager->SetCurrentLanguage(Language::Unknown);
    EXPECT_EQ(Testing::MessageOf([&] { manager->CurrentLanguage(); }), message);
}

TEST_F(LocalizationManagerTest, SameLanguageDoesNothing) {
    manager->LoadBasicConfig("ui", "Lang/Common.bytes");
    manager->SetCurrentLanguage(Language::English);
    DeliverEvents();
    EXPECT_EQ(changes, 0);
    // The one read is the initial load: setting the language already in use neither drops nor
    // rereads the dictionary.
    EXPECT_EQ(helper->reads.size(), 1u);
    EXPECT_EQ(manager->GetString("hello"), "Hello English");
}

// With no dictionaries there is no read to wait for, so the event is queued at once, but it still
// goes out with the update and not inside the setter.
TEST_F(LocalizationManagerTest, ChangeWithNothingLoadedPublishesOnNextUpdate) {
    manager->SetCurrentLanguage(Language::German);
    EXPECT_EQ(changes, 0);  // queued
    DeliverEvents();
    EXPECT_EQ(changes, 1);
}

// The old texts are dropped as soon as the language changes, so until its new file arrives a
// lookup gives an empty string, not the English text. The event waits for the last of the three
// reads, so a listener that refreshes its texts finds all of them in German.
TEST_F(LocalizationManagerTest, ChangeReloadsEverythingAndPublishesOnceAfterTheLast) {
    manager->LoadBasicConfig("ui", "Lang/Common.bytes");
    manager->LoadConfig("ui", "Lang/Items.bytes");
    manager->LoadConfig("ui", "Lang/Quests.bytes");
    helper->reads.clear();

    manager->SetCurrentLanguage(Language::German);
    EXPECT_THAT(helper->reads, ElementsAre("async ui/Lang/Common_German.bytes", "async ui/Lang/Items_German.bytes",
                                           "async ui/Lang/Quests_German.bytes"));
    EXPECT_EQ(manager->GetString("hello"), "");
    EXPECT_EQ(manager->GetStringByConfig("ui", "Lang/Items.bytes", "sword"), "");

    // Taken out of the pending list so that Complete() delivers just the other two reads and the
    // change stays one short of finished.
    auto last = std::move(helper->pending.back());
    helper->pending.pop_back();
    helper->Complete();
    DeliverEvents();
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(manager->GetString("hello"), "Hello German");
    EXPECT_EQ(manager->GetStringByConfig("ui", "Lang/Items.bytes", "sword"), "Sword German");
    EXPECT_EQ(manager->GetStringByConfig("ui", "Lang/Quests.bytes", "q1"), "");

    // Runs the held read's completion by hand. That queues the event, the next update delivers it,
    // and a further update must not deliver it again.
    last.second(std::make_unique<Dictionary>(helper->assets["ui/Lang/Quests_German.bytes"]));
    EXPECT_EQ(changes, 0);
    DeliverEvents();
    EXPECT_EQ(changes, 1);
    DeliverEvents();
    EXPECT_EQ(changes, 1);
}

// German results that arrive when French is already current are thrown away and each file is
// requested again. Every change still gets its own event, so two are counted although no German
// text was ever stored.
TEST_F(LocalizationManagerTest, OverlappingChangesStoreOnlyTheCurrentLanguage) {
    manager->LoadBasicConfig("ui", "Lang/Common.bytes");
    manager->LoadConfig("ui", "Lang/Items.bytes");
    manager->SetCurrentLanguage(Language::German);
    manager->SetCurrentLanguage(Language::French);
    helper->reads.clear();
    helper->Complete();  // the German reads: issued again in French
    EXPECT_THAT(helper->reads, ElementsAre("async ui/Lang/Common_French.bytes", "async ui/Lang/Items_French.bytes"));
    EXPECT_EQ(manager->GetString("hello"), "");
    // The first Complete() handled just the reads that were pending when it was called, so the
    // French ones it set off need a second call.
    helper->Complete();
    DeliverEvents();
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(manager->GetString("hello"), "Hello French");
    EXPECT_EQ(manager->GetStringByConfig("ui", "Lang/Items.bytes", "sword"), "Sword French");
}

// An empty result means there is no such dictionary, while a missing or blank key comes back as
// the key itself. Callers can tell the two apart that way.
TEST_F(LocalizationManagerTest, Lookups) {
    helper->assets["ui/Lang/Common_English.bytes"] = {
        {"hello", "Hello"}, {"greet", "Hi {0}"}, {"six", "{0}{1}{2}{3}{4}{5}"}, {"bad", "{9}"}};
    manager->LoadBasicConfig("ui", "Lang/Common.bytes");
    manager->LoadConfig("ui", "Lang/Items.bytes");
    EXPECT_EQ(manager->GetStringByConfig("", "Lang/Items.bytes", "sword"), "");
    EXPECT_EQ(manager->GetStringByConfig("ui", "Lang/Items.bytes", "sword"), "Sword English");
    EXPECT_EQ(manager->GetStringByConfig("ui", "Lang/Items.bytes", "shield"), "shield");
    EXPECT_EQ(manager->GetStringByConfig("ui", "Lang/Items.bytes", "   "), "   ");
    EXPECT_EQ(manager->GetStringByConfig("ui", "Lang/Missing.bytes", "sword"), "");
    // A missing key is returned as it is, and the arguments are left unused.
    EXPECT_EQ(manager->GetStringByConfig("ui", "Lang/Items.bytes", "shield", "x"), "shield");
    EXPECT_EQ(manager->GetString("greet", "Ann"), "Hi Ann");
    EXPECT_EQ(manager->GetString("hello", "Ann"), "Hello");
    EXPECT_EQ(manager->GetString("bad", "Ann"), "{9}");  // reported, format back unchanged
    // "other" and "pkg" match nothing that was loaded, yet the text is found: these overloads also
    // read the basic dictionary. Index {5} needs a sixth argument, so five give the format back
    // unchanged.
    EXPECT_EQ(manager->GetString("other", "pkg", "six", "a", "b", "c", "d", "e"), "{0}{1}{2}{3}{4}{5}");  // one short
    EXPECT_EQ(manager->GetString("other", "pkg", "six", "a", "b", "c", "d", "e", "f"), "abcdef");
}

// The basic dictionary is the one GetString reads without a config name. While none is set it
// returns an empty string, even for a key that an ordinary dictionary holds.
TEST_F(LocalizationManagerTest, BasicDictionaryRules) {
    manager->LoadConfig("ui", "Lang/Items.bytes");
    manager->LoadBasicConfig("ui", "Lang/Items.bytes");  // already loaded: not made basic
    EXPECT_EQ(manager->GetString("sword"), "");
    Waiter waiter;
    manager->LoadBasicConfigAsync("ui", "Lang/Items.bytes", waiter.Callback());
    // No Complete() was needed: for a dictionary already loaded, the callback runs within the
    // call.
    EXPECT_EQ(waiter.calls, 1);
    EXPECT_EQ(manager->GetString("sword"), "");

    manager->LoadBasicConfig("ui", "Lang/Common.bytes");
    // The blocking load is skipped altogether here. Had it stored Quests as an ordinary
    // dictionary, the async load below would find it already loaded and not make it basic.
    manager->LoadBasicConfig("ui", "Lang/Quests.bytes");  // a basic one is set
    EXPECT_EQ(manager->GetString("hello"), "Hello English");
    EXPECT_EQ(manager->GetString("q1"), "q1");

    // Unlike the blocking form, the async load replaces the basic dictionary that is already set.
    manager->LoadBasicConfigAsync("ui", "Lang/Quests.bytes", {});
    helper->Complete();
    EXPECT_EQ(manager->GetString("q1"), "Quest English");
    manager->UnLoadConfig("ui", "Lang/Quests.bytes");
    // Empty and not "q1": unloading the basic dictionary leaves none, and the earlier Common one
    // does not take its place.
    EXPECT_EQ(manager->GetString("q1"), "");
}

// Callers asking for the same file join the read in progress. Withdrawing removes one callback and
// leaves the read running for the others; when no one is left, the result is discarded on arrival.
TEST_F(LocalizationManagerTest, AsyncCallersShareOneReadAndMayWithdraw) {
    Waiter first, second;
    manager->LoadConfigAsync("ui", "Lang/Items.bytes", first.Callback());
    manager->LoadConfigAsync("ui", "Lang/Items.bytes", second.Callback());
    EXPECT_EQ(helper->reads.size(), 1u);
    manager->UnLoadConfigAsync("ui", "Lang/Items.bytes", first.Callback());
    helper->Complete();
    EXPECT_EQ(first.calls, 0);
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(manager->GetStringByConfig("ui", "Lang/Items.bytes", "sword"), "Sword English");

    manager->LoadConfigAsync("ui", "Lang/Quests.bytes", first.Callback());
    manager->UnLoadConfigAsync("ui", "Lang/Quests.bytes", first.Callback());
    helper->Complete();
    EXPECT_EQ(first.calls, 0);
    EXPECT_EQ(manager->GetStringByConfig("ui", "Lang/Quests.bytes", "q1"), "");
    // Dropped loads are not recorded, so a change does not reload them.
    helper->reads.clear();
    manager->SetCurrentLanguage(Language::German);
    EXPECT_THAT(helper->reads, ElementsAre("async ui/Lang/Items_German.bytes"));
}

// An empty callback still counts as someone waiting, so the result is kept. It can be withdrawn
// like any other, and then the result is dropped.
TEST_F(LocalizationManagerTest, NullCompletionStillKeepsTheDictionary) {
    manager->LoadConfigAsync("ui", "Lang/Items.bytes", {});
    helper->Complete();
    EXPECT_EQ(manager->GetStringByConfig("ui", "Lang/Items.bytes", "sword"), "Sword English");
    manager->LoadConfigAsync("ui", "Lang/Quests.bytes", {});
    manager->UnLoadConfigAsync("ui", "Lang/Quests.bytes", {});
    helper->Complete();
    EXPECT_EQ(manager->GetStringByConfig("ui", "Lang/Quests.bytes", "q1"), "");
}

// Waiters are called after a failed read too, and the callback carries no result, so a caller has
// to look a text up to learn whether the load worked.
TEST_F(LocalizationManagerTest, FailedReadCallsWaitersAndStoresNothing) {
    Waiter waiter;
    manager->LoadConfigAsync("ui", "Lang/Missing.bytes", waiter.Callback());
    helper->Complete();
    EXPECT_EQ(waiter.calls, 1);
    manager->LoadConfig("ui", "Lang/Missing.bytes");  // recorded, nothing stored: read again
    EXPECT_EQ(helper->reads.size(), 2u);
}

TEST_F(LocalizationManagerTest, ReadThatCannotStartLeavesNothingWaiting) {
    Waiter waiter;
    helper->failAsync = true;
    EXPECT_EQ(Testing::MessageOf([&] { manager->LoadConfigAsync("ui", "Lang/Items.bytes", waiter.Callback()); }),
              "AssetHelper is invalid.");
    helper->failAsync = false;
    manager->LoadConfigAsync("ui", "Lang/Items.bytes", waiter.Callback());
    // The refused attempt is logged as well, so two entries mean the second call began a read of
    // its own and did not join a leftover one. A waiter kept from the first attempt would make the
    // count below 2.
    EXPECT_EQ(helper->reads.size(), 2u);
    helper->Complete();
    EXPECT_EQ(waiter.calls, 1);
}

// A blocking load may finish while an async read of the same file is pending. The later result
// does not replace the stored one, but its waiter is still called.
TEST_F(LocalizationManagerTest, FirstStoredResultStays) {
    Waiter waiter;
    manager->LoadConfigAsync("ui", "Lang/Items.bytes", waiter.Callback());
    manager->LoadConfig("ui", "Lang/Items.bytes");
    // Gives the late result a different text, so an overwrite would show in the last check.
    helper->assets["ui/Lang/Items_English.bytes"] = {{"sword", "late"}};
    helper->Complete();
    EXPECT_EQ(waiter.calls, 1);
    EXPECT_EQ(manager->GetStringByConfig("ui", "Lang/Items.bytes", "sword"), "Sword English");
}

TEST_F(LocalizationManagerTest, ShutdownDestroysTheHelperAndIgnoresLateReads) {
    Waiter waiter;
    manager->LoadConfigAsync("ui", "Lang/Items.bytes", waiter.Callback());
    FrameworkManager::Shutdown();
    EXPECT_EQ(helper->destroyed, 1);
    // The read completes after the manager is gone. Its completion must do nothing, and the empty
    // pending list below shows that it did run.
    helper->Complete();
    EXPECT_EQ(waiter.calls, 0);
    EXPECT_THAT(helper->pending, IsEmpty());
}

}  // namespace
}  // namespace Framework::Localization
