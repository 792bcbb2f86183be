/*
 * Computes the inverse transpose of a 3x3 block directly from its cofactors, without a separate
 * inversion or transposition. The whole result is formed in a local array before array_write
 * touches the destination, so source may view the same storage as dest.
 */
#include "qirno/math/normal_matrix.hpp"

#include "qirno/core/exception.hpp"
#include "qirno/math/real_array.hpp"

#include <array>
#include <string>

std::vector<double>& qirno_matrix_build_normalmatrix(std::span<const double> source, std::vector<double>& dest,
                                                     double index) {
    // Element 10 is the highest one read, so 11 elements are enough and a full 4x4 matrix is not
    // required.
    if (source.size() < 11) {
        throw QIRNO_OutOfRangeException("qirno_matrix_build_normalmatrix: a source matrix of " +
                                        std::to_string(source.size()) + " elements has no 3x3 part");
    }
    const double m0 = source[0], m1 = source[1], m2 = source[2];
    const double m4 = source[4], m5 = source[5], m6 = source[6];
    const double m8 = source[8], m9 = source[9], m10 = source[10];
    const double det = m0 * (m5 * m10 - m6 * m9) + m4 * (m9 * m2 - m1 * m10) + m8 * (m1 * m6 - m5 * m2);
    const double s = 1.0 / det;
    // the cofactors of the 3x3 part over its determinant; identity elsewhere
    std::array<double, 16> normal{};
    // Each cofactor goes to the position of its own source element, which is what makes this the
    // transpose of the inverse. A scale of (2, 1, 1) has det 2 and s 0.5, giving the diagonal 0.5,
    // 1, 1.
    normal[0] = s * (m5 * m10 - m6 * m9);
    normal[1] = s * (m8 * m6 - m4 * m10);
    normal[2] = s * (m4 * m9 - m8 * m5);
    normal[4] = s * (m9 * m2 - m1 * m10);
    normal[5] = s * (m0 * m10 - m8 * m2);
    normal[6] = s * (m1 * m8 - m0 * m9);
    normal[8] = s * (m1 * m6 - m2 * m5);
    normal[9] = s * (m2 * m4 - m0 * m6);
    normal[10] = s * (m0 * m5 - m1 * m4);
    normal[15] = 1.0;
    return qirno::detail::array_write(dest, index, normal, "qirno_matrix_build_normalmatrix");
}

std::vector<double> qirno_matrix_build_normalmatrix(std::span<const double> source, double index) {
    std::vector<double> dest;
    qirno_matrix_build_normalmatrix(source, dest, index);
    return dest;
}
