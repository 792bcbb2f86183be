/*
 * Resolves a module's value columns to cell pointers once, when PropertyColumns is built, so that
 * the inline writes need the engine call only for cells outside the grid.
 */
#include "qirno/particles/property_value.hpp"

#include "engine/core/ds.hpp"
#include "engine/core/value.hpp"
#include "qirno/core/exception.hpp"

#include <cmath>
#include <string>

namespace qirno::detail {

void property_missing(const char* className, const char* member) {
    throw QIRNO_Exception(std::string(className) + ": " + member + " holds no value");
}

void property_check(double property, const char* className) {
    if (std::isnan(property))
        throw QIRNO_Exception(std::string(className) + ": Property is NaN, which names no column");
}

PropertyColumns::PropertyColumns(gm::DsGrid grid, double property, int count) : grid_(grid), count_(count) {
    gm::RealGridView view = gm::ds_grid_real_view(grid);
    height_ = view.height();
    for (int k = 0; k < count; ++k) {
        const double column = std::trunc(property + k);
        // Cut toward zero: Property 2.7 gives columns 2, 3, 4, while -0.5 gives column 0 for both
        // k = 0 and k = 1.
        columns_[k] = column;
        // The range is tested on the double, since casting a huge or infinite one to an integer is
        // undefined.
        cells_[k] = column >= 0.0 && column < static_cast<double>(view.width())
                        ? view.column(static_cast<std::int64_t>(column)).data()
                        : nullptr;
    }
}

void PropertyColumns::write_outside_(int k, std::int64_t row, double value) {
    gm::ds_grid_set(grid_, columns_[k], static_cast<double>(row), gm::Value(value));
}

} // namespace qirno::detail
