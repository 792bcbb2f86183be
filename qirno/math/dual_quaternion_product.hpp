#pragma once

// The composition of two rigid transforms stored as 8 reals each (Real X, Y,
// Z, W, then Dual X, Y, Z, W): the flat form of the animation player's node
// and bone arrays. QIRNO_DualQuaternion::Mul runs the same kernel, so both
// give the same bits.

#include <cstddef>
#include <cstring>
#include <vector>

namespace qirno::detail {

// out = the transform that applies a first, then b: Real = bReal aReal and
// Dual = bDual aReal + bReal aDual (Hamilton products, b on the left), each
// component summed left to right:
//   out0 = ((b3 a0 + b0 a3) + b1 a2) - b2 a1
//   out1 = ((b3 a1 + b1 a3) + b2 a0) - b0 a2
//   out2 = ((b3 a2 + b2 a3) + b0 a1) - b1 a0
//   out3 = ((b3 a3 - b0 a0) - b1 a1) - b2 a2
//   out4 = (((b7 a0 + b4 a3) + b5 a2) - b6 a1) + (((b3 a4 + b0 a7) + b1 a6) - b2 a5)
//   out5 = (((b7 a1 + b5 a3) + b6 a0) - b4 a2) + (((b3 a5 + b1 a7) + b2 a4) - b0 a6)
//   out6 = (((b7 a2 + b6 a3) + b4 a1) - b5 a0) + (((b3 a6 + b2 a7) + b0 a5) - b1 a4)
//   out7 = (((b7 a3 - b4 a0) - b5 a1) - b6 a2) + (((b3 a7 - b0 a4) - b1 a5) - b2 a6)
// Two components at a time in the lanes of a vector, which rounds each lane
// as the scalar line does: where one lane subtracts and the other adds, the
// subtracted factor is negated instead, by a lane of -1 (x - y z is exactly
// x + (-y) z, and y times -1 is exactly -y). All 16 inputs are read before
// the first write, so out may overlap a or b. Always inlined: a call costs as
// much as the product in the pose loops.
// The operands are bytes holding 8 reals each (a flat array's, or a dual
// quaternion's own), so that a value is read where it lies, not copied first.
[[gnu::always_inline]] inline void dual_quaternion_product(const void* aBytes, const void* bBytes, void* outBytes) {
    using v2 = double __attribute__((vector_size(16)));
    const auto* a = static_cast<const unsigned char*>(aBytes);
    const auto* b = static_cast<const unsigned char*>(bBytes);
    auto* out = static_cast<unsigned char*>(outBytes);
    constexpr std::size_t real = sizeof(double);
    const auto load = [](const unsigned char* p) {
        v2 v;
        std::memcpy(&v, p, sizeof v);
        return v;
    };
    // whole pairs only: a load across two earlier stores would stall
    const v2 a01 = load(a), a23 = load(a + 2 * real), a45 = load(a + 4 * real), a67 = load(a + 6 * real);
    const v2 b01 = load(b), b23 = load(b + 2 * real), b45 = load(b + 4 * real), b67 = load(b + 6 * real);
    const v2 a12{a01[1], a23[0]};
    const v2 a56{a45[1], a67[0]};
    const v2 b12{b01[1], b23[0]};
    const v2 b56{b45[1], b67[0]};
    // negates the second lane
    const v2 flip{1.0, -1.0};
    const v2 b33{b23[1], b23[1]};
    const v2 b77{b67[1], b67[1]};
    const v2 b20{b23[0], b01[0]};
    const v2 b64{b67[0], b45[0]};
    const v2 a20{a23[0], a01[0]};
    const v2 a02{a01[0], a23[0]};
    const v2 a30{a23[1], a01[0]};
    const v2 a64{a67[0], a45[0]};
    const v2 a46{a45[0], a67[0]};
    const v2 a74{a67[1], a45[0]};
    const v2 r01 = ((b33 * a01 + b01 * v2{a23[1], a23[1]}) + b12 * a20) - b20 * a12;
    const v2 r23 = ((b33 * a23 + (b20 * flip) * a30) + (b01 * flip) * v2{a01[1], a01[1]}) - b12 * a02;
    const v2 x01 = ((b77 * a01 + b45 * v2{a23[1], a23[1]}) + b56 * a20) - b64 * a12;
    const v2 y01 = ((b33 * a45 + b01 * v2{a67[1], a67[1]}) + b12 * a64) - b20 * a56;
    const v2 x23 = ((b77 * a23 + (b64 * flip) * a30) + (b45 * flip) * v2{a01[1], a01[1]}) - b56 * a02;
    const v2 y23 = ((b33 * a67 + (b20 * flip) * a74) + (b01 * flip) * v2{a45[1], a45[1]}) - b12 * a46;
    const v2 d01 = x01 + y01;
    const v2 d23 = x23 + y23;
    std::memcpy(out, &r01, sizeof r01);
    std::memcpy(out + 2 * real, &r23, sizeof r23);
    std::memcpy(out + 4 * real, &d01, sizeof d01);
    std::memcpy(out + 6 * real, &d23, sizeof d23);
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
    constexpr std::size_t index_max = 2147483647;
    if ((aIndex | bIndex | dstIndex) > index_max || aIndex + 8 > a.size() || bIndex + 8 > b.size()) [[unlikely]] {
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
