/*
 * Generates the triangles of the move, rotate and scale handles, and the palette image that
 * colours them. The models are assembled from boxes, cones and rings, all of which end in one
 * routine that appends three vertices with a flat normal and a palette uv. The handle number links
 * both halves: it selects the cell a vertex points at and the cell the palette fills with that
 * handle's colours, so both must use the same grid arithmetic.
 */
#include "tools/gizmo_assets/gizmo_geometry.hpp"

#include <cmath>

namespace qirno_gizmo_assets {
namespace {

constexpr double pi = 3.14159265358979323846;

// Visible colours follow the usual convention, X red, Y green, Z blue, the
// centre a light grey; selection colours put 255 (move), 128 (rotate) or 64
// (scale) in the channels of the handle's axes.
const HandleColour colours[Count] = {
    {{225, 60, 60, 255}, {255, 0, 0, 255}},    {{80, 200, 80, 255}, {0, 255, 0, 255}},
    {{70, 110, 240, 255}, {0, 0, 255, 255}},   {{235, 235, 235, 255}, {255, 255, 255, 255}},
    {{225, 60, 60, 255}, {128, 0, 0, 255}},    {{80, 200, 80, 255}, {0, 128, 0, 255}},
    {{70, 110, 240, 255}, {0, 0, 128, 255}},   {{225, 60, 60, 255}, {64, 0, 0, 255}},
    {{80, 200, 80, 255}, {0, 64, 0, 255}},     {{70, 110, 240, 255}, {0, 0, 64, 255}},
    {{235, 235, 235, 255}, {64, 64, 64, 255}},
};

// Geometry is worked out in doubles and narrowed to float only when a vertex is stored.
struct V3 {
    double x, y, z;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
// Right-handed: x cross y gives z. The outward normals of all the shapes rest on this.
V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
V3 normalise(V3 a) {
    const double l = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    // A zero vector, as from a triangle without area, becomes +z and avoids a division by zero.
    return l > 0.0 ? a * (1.0 / l) : V3{0.0, 0.0, 1.0};
}

// The centre of the handle's palette cell, so that no filtering or rounding
// reaches a neighbouring cell.
std::array<float, 2> cell_uv(int handle) {
    // Handle 6 falls in column 2, row 1, giving uv (0.625, 0.375). The uv spans a single frame,
    // not the double-width image, so the same mesh works with either frame.
    const int column = handle % palette_cells;
    const int row = handle / palette_cells;
    return {static_cast<float>((column + 0.5) / palette_cells), static_cast<float>((row + 0.5) / palette_cells)};
}

// Appends to a vector owned by the caller, which must outlive the mesh; shapes added one after
// another simply pile up in it.
class Mesh {
public:
    explicit Mesh(std::vector<Vertex>& out) : out_(out) {}

