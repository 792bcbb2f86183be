#pragma once

// The engine's plane geometry builtins, in degrees with y pointing down (the
// room's axes): 0 degrees is +x, 90 is -y.

namespace gm {

// The distance between two points of the plane, in single precision as
// point_distance_3d.
double point_distance(double x1, double y1, double x2, double y2);
// The direction from the first point to the second, in [0, 360); 0 when the
// points are the same.
double point_direction(double x1, double y1, double x2, double y2);
// The x and y of a vector of length `length` pointing at `direction`:
// length * cos(direction) and -length * sin(direction).
double lengthdir_x(double length, double direction);
double lengthdir_y(double length, double direction);
// a - b taken the short way round, in [-180, 180): (350, 10) gives -20,
// (10, 350) gives 20.
double angle_difference(double a, double b);

} // namespace gm
