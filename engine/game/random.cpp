/*
 * Scales one 32-bit draw from the generator in the game state to the kind of number asked for, so
 * results depend only on the seed and the order of calls. irandom goes through irandom_range, and
 * randomize reseeds through random_set_seed, which keeps the stored seed in step with the
 * generator.
 */
#include "engine/game/random.hpp"

#include <chrono>
#include <cmath>
#include <random>
#include <utility>

#include "engine/game/game_state.hpp"

namespace gm {
namespace {

// [0, 1) from one 32-bit draw.
double unit() { return static_cast<double>(detail::game_state().random()) / 4294967296.0; }

} // namespace

namespace detail {
std::size_t random_index(std::size_t count) { return static_cast<std::size_t>(unit() * static_cast<double>(count)); }
} // namespace detail

double random(double n) { return unit() * n; }

double random_range(double a, double b) {
    if (a > b)
        std::swap(a, b);
    return a + unit() * (b - a);
}

double irandom(double n) { return irandom_range(0.0, n); }

double irandom_range(double a, double b) {
    double lo = std::trunc(a);
    double hi = std::trunc(b);
    if (lo > hi)
        std::swap(lo, hi);
    // The + 1.0 makes hi reachable: for bounds 2 and 5, a unit of 0.99 gives 2 + floor(3.96) = 5.
    return lo + std::floor(unit() * (hi - lo + 1.0));
}

void random_set_seed(std::uint32_t seed) {
    auto& state = detail::game_state();
    state.random_seed = seed;
    state.random.seed(seed);
}

std::uint32_t random_get_seed() { return detail::game_state().random_seed; }

namespace detail {
void random_fix_seeds(bool fixed) { game_state().random_seeds_fixed = fixed; }
} // namespace detail

std::uint32_t randomize() {
    if (detail::game_state().random_seeds_fixed) {
        // Drawn before reseeding, so it comes from the old sequence.
        const std::uint32_t seed = static_cast<std::uint32_t>(detail::game_state().random());
        random_set_seed(seed);
        return seed;
    }
    std::random_device device;
    const auto ticks = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    // The cast keeps 32 bits, so the upper half of ticks is folded in first.
    const auto seed = static_cast<std::uint32_t>(device() ^ ticks ^ (ticks >> 32));
    random_set_seed(seed);
    return seed;
}

} // namespace gm
