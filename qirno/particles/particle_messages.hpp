#pragma once

// How the particle system's messages show a real.

#include <sstream>
#include <string>

namespace qirno::detail {

// Six significant digits, as a reader takes them in: "0.9", "2e+09", "inf",
// "nan", "-1".
inline std::string particle_real_text(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

} // namespace qirno::detail
