/*
 * Interpolates rigid transforms along a screw: Sclerp isolates the motion between start and
 * target, and Pow scales that motion's logarithm before Exp turns it back into a transform.
 */
#include "qirno/math/dual_quaternion.hpp"

QIRNO_DualQuaternion QIRNO_DualQuaternion::Exp() const {
    const QIRNO_Quaternion x = Real.Exp();
    QIRNO_DualQuaternion r;
    return r.FromRealDual(x, x.Mul(Dual));
}

QIRNO_DualQuaternion QIRNO_DualQuaternion::Log() const {
    const double s = 1.0 / Real.Length();
    const QIRNO_Quaternion lr = Real.Log();
    // Conjugate times s squared is the inverse of Real, whatever its nonzero length.
    const QIRNO_Quaternion ld = Real.Conjugate().Mul(Dual).Scale(s * s);
    return from_parts_(lr, ld);
}

QIRNO_DualQuaternion QIRNO_DualQuaternion::Pow(double p) const { return Log().Scale(p).Exp(); }

QIRNO_DualQuaternion QIRNO_DualQuaternion::Sclerp(const QIRNO_DualQuaternion& target, double t) const {
    const QIRNO_DualQuaternion c = Conjugate();
    const QIRNO_DualQuaternion m = target.Mul(c);
    const QIRNO_DualQuaternion w = m.Pow(t);
    return w.Mul(*this).Normalize();
}
