/*
 * Makes animations, picks their frame lists and derives frame counts and frame times. from_path
 * creates the shared object first and then reads the file into it, so a failed read throws and the
 * caller gets no half-filled animation. The frame count comes from Duration on every call, not
 * from the lists' sizes.
 */
#include "qirno/animation/animation.hpp"

#include "qirno/core/exception.hpp"

#include "engine/core/math.hpp"

#include <cmath>

QIRNO_Animation::QIRNO_Animation() { inherit_(ClassRecord_); }

std::shared_ptr<QIRNO_Animation> QIRNO_Animation::from_path(const std::string& file,
                                                            const std::optional<std::string>& sha1) {
    auto animation = std::make_shared<QIRNO_Animation>();
    animation->from_file(file, sha1);
    return animation;
}

std::optional<QIRNO_AnimationFrameList>& QIRNO_Animation::frames(int space) {
    switch (space) {
    case QIRNO_FRAMES_PARENT: return framesParent_;
    case QIRNO_FRAMES_WORLD: return framesWorld_;
    case QIRNO_FRAMES_BONE: return framesBone_;
    default: throw QIRNO_Exception("Invalid animation space " + std::to_string(space) + "!");
    }
}

const std::optional<QIRNO_AnimationFrameList>& QIRNO_Animation::frames(int space) const {
    // Casting const away works because the other overload only picks a member and changes nothing.
    return const_cast<QIRNO_Animation*>(this)->frames(space);
}

std::size_t QIRNO_Animation::frame_count() const {
    // NaN fails the comparison too; far beyond any real frame list, the count
    // saturates rather than overflow the conversion
    if (!(Duration >= 1.0))
        return 0;
    // 2 to the power 53, up to which a double holds every whole number. A Duration of 2.9 gives 2.
    constexpr double exact_integer_max = 9007199254740992.0;
    return Duration >= exact_integer_max ? static_cast<std::size_t>(exact_integer_max)
                                         : static_cast<std::size_t>(Duration);
}

QIRNO_Animation& QIRNO_Animation::add_event(double frame, const std::string& name) {
    events_.push_back(QIRNO_AnimationEvent{frame, name, false});
    return *this;
}

// At 25 tics per second, 0.5 seconds is 12.5 and gives 12, while 1.5 seconds is 37.5 and gives 38.
double QIRNO_Animation::get_animation_time(double seconds) const { return gm::round(seconds * TicsPerSecond); }

std::shared_ptr<QIRNO_Animation> qirno_animation_from_event_data(const gm::Value& data) {
    // The data is held as the base class, so the cast gives null for an object of another class.
    return std::dynamic_pointer_cast<QIRNO_Animation>(data.object<QIRNO_Class>());
}

gm::Value qirno_animation_event_data(const std::shared_ptr<QIRNO_Animation>& animation) {
    if (!animation)
        return gm::undefined;
    return gm::Value::object<QIRNO_Class>(std::static_pointer_cast<QIRNO_Class>(animation));
}
