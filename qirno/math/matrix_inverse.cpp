#include "qirno/math/matrix.hpp"

namespace {

// The 24 products taken left to right from +0, grouped by the column of the
// row-3 factor; Determinant and Inverse share it, so they agree to the bit.
double leibniz_determinant(const std::array<double, 16>& m) {
    const double r0 = m[0], r1 = m[1], r2 = m[2], r3 = m[3], r4 = m[4], r5 = m[5], r6 = m[6], r7 = m[7];
    const double r8 = m[8], r9 = m[9], r10 = m[10], r11 = m[11], r12 = m[12], r13 = m[13], r14 = m[14], r15 = m[15];
    return 0.0 + r3 * r6 * r9 * r12 - r2 * r7 * r9 * r12 - r3 * r5 * r10 * r12 + r1 * r7 * r10 * r12 +
           r2 * r5 * r11 * r12 - r1 * r6 * r11 * r12 - r3 * r6 * r8 * r13 + r2 * r7 * r8 * r13 + r3 * r4 * r10 * r13 -
           r0 * r7 * r10 * r13 - r2 * r4 * r11 * r13 + r0 * r6 * r11 * r13 + r3 * r5 * r8 * r14 - r1 * r7 * r8 * r14 -
           r3 * r4 * r9 * r14 + r0 * r7 * r9 * r14 + r1 * r4 * r11 * r14 - r0 * r5 * r11 * r14 - r2 * r5 * r8 * r15 +
           r1 * r6 * r8 * r15 + r2 * r4 * r9 * r15 - r0 * r6 * r9 * r15 - r1 * r4 * r10 * r15 + r0 * r5 * r10 * r15;
}

} // namespace

double QIRNO_Matrix::Determinant() const { return leibniz_determinant(Raw); }

QIRNO_Matrix QIRNO_Matrix::Inverse() const {
    const double r0 = Raw[0], r1 = Raw[1], r2 = Raw[2], r3 = Raw[3], r4 = Raw[4], r5 = Raw[5], r6 = Raw[6], r7 = Raw[7];
    const double r8 = Raw[8], r9 = Raw[9], r10 = Raw[10], r11 = Raw[11], r12 = Raw[12], r13 = Raw[13], r14 = Raw[14],
                 r15 = Raw[15];
    // one division, with no singular test: 1 / +-0 is an infinity by IEEE rules
    const double inv = 1.0 / leibniz_determinant(Raw);
    // element 4i + j is the cofactor of source row j, column i
    QIRNO_Matrix r;
    r.Raw[0] =
        inv * (r6 * r11 * r13 - r7 * r10 * r13 + r7 * r9 * r14 - r5 * r11 * r14 - r6 * r9 * r15 + r5 * r10 * r15);
    r.Raw[1] =
        inv * (r3 * r10 * r13 - r2 * r11 * r13 - r3 * r9 * r14 + r1 * r11 * r14 + r2 * r9 * r15 - r1 * r10 * r15);
    r.Raw[2] = inv * (r2 * r7 * r13 - r3 * r6 * r13 + r3 * r5 * r14 - r1 * r7 * r14 - r2 * r5 * r15 + r1 * r6 * r15);
    r.Raw[3] = inv * (r3 * r6 * r9 - r2 * r7 * r9 - r3 * r5 * r10 + r1 * r7 * r10 + r2 * r5 * r11 - r1 * r6 * r11);
    r.Raw[4] =
        inv * (r7 * r10 * r12 - r6 * r11 * r12 - r7 * r8 * r14 + r4 * r11 * r14 + r6 * r8 * r15 - r4 * r10 * r15);
    r.Raw[5] =
        inv * (r2 * r11 * r12 - r3 * r10 * r12 + r3 * r8 * r14 - r0 * r11 * r14 - r2 * r8 * r15 + r0 * r10 * r15);
    r.Raw[6] = inv * (r3 * r6 * r12 - r2 * r7 * r12 - r3 * r4 * r14 + r0 * r7 * r14 + r2 * r4 * r15 - r0 * r6 * r15);
    r.Raw[7] = inv * (r2 * r7 * r8 - r3 * r6 * r8 + r3 * r4 * r10 - r0 * r7 * r10 - r2 * r4 * r11 + r0 * r6 * r11);
    r.Raw[8] = inv * (r5 * r11 * r12 - r7 * r9 * r12 + r7 * r8 * r13 - r4 * r11 * r13 - r5 * r8 * r15 + r4 * r9 * r15);
    r.Raw[9] = inv * (r3 * r9 * r12 - r1 * r11 * r12 - r3 * r8 * r13 + r0 * r11 * r13 + r1 * r8 * r15 - r0 * r9 * r15);
    r.Raw[10] = inv * (r1 * r7 * r12 - r3 * r5 * r12 + r3 * r4 * r13 - r0 * r7 * r13 - r1 * r4 * r15 + r0 * r5 * r15);
    r.Raw[11] = inv * (r3 * r5 * r8 - r1 * r7 * r8 - r3 * r4 * r9 + r0 * r7 * r9 + r1 * r4 * r11 - r0 * r5 * r11);
    r.Raw[12] = inv * (r6 * r9 * r12 - r5 * r10 * r12 - r6 * r8 * r13 + r4 * r10 * r13 + r5 * r8 * r14 - r4 * r9 * r14);
    r.Raw[13] = inv * (r1 * r10 * r12 - r2 * r9 * r12 + r2 * r8 * r13 - r0 * r10 * r13 - r1 * r8 * r14 + r0 * r9 * r14);
    r.Raw[14] = inv * (r2 * r5 * r12 - r1 * r6 * r12 - r2 * r4 * r13 + r0 * r6 * r13 + r1 * r4 * r14 - r0 * r5 * r14);
    r.Raw[15] = inv * (r1 * r6 * r8 - r2 * r5 * r8 + r2 * r4 * r9 - r0 * r6 * r9 - r1 * r4 * r10 + r0 * r5 * r10);
    return r;
}
