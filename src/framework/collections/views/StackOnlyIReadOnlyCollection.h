#pragma once

#include "framework/base/Exceptions.h"

#include <cstddef>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <utility>

namespace Framework::Extensions::Collections {

template <class TValue>
class StackOnlyIReadOnlyCollection;

// The one way to make a collection view: a collection that offers one
// declares a conversion operator that calls Make. Any collection with Count()
// and a walk of TValue serves.
struct ReadOnlyCollectionAccess {
    template <class TValue, class Collection>
    static StackOnlyIReadOnlyCollection<TValue> Make(const Collection& collection) noexcept {
        return StackOnlyIReadOnlyCollection<TValue>(collection);
    }
};

// A read-only window on a collection its owner keeps, offering only the
// count and a walk. Unlike the other views its enumerator is an object of
// its own. It cannot be allocated with new.
template <class TValue>
class StackOnlyIReadOnlyCollection {
public:
    // The walk of the collection: MoveNext, then Current while MoveNext
    // answered true. Fails as the collection's own walk fails; Current off an
    // element raises InvalidOperationException.
    class Enumerator {
    public:
        bool MoveNext() { return mState->MoveNext(); }
        const TValue& Current() const { return mState->Current(); }

    private:
        friend class StackOnlyIReadOnlyCollection;
        struct State {
            virtual ~State() = default;
            virtual bool MoveNext() = 0;
            virtual const TValue& Current() const = 0;
        };
        explicit Enumerator(std::unique_ptr<State> state) : mState(std::move(state)) {}
        std::unique_ptr<State> mState;
    };

    static void* operator new(std::size_t) = delete;
    static void* operator new[](std::size_t) = delete;

    Enumerator GetEnumerator() const { return mOps->enumerate(_originalList); }
    int Count() const { return mOps->count(_originalList); }
    int Length() const { return Count(); }

private:
    friend struct ReadOnlyCollectionAccess;

    struct Ops {
        int (*count)(const void*);
        Enumerator (*enumerate)(const void*);
    };

    template <class Collection>
    struct Walk final : Enumerator::State {
        using It = decltype(std::begin(std::declval<const Collection&>()));
        explicit Walk(const Collection& c) : collection(&c) {}
        // Past the end it stays there: stepping the collection's own end
        // iterator is not defined.
        bool MoveNext() override {
            if (!it) it = std::begin(*collection);
            else if (*it != std::end(*collection)) ++*it;
            return *it != std::end(*collection);
        }
        const TValue& Current() const override {
            if (!it || *it == std::end(*collection)) throw InvalidOperationException(kEnumerationNotOnElementMessage);
            return **it;
        }
        const Collection* collection;
        std::optional<It> it;
    };

    template <class Collection>
    static constexpr Ops kOps{
        [](const void* c) { return static_cast<int>(static_cast<const Collection*>(c)->Count()); },
        [](const void* c) {
            return Enumerator(std::make_unique<Walk<Collection>>(*static_cast<const Collection*>(c)));
        },
    };

    template <class Collection>
    explicit StackOnlyIReadOnlyCollection(const Collection& collection) noexcept
        : _originalList(&collection), mOps(&kOps<Collection>) {}

    const void* _originalList;
    const Ops* mOps;
};

}  // namespace Framework::Extensions::Collections
