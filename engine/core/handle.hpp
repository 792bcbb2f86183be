#pragma once

#include <cstddef>
#include <cstdint>
// declares std::hash's primary template at a fraction of the cost of <functional>
#include <typeindex>
#include <utility>

namespace gm {

// A typed engine resource id. Ids are never reused until engine_shutdown()
// (a freed slot comes back under a new generation), so a handle to a freed
// resource stays detectably stale instead of naming a newer one.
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

// Owns one engine resource and frees it with Free when it goes out of scope,
// so a function that makes a temporary buffer needs no try/catch to avoid
// leaking it. Move-only; release() hands the resource back to the caller.
template <class H, void (*Free)(H)>
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(H handle) : handle_(handle) {}
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() { reset(); }

    H get() const { return handle_; }
    bool is_none() const { return handle_.is_none(); }
    H release() { return std::exchange(handle_, H()); }
    void reset(H handle = H()) {
        const H old = std::exchange(handle_, handle);
        if (!old.is_none())
            Free(old);
    }

private:
    H handle_;
};

} // namespace gm

// Distinct ids are their own hash, as the standard library's integer hashes
// are, without needing all of <functional> for them.
template <class Tag>
struct std::hash<gm::Handle<Tag>> {
    std::size_t operator()(gm::Handle<Tag> h) const noexcept { return static_cast<std::size_t>(h.id); }
};
