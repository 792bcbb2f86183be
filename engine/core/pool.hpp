#pragma once

// The store behind each kind of engine handle. Items live in dense slots;
// each slot has a generation that is bumped when its item is erased, and a
// handle id packs the slot with the generation it was made in, so a stale
// handle finds nothing instead of the slot's newer item. Lookup is O(1).
//
// Ids: first_id + slot for a slot's first item, so a run that frees nothing
// numbers its items first_id, first_id + 1, ... in creation order; a reused
// slot gives a new, larger id (generation << 32 | slot). Ids are never
// negative, so -1 keeps meaning "none", and stay below 2^53 (for a small
// first_id), so an id kept in a real, as the engine's numeric ids are, reads
// back exactly.
//
// References returned by find and get stay valid until that item is erased
// (slots are never moved). Main thread only.

#include "engine/core/error.hpp"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace gm::detail {

template <class T>
class Pool {
public:
    // kind names the resource in error messages ("buffer", "ds_map", ...).
    explicit Pool(const char* kind, std::int64_t first_id = 0) : kind_(kind), first_id_(first_id) {}

    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    std::int64_t add(T item) {
        std::uint32_t slot;
        if (!free_.empty()) {
            slot = free_.back();
            free_.pop_back();
        } else {
            if (slots_.size() >= slots_max)
                throw Error(std::string("too many ") + kind_ + "s (" + std::to_string(slots_max) + ")");
            slot = static_cast<std::uint32_t>(slots_.size());
            slots_.emplace_back();
        }
        Slot& s = slots_[slot];
        s.item.emplace(std::move(item));
        ++live_;
        return make_id(slot, s.generation);
    }

    // The item, or null for none, a stale id or one never made.
    T* find(std::int64_t id) {
        Slot* s = slot_of(id);
        return s ? &*s->item : nullptr;
    }
    const T* find(std::int64_t id) const { return const_cast<Pool*>(this)->find(id); }

    // The item, or a gm::Error naming the function and the id.
    T& get(std::int64_t id, const char* function) {
        T* item = find(id);
        if (item == nullptr)
            throw Error(std::string(function) + ": " + kind_ + " " + std::to_string(id) + " does not exist");
        return *item;
    }

    bool contains(std::int64_t id) const { return find(id) != nullptr; }

    // Destroys the item; false when the id names nothing.
    bool erase(std::int64_t id) {
        Slot* s = slot_of(id);
        if (s == nullptr)
            return false;
        s->item.reset();
        // a slot whose generation would run out is retired, never reused
        if (++s->generation <= generation_max)
            free_.push_back(slot_index(id));
        --live_;
        return true;
    }

    std::size_t size() const { return live_; }

    // Calls f(id, item) for every live item in slot order. f must not add
    // or erase items.
    template <class F>
    void for_each(F&& f) {
        for (std::size_t i = 0; i < slots_.size(); ++i)
            if (slots_[i].item)
                f(make_id(static_cast<std::uint32_t>(i), slots_[i].generation), *slots_[i].item);
    }

    // The ids of every live item, in slot order: for loops that erase.
    std::vector<std::int64_t> ids() const {
        std::vector<std::int64_t> out;
        out.reserve(live_);
        for (std::size_t i = 0; i < slots_.size(); ++i)
            if (slots_[i].item)
                out.push_back(make_id(static_cast<std::uint32_t>(i), slots_[i].generation));
        return out;
    }

private:
    // 21 generation bits above 32 slot bits: 53 bits, a double's mantissa
    static constexpr std::uint32_t generation_max = (1u << 21) - 1;
    static constexpr std::size_t slots_max = 0xffffffffu;

    struct Slot {
        std::optional<T> item;
        std::uint32_t generation = 0;
    };

    std::int64_t make_id(std::uint32_t slot, std::uint32_t generation) const {
        return (static_cast<std::int64_t>(generation) << 32 | slot) + first_id_;
    }

    std::uint32_t slot_index(std::int64_t id) const {
        return static_cast<std::uint32_t>(static_cast<std::uint64_t>(id - first_id_) & 0xffffffffu);
    }

    Slot* slot_of(std::int64_t id) {
        if (id < first_id_)
            return nullptr;
        const std::uint32_t slot = slot_index(id);
        const std::uint64_t generation = static_cast<std::uint64_t>(id - first_id_) >> 32;
        if (slot >= slots_.size())
            return nullptr;
        Slot& s = slots_[slot];
        if (!s.item || s.generation != generation)
            return nullptr;
        return &s;
    }

    const char* kind_;
    std::int64_t first_id_;
    std::deque<Slot> slots_; // a deque, so items never move when slots are added
    std::vector<std::uint32_t> free_;
    std::size_t live_ = 0;
};

} // namespace gm::detail
