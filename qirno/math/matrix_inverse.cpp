#include "qirno/math/matrix.hpp"

namespace {

// Two reals as one value, formed lane by lane, each lane rounding exactly as
// the scalar operation does.
using Real2 = double __attribute__((vector_size(16)));

Real2 swapped(Real2 v) { return __builtin_shufflevector(v, v, 1, 0); }

// The source by column, rows 0 and 2 in `even`, rows 1 and 3 in `odd`, and
// the 2x2 sub-determinants by column pair (0 1, 0 2, 0 3, 1 2, 1 3, 2 3):
// lane 0 of rows 0 and 1, lane 1 of rows 2 and 3. The determinant and every
// cofactor are sums of their products, so the inverse takes 94
// multiplications where the expansion by permutations takes 280.
struct SubDeterminants {
    Real2 even[4], odd[4];
    Real2 pairs[6];
};

SubDeterminants sub_determinants(const std::array<double, 16>& m) {
    SubDeterminants s;
    for (int k = 0; k < 4; ++k) {
        s.even[k] = Real2{m[k], m[8 + k]};
        s.odd[k] = Real2{m[4 + k], m[12 + k]};
    }
    const Real2* a = s.even;
    const Real2* b = s.odd;
    s.pairs[0] = a[0] * b[1] - b[0] * a[1];
    s.pairs[1] = a[0] * b[2] - b[0] * a[2];
    s.pairs[2] = a[0] * b[3] - b[0] * a[3];
    s.pairs[3] = a[1] * b[2] - b[1] * a[2];
    s.pairs[4] = a[1] * b[3] - b[1] * a[3];
    s.pairs[5] = a[2] * b[3] - b[2] * a[3];
    return s;
}

// Laplace's expansion along rows 0 and 1: each pair of rows 0 and 1 times
// the complementary pair of rows 2 and 3, three terms to a lane. The +0 at
// the end makes a determinant whose terms are all zero +0, so the
// infinities of its inverse are positive; it changes no other sum.
double determinant_of(const SubDeterminants& s) {
    const Real2* p = s.pairs;
    const Real2 terms = p[0] * swapped(p[5]) - p[1] * swapped(p[4]) + p[2] * swapped(p[3]);
    return terms[0] + terms[1] + 0.0;
}

} // namespace

double QIRNO_Matrix::Determinant() const { return determinant_of(sub_determinants(Raw)); }

QIRNO_Matrix QIRNO_Matrix::Inverse() const {
    const SubDeterminants s = sub_determinants(Raw);
    // one division, with no singular test: 1 / +-0 is an infinity by IEEE rules
    const double inv = 1.0 / determinant_of(s);

    // Element 4i + j is the cofactor of source row j, column i. Columns 2
    // and 0 of a row of the inverse form one pair of lanes, drawing on source
    // rows 3 and 1; columns 3 and 1 the other, drawing on rows 2 and 0. The
    // cofactor sign is the same in both lanes of a pair and goes into the
    // order of the subtractions. A +0 in each sum makes a zero cofactor +0
    // and its element a zero of the reciprocal's sign, whatever the signs of
    // the products that cancelled.
    Real2 u[4], v[4];
    for (int k = 0; k < 4; ++k) {
        u[k] = swapped(s.odd[k]);
        v[k] = swapped(s.even[k]);
    }
    const Real2* p = s.pairs;
    const Real2 zero = {0.0, 0.0};
    auto plus = [&](const Real2* w, int i, int j, int k, int x, int y, int z) {
        return ((w[i] * p[x] - w[j] * p[y]) + (w[k] * p[z] + zero)) * inv;
    };
    auto minus = [&](const Real2* w, int i, int j, int k, int x, int y, int z) {
        return ((w[j] * p[y] - w[i] * p[x]) + (zero - w[k] * p[z])) * inv;
    };
    // lanes: (column 2, column 0) and (column 3, column 1) of each row
    const Real2 rows[4][2] = {
        {plus(u, 1, 2, 3, 5, 4, 3), minus(v, 1, 2, 3, 5, 4, 3)},
        {minus(u, 0, 2, 3, 5, 2, 1), plus(v, 0, 2, 3, 5, 2, 1)},
        {plus(u, 0, 1, 3, 4, 2, 0), minus(v, 0, 1, 3, 4, 2, 0)},
        {minus(u, 0, 1, 2, 3, 1, 0), plus(v, 0, 1, 2, 3, 1, 0)},
    };
    QIRNO_Matrix r;
    for (int i = 0; i < 4; ++i) {
        r.Raw[4 * i] = rows[i][0][1];
        r.Raw[4 * i + 1] = rows[i][1][1];
        r.Raw[4 * i + 2] = rows[i][0][0];
        r.Raw[4 * i + 3] = rows[i][1][0];
    }
    return r;
}
