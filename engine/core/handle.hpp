#pragma once

#include <cstdint>
#include <functional>

namespace gm {

// A typed engine resource id. Ids are never reused within a run, so a handle
// to a freed resource stays detectably stale instead of naming a newer one.
// The value -1 means "none", as the engine's numeric ids do.
template <class Tag>
struct Handle {
    std::int64_t id = -1;

    constexpr Handle() = default;
    constexpr explicit Handle(std::int64_t value) : id(value) {}

    constexpr bool is_none() const { return id < 0; }
    friend constexpr bool operator==(Handle, Handle) = default;
    friend constexpr auto operator<=>(Handle, Handle) = default;
};

} // namespace gm

template <class Tag>
struct std::hash<gm::Handle<Tag>> {
    std::size_t operator()(gm::Handle<Tag> h) const noexcept { return std::hash<std::int64_t>{}(h.id); }
};
