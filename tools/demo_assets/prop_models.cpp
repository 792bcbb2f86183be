#include "tools/demo_assets/prop_models.hpp"

#include "tools/asset_models/one_mesh_model.hpp"
#include "tools/demo_assets/prop_output.hpp"

#include "qirno/model/model.hpp"
#include "qirno/model/vertex_format_record.hpp"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <vector>

namespace demo_assets {

namespace {

using Vec = std::array<double, 3>;

// OBJ text built face by face; every face has its own corners and normal.
class ObjText {
public:
    void group(const char* material) { faces_ += std::string("usemtl ") + material + "\n"; }
    // A quad a b c d, counter-clockwise seen from the side `normal` points to.
    void quad(const Vec& a, const Vec& b, const Vec& c, const Vec& d, const Vec& normal) {
        const int first = vertexCount_ + 1;
        for (const Vec* p : {&a, &b, &c, &d}) line("v", *p);
        line("vn", normal);
        vertexCount_ += 4;
        ++normalCount_;
        const int n = normalCount_;
        // the texture coordinates of every quad are its corners
        char face[160];
        std::snprintf(face, sizeof face, "f %d/1/%d %d/2/%d %d/3/%d %d/4/%d\n", first, n, first + 1, n, first + 2, n,
                      first + 3, n);
        faces_ += face;
    }
    // A triangle a b c, counter-clockwise seen from the side `normal` points to.
    void triangle(const Vec& a, const Vec& b, const Vec& c, const Vec& normal) {
        const int first = vertexCount_ + 1;
        for (const Vec* p : {&a, &b, &c}) line("v", *p);
        line("vn", normal);
        vertexCount_ += 3;
        ++normalCount_;
        const int n = normalCount_;
        char face[128];
        std::snprintf(face, sizeof face, "f %d/1/%d %d/2/%d %d/3/%d\n", first, n, first + 1, n, first + 2, n);
        faces_ += face;
    }
    // An axis-aligned box between lo and hi, faces outwards.
    void box(const Vec& lo, const Vec& hi) {
        const double x0 = lo[0], y0 = lo[1], z0 = lo[2], x1 = hi[0], y1 = hi[1], z1 = hi[2];
        quad({x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}, {1, 0, 0});
        quad({x0, y1, z0}, {x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {-1, 0, 0});
        quad({x1, y1, z0}, {x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {0, 1, 0});
        quad({x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}, {0, -1, 0});
        quad({x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}, {0, 0, 1});
        quad({x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}, {x0, y0, z0}, {0, 0, -1});
    }
    std::string finish(const char* comment) const {
        return std::string("# ") + comment + "\n" + positions_ + normals_ + "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n" + faces_;
    }

private:
    // Every position and normal comes before the faces: the importer makes
    // one mesh of each run of face lines, so a group's faces stay together.
    void line(const char* tag, const Vec& p) {
        char buffer[96];
        std::snprintf(buffer, sizeof buffer, "%s %.5f %.5f %.5f\n", tag, p[0], p[1], p[2]);
        (tag[1] == 'n' ? normals_ : positions_) += buffer;
    }
    std::string positions_, normals_, faces_;
    int vertexCount_ = 0;
    int normalCount_ = 0;
};

} // namespace

std::string prop_pistol_obj() {
    ObjText obj;
    obj.group("Body");
    obj.box({-0.50, -0.035, 0.165}, {0.07, 0.035, 0.255}); // slide, the barrel inside it
    obj.group("Dark");
    // the grip about the origin; its butt shows under the fist that holds it
    obj.box({-0.05, -0.032, -0.10}, {0.07, 0.032, 0.165});
    obj.box({-0.30, -0.030, 0.130}, {-0.05, 0.030, 0.165}); // frame under the slide
    obj.group("Black");
    obj.box({-0.14, -0.008, 0.070}, {-0.11, 0.008, 0.130}); // trigger
    obj.box({-0.22, -0.012, 0.060}, {-0.05, 0.012, 0.075}); // guard, under the trigger
    obj.box({-0.22, -0.012, 0.075}, {-0.20, 0.012, 0.130}); // guard, its front
    obj.box({-0.47, -0.006, 0.255}, {-0.44, 0.006, 0.280}); // front sight
    obj.box({0.03, -0.020, 0.255}, {0.06, 0.020, 0.275});   // rear sight
    obj.box({-0.51, -0.025, 0.175}, {-0.50, 0.025, 0.225}); // muzzle face about (-0.5, 0, 0.2)
    return obj.finish("pistol: Z up, barrel along -X, grip at the origin");
}

std::string prop_shell_obj() {
    constexpr int sides = 12;
    constexpr double radius = 0.12;
    constexpr double length = 0.5;
    ObjText obj;
    obj.group("Shell");
    const double step = 2.0 * std::numbers::pi / sides;
    for (int i = 0; i < sides; ++i) {
        const double a0 = i * step, a1 = (i + 1) * step, mid = (i + 0.5) * step;
        const Vec p0 = {0, radius * std::cos(a0), radius * std::sin(a0)};
        const Vec p1 = {0, radius * std::cos(a1), radius * std::sin(a1)};
        const Vec q0 = {length, p0[1], p0[2]};
        const Vec q1 = {length, p1[1], p1[2]};
        obj.quad(p0, p1, q1, q0, {0, std::cos(mid), std::sin(mid)});
        // the base, closed by a fan about the axis
        obj.triangle({0, 0, 0}, p1, p0, {-1, 0, 0});
    }
    return obj.finish("shell: an open case along X, 0.5 long, radius 0.12");
}

std::shared_ptr<QIRNO_Model> prop_sky_sphere() {
    constexpr int segments = 48;
    constexpr int rings = 24;
    const double pi = std::numbers::pi;
    const auto format = qirno::detail::qirno_vformat_default();

    struct Corner {
        float position[3], normal[3], uv[2], tangent[4];
    };
    auto corner = [&](int i, int j) {
        const double u = static_cast<double>(i) / segments;
        const double v = static_cast<double>(j) / rings;
        const double phi = (u - 0.5) * 2.0 * pi, theta = v * pi;
        const double x = std::sin(theta) * std::cos(phi), y = std::sin(theta) * std::sin(phi), z = std::cos(theta);
        Corner c{};
        const double position[3] = {x, y, z};
        for (int k = 0; k < 3; ++k) {
            c.position[k] = static_cast<float>(position[k]);
            c.normal[k] = static_cast<float>(-position[k]);
        }
        c.uv[0] = static_cast<float>(u);
        c.uv[1] = static_cast<float>(v);
        // along growing u; the bitangent (growing v) points down the sphere
        c.tangent[0] = static_cast<float>(-std::sin(phi));
        c.tangent[1] = static_cast<float>(std::cos(phi));
        c.tangent[2] = 0.0f;
        // n x t against the growing-v direction: n is inward, so the sign is +1
        const double nx = -x, ny = -y, nz = -z, tx = -std::sin(phi), ty = std::cos(phi);
        const double bx = ny * 0.0 - nz * ty, by = nz * tx - nx * 0.0, bz = nx * ty - ny * tx;
        const double dvx = std::cos(theta) * std::cos(phi), dvy = std::cos(theta) * std::sin(phi),
                     dvz = -std::sin(theta);
        c.tangent[3] = bx * dvx + by * dvy + bz * dvz < 0.0 ? -1.0f : 1.0f;
        return c;
    };
    std::vector<std::uint8_t> bytes;
    auto put = [&](const Corner& c) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(&c);
        bytes.insert(bytes.end(), p, p + sizeof(Corner));
    };
    static_assert(sizeof(Corner) == 48, "the default format's vertex is 48 bytes");
    for (int j = 0; j < rings; ++j)
        for (int i = 0; i < segments; ++i) {
            const Corner a = corner(i, j), b = corner(i + 1, j), c = corner(i + 1, j + 1), d = corner(i, j + 1);
            // counter-clockwise seen from the centre
            if (j > 0) {
                put(a);
                put(b);
                put(c);
            }
            if (j < rings - 1) {
                put(a);
                put(c);
                put(d);
            }
        }

    auto model = qirno_tools::one_mesh_model(format, bytes, "Sphere", "Sky");
    model->Meshes[0]->BboxMin = QIRNO_Vec3(-1, -1, -1);
    model->Meshes[0]->BboxMax = QIRNO_Vec3(1, 1, 1);
    return model;
}

void prop_models_write(const std::string& dataDir) {
    prop_write_text(dataDir, "Assets/Pistol.obj", prop_pistol_obj());
    prop_write_text(dataDir, "Assets/Shell.obj", prop_shell_obj());
    qirno_tools::save_and_destroy(*prop_sky_sphere(), dataDir + "/QIRNO/Models/Sphere.qirno");
}

} // namespace demo_assets
