// The vectors' buffer methods and failures, out of line so that the vector
// headers need neither the engine's buffers nor the exception classes.

#include "qirno/core/exception.hpp"
#include "qirno/math/vec2.hpp"
#include "qirno/math/vec3.hpp"
#include "qirno/math/vec4.hpp"

#include "engine/core/buffer.hpp"

namespace qirno::detail {

void vec_index_out_of_range() { throw QIRNO_OutOfRangeException(); }

template <class Derived, std::size_t N>
Derived& VecOps<Derived, N>::FromBuffer(gm::Buffer buffer, int type) {
    std::array<double, N> a;
    for (std::size_t k = 0; k < N; ++k) {
        a[k] = gm::buffer_read(buffer, type);
    }
    assign(a);
    return self();
}

template <class Derived, std::size_t N>
const Derived& VecOps<Derived, N>::ToBuffer(gm::Buffer buffer, int type) const {
    for (double c : values()) {
        gm::buffer_write(buffer, type, c);
    }
    return self();
}

template <class Derived, std::size_t N>
Derived& VecOps<Derived, N>::ToBuffer(gm::Buffer buffer, int type) {
    static_cast<const VecOps&>(*this).ToBuffer(buffer, type);
    return self();
}

// the only vectors there are; a new one adds its three lines here
template QIRNO_Vec2& VecOps<QIRNO_Vec2, 2>::FromBuffer(gm::Buffer, int);
template const QIRNO_Vec2& VecOps<QIRNO_Vec2, 2>::ToBuffer(gm::Buffer, int) const;
template QIRNO_Vec2& VecOps<QIRNO_Vec2, 2>::ToBuffer(gm::Buffer, int);
template QIRNO_Vec3& VecOps<QIRNO_Vec3, 3>::FromBuffer(gm::Buffer, int);
template const QIRNO_Vec3& VecOps<QIRNO_Vec3, 3>::ToBuffer(gm::Buffer, int) const;
template QIRNO_Vec3& VecOps<QIRNO_Vec3, 3>::ToBuffer(gm::Buffer, int);
template QIRNO_Vec4& VecOps<QIRNO_Vec4, 4>::FromBuffer(gm::Buffer, int);
template const QIRNO_Vec4& VecOps<QIRNO_Vec4, 4>::ToBuffer(gm::Buffer, int) const;
template QIRNO_Vec4& VecOps<QIRNO_Vec4, 4>::ToBuffer(gm::Buffer, int);

} // namespace qirno::detail
