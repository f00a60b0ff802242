/*
 * Stores component values by entity as a sparse set, with one pool for a component type. Values
 * and their entities sit in two parallel arrays, and for a slot s in use
 * mSparse[mEntities[s].Index] equals s, which Set and Remove both maintain. Set may reallocate the
 * arrays and Remove may move a value, so pointers, references and slots hold only until the next
 * such call.
 */
#pragma once

#include "platform/entities/Entity.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace Engine::Entities {

// The run-time id of a component type, dense from 0, fixed for the process.
class ComponentTypes {
public:
    template <typename T>
    static std::size_t Id() {
        // A template has a separate static for each T, so Next runs once per type, at its first
        // use. The ids depend on that order and should not be saved.
        static const std::size_t id = Next();
        return id;
    }

private:
    static std::size_t Next();
};

// The part of a pool that does not depend on T, for code that handles pools of unknown component
// types.
class IComponentPool {
public:
    virtual ~IComponentPool() = default;
    virtual bool Has(std::uint32_t index) const = 0;
    virtual void Remove(std::uint32_t index) = 0;
    virtual std::size_t Count() const = 0;
    virtual Entity EntityAtSlot(std::uint32_t slot) const = 0;
};

// One component type's values in one dense array; a sparse table maps an
// entity's slot index to its value. Removal moves the last value into the
// hole, so the array never has gaps.
template <typename T>
class ComponentPool final : public IComponentPool {
public:
    static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

    bool Has(std::uint32_t index) const override { return index < mSparse.size() && mSparse[index] != kNone; }
    std::size_t Count() const override { return mDense.size(); }

    T* TryGet(std::uint32_t index) {
        return Has(index) ? &mDense[mSparse[index]] : nullptr;
    }
    const T* TryGet(std::uint32_t index) const {
        return Has(index) ? &mDense[mSparse[index]] : nullptr;
    }
    std::uint32_t SlotOf(std::uint32_t index) const { return index < mSparse.size() ? mSparse[index] : kNone; }
    // The slot must be below Count(); it is not checked.
    T& AtSlot(std::uint32_t slot) { return mDense[slot]; }
    const T& AtSlot(std::uint32_t slot) const { return mDense[slot]; }
    Entity EntityAtSlot(std::uint32_t slot) const override { return mEntities[slot]; }

    T& Set(Entity entity, T value) {
        // New places start as kNone: setting index 5 in an empty pool makes six places, and 0 to 4
        // still read as having no value.
        if (entity.Index >= mSparse.size()) mSparse.resize(entity.Index + 1, kNone);
        std::uint32_t& slot = mSparse[entity.Index];
        if (slot != kNone) {
            mDense[slot] = std::move(value);
            return mDense[slot];
        }
        slot = static_cast<std::uint32_t>(mDense.size());
        mDense.push_back(std::move(value));
        mEntities.push_back(entity);
        return mDense.back();
    }

    void Remove(std::uint32_t index) override {
        if (!Has(index)) return;
        const std::uint32_t slot = mSparse[index];
        const std::uint32_t last = static_cast<std::uint32_t>(mDense.size() - 1);
        // With A, B, C in slots 0 to 2, removing A moves C to slot 0 and points C's sparse entry
        // there. The last slot needs no move, and skipping it avoids moving a value onto itself. A
        // loop that removes while walking slots upwards would miss C.
        if (slot != last) {
            mDense[slot] = std::move(mDense[last]);
            mEntities[slot] = mEntities[last];
            mSparse[mEntities[slot].Index] = slot;
        }
        mDense.pop_back();
        mEntities.pop_back();
        mSparse[index] = kNone;
    }

private:
    std::vector<T> mDense;
    std::vector<Entity> mEntities;
    std::vector<std::uint32_t> mSparse;
};

}  // namespace Engine::Entities
