#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>

namespace gm {

// One generator for the whole game: each call draws from it in call order,
// so a fixed seed repeats a run. The seed is 0 until set.

// A real in [0, n): a 32-bit draw over 2^32, times n (so never n itself).
double random(double n);
// A real from the smaller bound up to, not including, the larger; equal
// bounds give that value.
double random_range(double a, double b);
// A whole number in [0, n] (n truncated toward zero; a negative n gives
// one in [n, 0]).
double irandom(double n);
// Both bounds truncated toward zero; a whole number between them, both
// included, in either order.
double irandom_range(double a, double b);
void random_set_seed(std::uint32_t seed);
std::uint32_t random_get_seed();
// Seeds the generator from the clock and a device source; returns the seed.
// While seeds are fixed (the deterministic mode) the new seed is a draw of
// the generator itself, so a run that reseeds still repeats.
std::uint32_t randomize();

namespace detail {
// Fixes or frees randomize's seeds; free when the engine starts.
void random_fix_seeds(bool fixed);
// A draw in [0, count), count > 0.
std::size_t random_index(std::size_t count);
} // namespace detail

// One of the arguments with equal chance (they share one type).
template <class T, class... Rest>
T choose(T first, Rest... rest) {
    T options[] = {first, static_cast<T>(rest)...};
    return options[detail::random_index(1 + sizeof...(Rest))];
}

} // namespace gm