    void triangle(int handle, V3 a, V3 b, V3 c) {
        // Corners must run anticlockwise seen from outside, as their order alone decides where the
        // normal points. Vertices are not shared between triangles, which gives each face a hard
        // edge.
        const V3 n = normalise(cross(b - a, c - a));
        const auto uv = cell_uv(handle);
        for (const V3& p : {a, b, c})
            out_.push_back(
                {{float(p.x), float(p.y), float(p.z)}, {float(n.x), float(n.y), float(n.z)}, {uv[0], uv[1]}});
    }
    // Corners go round the outline and the split runs from a to c. Each half works out its own
    // normal, so a slightly bent quad, as on the ring, is accepted.
    void quad(int handle, V3 a, V3 b, V3 c, V3 d) {
        triangle(handle, a, b, c);
        triangle(handle, a, c, d);
    }
    // An axis-aligned box from lo to hi.
    void box(int handle, V3 lo, V3 hi) {
        // Corners 0 to 3 circle the lower z face, and 4 to 7 lie above them in the same order.
        // Each coordinate of lo must be below that of hi; swapping one axis would turn the faces
        // inside out.
        const V3 p[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                         {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
        // For example, p0 to p3 is +y and p0 to p2 is +x +y; their cross product points to -z, out
        // of the box.
        quad(handle, p[0], p[3], p[2], p[1]); // -z
        quad(handle, p[4], p[5], p[6], p[7]); // +z
        quad(handle, p[0], p[1], p[5], p[4]); // -y
        quad(handle, p[3], p[7], p[6], p[2]); // +y
        quad(handle, p[0], p[4], p[7], p[3]); // -x
        quad(handle, p[1], p[2], p[6], p[5]); // +x
    }
    // A cone along the unit axis a from base distance `from` to the tip at `to`.
    void cone(int handle, V3 a, V3 u, V3 v, double from, double to, double radius, int segments) {
        // Needs u cross v = a, with u and v unit length and perpendicular; otherwise the sides and
        // the base face inwards.
        const V3 base = a * from;
        const V3 tip = a * to;
        for (int i = 0; i < segments; ++i) {
            const double t0 = 2.0 * pi * i / segments;
            const double t1 = 2.0 * pi * (i + 1) / segments;
            const V3 p0 = base + u * (radius * std::cos(t0)) + v * (radius * std::sin(t0));
            const V3 p1 = base + u * (radius * std::cos(t1)) + v * (radius * std::sin(t1));
            triangle(handle, p0, p1, tip);
            // Closes the base. The rim points are swapped compared with the side, so this normal
            // points away from the tip.
            triangle(handle, base, p1, p0);
        }
    }
    // A torus of the given radius round the unit axis a, in the plane of u
    // and v.
    void ring(int handle, V3 a, V3 u, V3 v, double radius, double tube, int segments, int sides) {
        // Here i steps round the ring and j round the tube. With radius 1 and tube 0.03 the
        // surface lies between 0.97 and 1.03 from the axis.
        auto at = [&](int i, int j) {
            const double t = 2.0 * pi * i / segments;
            const double s = 2.0 * pi * j / sides;
            const V3 outward = u * std::cos(t) + v * std::sin(t);
            return outward * (radius + tube * std::cos(s)) + a * (tube * std::sin(s));
        };
        // The last step uses i + 1 = segments, a full turn, which lands on the first points again
        // up to rounding and closes the ring without a modulo. With 64 segments and 8 sides this
        // makes 512 quads, or 3072 vertices.
        for (int i = 0; i < segments; ++i)
            for (int j = 0; j < sides; ++j) quad(handle, at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
    }

private:
    std::vector<Vertex>& out_;
};

// The box from `from` to `to` along one world axis, `half` thick.
void stick(Mesh& mesh, int handle, int axis, double from, double to, double half) {
    // Begins as a cube about the origin, then the pointers let the axis number replace one pair of
    // bounds. Axis 1 from 0.15 to 0.8 with half 0.025 gives (-0.025, 0.15, -0.025) to (0.025, 0.8,
    // 0.025). `from` must be below `to`.
    V3 lo{-half, -half, -half}, hi{half, half, half};
    double* l[3] = {&lo.x, &lo.y, &lo.z};
    double* h[3] = {&hi.x, &hi.y, &hi.z};
    *l[axis] = from;
    *h[axis] = to;
    mesh.box(handle, lo, hi);
}

// Callers take axis, axis + 1 and axis + 2 modulo 3. This cyclic order keeps the frame
// right-handed, as cone and ring require: for y the other two are z and x, and z cross x = y.
const V3 unit[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

} // namespace

// The index is not checked, so it must be from 0 to Count - 1. The reference is to a constant
// table and stays valid.
const HandleColour& handle_colour(int handle) { return colours[handle]; }

std::vector<Vertex> move_model() {
    std::vector<Vertex> out;
    Mesh mesh(out);
    for (int axis = 0; axis < 3; ++axis) {
        // Relies on the X, Y and Z handles being consecutive in the enum.
        const int handle = MoveX + axis;
        // The shaft ends at 0.8 and the cone starts at 0.78, so they overlap and leave no gap. The
        // shaft starts at 0.15, clear of the centre box, which ends at 0.1.
        stick(mesh, handle, axis, 0.15, 0.8, 0.025);
        mesh.cone(handle, unit[axis], unit[(axis + 1) % 3], unit[(axis + 2) % 3], 0.78, 1.0, 0.07, 16);
    }
    mesh.box(MoveAll, {-0.1, -0.1, -0.1}, {0.1, 0.1, 0.1});
    return out;
}

std::vector<Vertex> rotate_model() {
    std::vector<Vertex> out;
    Mesh mesh(out);
    for (int axis = 0; axis < 3; ++axis)
        mesh.ring(RotateX + axis, unit[axis], unit[(axis + 1) % 3], unit[(axis + 2) % 3], 1.0, 0.03, 64, 8);
    return out;
}

std::vector<Vertex> scale_model() {
    std::vector<Vertex> out;
    Mesh mesh(out);
    for (int axis = 0; axis < 3; ++axis) {
        const int handle = ScaleX + axis;
        stick(mesh, handle, axis, 0.15, 0.82, 0.02);
        // The cube covers 0.82 to 0.98 along the axis, so its inner face meets the end of the
        // stick; change the two together.
        V3 centre = unit[axis] * 0.9;
        mesh.box(handle, centre - V3{0.08, 0.08, 0.08}, centre + V3{0.08, 0.08, 0.08});
    }
    mesh.box(ScaleAll, {-0.1, -0.1, -0.1}, {0.1, 0.1, 0.1});
    return out;
}

std::vector<std::uint8_t> palette_pixels() {
    const int width = 2 * palette_size;
    // Cells without a handle, 11 to 15, keep these zeros and stay transparent.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * palette_size) * 4, 0);
    for (int handle = 0; handle < Count; ++handle) {
        const int cx = (handle % palette_cells) * cell_size;
        const int cy = (handle / palette_cells) * cell_size;
        for (int frame = 0; frame < 2; ++frame) {
            const auto& rgba = frame == 0 ? colours[handle].visible : colours[handle].select;
            for (int y = cy; y < cy + cell_size; ++y)
                for (int x = cx; x < cx + cell_size; ++x) {
                    // The row stride covers both frames. For handle 6 in frame 1 the first texel
                    // is x = 8, y = 4, at byte (4 * 32 + 16 + 8) * 4 = 608.
                    const std::size_t p = (static_cast<std::size_t>(y) * width + frame * palette_size + x) * 4;
                    for (int c = 0; c < 4; ++c) pixels[p + c] = rgba[c];
                }
        }
    }
    return pixels;
}

} // namespace qirno_gizmo_assets
