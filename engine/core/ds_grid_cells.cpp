#include "engine/core/ds_grid_cells.hpp"

#include "engine/core/ds_grid_span.hpp"

namespace gm::detail {

std::optional<double> stored_real(const Value& value) {
    switch (value.kind()) {
    case Value::Kind::Real:
    case Value::Kind::Bool: return value.as_real();
    case Value::Kind::Int64: {
        constexpr std::int64_t exact_int_limit = std::int64_t(1) << 53;
        const std::int64_t i = value.as_int64();
        if (i >= -exact_int_limit && i <= exact_int_limit) {
            return static_cast<double>(i);
        }
        return std::nullopt;
    }
    default: return std::nullopt;
    }
}

Value stored(const Value& value) {
    if (auto r = stored_real(value)) {
        return Value(*r);
    }
    return value;
}

Value cell_value(const GridData& g, std::size_t i) { return g.boxed ? g.values[i] : Value(g.reals[i]); }

void box(GridData& g) {
    g.values.assign(g.reals.begin(), g.reals.end());
    g.reals = {};
    g.boxed = true;
    grid_storage_changed();
}

std::optional<std::size_t> unbox(GridData& g) {
    for (std::size_t i = 0; i < g.values.size(); ++i) {
        // cells keep their stored form, so every number a real holds is a real
        if (!g.values[i].is_real()) {
            return i;
        }
    }
    std::vector<double> reals(g.values.size());
    for (std::size_t i = 0; i < reals.size(); ++i) reals[i] = g.values[i].as_real();
    g.reals = std::move(reals);
    g.values = {};
    g.boxed = false;
    grid_storage_changed();
    return std::nullopt;
}

std::string cell_text(std::int64_t x, std::int64_t y) {
    // appended piece by piece: GCC 12 reports a false overlap (-Wrestrict)
    // for a literal prepended to a temporary string
    std::string text = "(";
    text += std::to_string(x);
    text += ", ";
    text += std::to_string(y);
    text += ")";
    return text;
}

} // namespace gm::detail
