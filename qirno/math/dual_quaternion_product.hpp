#pragma once

// The composition of two rigid transforms stored as 8 reals each (Real X, Y,
// Z, W, then Dual X, Y, Z, W): the flat form of the animation player's node
// and bone arrays. QIRNO_DualQuaternion::Mul runs the same kernel, so both
// give the same bits.

#include <cstddef>
#include <vector>

namespace qirno::detail {

// out = the transform that applies a first, then b: Real = bReal aReal and
// Dual = bDual aReal + bReal aDual (Hamilton products, b on the left). All 16
// inputs are read before the first write, so out may overlap a or b. Always
// inlined: a call costs as much as the product in the pose loops.
[[gnu::always_inline]] inline void dual_quaternion_product(const double* a, const double* b, double* out) {
    const double a0 = a[0], a1 = a[1], a2 = a[2], a3 = a[3], a4 = a[4], a5 = a[5], a6 = a[6], a7 = a[7];
    const double b0 = b[0], b1 = b[1], b2 = b[2], b3 = b[3], b4 = b[4], b5 = b[5], b6 = b[6], b7 = b[7];
    out[0] = ((b3 * a0 + b0 * a3) + b1 * a2) - b2 * a1;
    out[1] = ((b3 * a1 + b1 * a3) + b2 * a0) - b0 * a2;
    out[2] = ((b3 * a2 + b2 * a3) + b0 * a1) - b1 * a0;
    out[3] = ((b3 * a3 - b0 * a0) - b1 * a1) - b2 * a2;
    out[4] = (((b7 * a0 + b4 * a3) + b5 * a2) - b6 * a1) + (((b3 * a4 + b0 * a7) + b1 * a6) - b2 * a5);
    out[5] = (((b7 * a1 + b5 * a3) + b6 * a0) - b4 * a2) + (((b3 * a5 + b1 * a7) + b2 * a4) - b0 * a6);
    out[6] = (((b7 * a2 + b6 * a3) + b4 * a1) - b5 * a0) + (((b3 * a6 + b2 * a7) + b0 * a5) - b1 * a4);
    out[7] = (((b7 * a3 - b4 * a0) - b5 * a1) - b6 * a2) + (((b3 * a7 - b0 * a4) - b1 * a5) - b2 * a6);
}

// Throws the QIRNO_OutOfRangeException that names which index of a flat
// product is out of range. Kept out of line: the product's only branch to it
// is never taken by a valid call.
[[noreturn]] void throw_dual_quaternion_out_of_range(std::size_t aIndex, std::size_t aSize, std::size_t bIndex,
                                                     std::size_t bSize, std::size_t dstIndex);

// Writes into dst[dstIndex .. dstIndex + 7] the composition that applies the
// transform at a[aIndex] first and the one at b[bIndex] second: the flat form
// of first.Mul(second). No other element is touched; dst grows with zeros
// when shorter than dstIndex + 8. dst may be a or b, at any index, the same
// block included. Allocates nothing unless dst has to grow. A source block
// that passes the end of its array throws QIRNO_OutOfRangeException before
// anything is written. Always inlined, as the kernel is, into the pose loops.
[[gnu::always_inline]] inline void
qirno_dual_quaternion_array_multiply(const std::vector<double>& a, std::size_t aIndex, const std::vector<double>& b,
                                     std::size_t bIndex, std::vector<double>& dst, std::size_t dstIndex) {
    // indices beyond any array the library builds fail here too, so the
    // sums below cannot wrap
    constexpr std::size_t kMaxIndex = 2147483647;
    if ((aIndex | bIndex | dstIndex) > kMaxIndex || aIndex + 8 > a.size() || bIndex + 8 > b.size()) [[unlikely]] {
        throw_dual_quaternion_out_of_range(aIndex, a.size(), bIndex, b.size(), dstIndex);
    }
    // grow first: the kernel reads all of its inputs before it writes, so the
    // sources may be read through dst's new storage when dst is one of them
    if (dst.size() < dstIndex + 8) [[unlikely]] {
        dst.resize(dstIndex + 8, 0.0);
    }
    dual_quaternion_product(a.data() + aIndex, b.data() + bIndex, dst.data() + dstIndex);
}

} // namespace qirno::detail
