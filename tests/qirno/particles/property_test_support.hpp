#pragma once

// Fixtures of the property module tests: an emitter over a system of chosen
// modules, and the engine's generator made to give chosen draws.

#include "engine/game/game_state.hpp"
#include "engine/game/random.hpp"
#include "qirno.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <vector>

namespace qirno_test {

// Makes the engine's one generator give `draws` to its next random(1)
// calls, in order; each must be a whole number over 2^32 (0.25, 0.5, ...).
// After them come markers, so draws_taken() can tell how many the code under
// test made. This sets the generator's state words directly and relies on
// the standard library writing a Mersenne twister as its 624 words and its
// position, as libstdc++ does.
class ScriptedRandom {
public:
    explicit ScriptedRandom(const std::vector<double>& draws) {
        for (double d : draws) words_.push_back(static_cast<std::uint32_t>(d * 4294967296.0));
        // the markers: tiny values the script never holds
        for (std::uint32_t i = 0; words_.size() < 624; ++i) words_.push_back(1000u + i);
        std::stringstream state;
        for (std::uint32_t w : words_) state << untemper(w) << ' ';
        state << 0;
        state >> gm::detail::game_state().random;
        EXPECT_FALSE(state.fail());
    }

    // How many draws were made since the script was set; takes one draw.
    int draws_taken() const {
        const auto next = static_cast<std::uint32_t>(gm::random(1) * 4294967296.0);
        for (std::size_t i = 0; i < words_.size(); ++i)
            if (words_[i] == next)
                return static_cast<int>(i);
        return -1;
    }

private:
    static std::uint32_t untemper(std::uint32_t y) {
        y ^= y >> 18;
        y ^= (y << 15) & 0xefc60000u;
        std::uint32_t r = y;
        for (int i = 0; i < 5; ++i) r = y ^ ((r << 7) & 0x9d2c5680u);
        y = r;
        for (int i = 0; i < 3; ++i) r = y ^ (r >> 11);
        return r;
    }

    std::vector<std::uint32_t> words_;
};

// An emitter of `rows` slots at the origin whose system runs `modules` in
// order; it never times out while a test runs.
inline std::shared_ptr<QIRNO_ParticleEmitter>
property_emitter(std::initializer_list<std::shared_ptr<QIRNO_ParticleModule>> modules, double rows = 4) {
    auto system = std::make_shared<QIRNO_ParticleSystem>(std::make_shared<QIRNO_Model>(), nullptr, rows);
    system->Loop = true;
    system->add_modules(modules);
    return std::make_shared<QIRNO_ParticleEmitter>(nullptr, system);
}

inline double cell(const QIRNO_ParticleEmitter& emitter, int column, std::int64_t row) {
    return gm::ds_grid_real_view(emitter.Particles).at(column, row);
}
inline void set_cell(QIRNO_ParticleEmitter& emitter, int column, std::int64_t row, double value) {
    gm::ds_grid_real_view(emitter.Particles).at(column, row) = value;
}
// Columns first to first + values.size() - 1 of a row.
inline std::vector<double> cells(const QIRNO_ParticleEmitter& emitter, int first, std::int64_t row, std::size_t count) {
    std::vector<double> out;
    for (std::size_t k = 0; k < count; ++k) out.push_back(cell(emitter, first + static_cast<int>(k), row));
    return out;
}

// Every cell of the property grid, column by column.
inline std::vector<double> grid_cells(const QIRNO_ParticleEmitter& emitter) {
    const gm::RealGridView view = gm::ds_grid_real_view(emitter.Particles);
    std::vector<double> out;
    for (std::int64_t c = 0; c < view.width(); ++c)
        for (double v : view.column(c)) out.push_back(v);
    return out;
}

inline void expect_near_all(const std::vector<double>& got, const std::vector<double>& want, double tolerance = 1e-12) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], want[k], tolerance) << "component " << k;
}

} // namespace qirno_test
