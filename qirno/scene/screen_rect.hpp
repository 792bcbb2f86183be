#pragma once

// Anything that occupies a rectangle of the window in pixels, such as a
// renderer: a camera turns a point inside it into a view ray. The position is
// the rectangle's top-left corner in window pixels.
class QIRNO_IScreenRect {
public:
    virtual ~QIRNO_IScreenRect() = default;

    virtual double get_width() const = 0;
    virtual double get_height() const = 0;
    virtual double get_x() const = 0;
    virtual double get_y() const = 0;
};
