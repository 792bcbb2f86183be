/*
 * Builds each object twice over: as a model with a mesh and material to draw, and as a box or
 * sphere in world space to reason about. The constructor sends every object through `add`, which
 * keeps the two in step; `publish_lights` and `record` then feed a frame, while `blocked` answers
 * shadow questions from the shapes alone. The free functions at the end give one viewpoint in two
 * forms, a library camera and plain matrices, both from the same constants. `destroy` frees models
 * and materials once, however often it is reached.
 */
#include "support/fixture_scene.hpp"
#include "support/test_meshes.hpp"

#include "qirno/materials/builtin_materials.hpp"
#include "qirno/materials/default_material.hpp"
#include "qirno/model/vertex_format_record.hpp"
#include "qirno/render/instance_id_shader.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace qirno_test {
namespace {

struct Vertex {
    double px, py, pz, nx, ny, nz, u, v;
};

// Writes one vertex in the order position, normal, texture coordinate, tangent, to suit the format
// `make_box` begins the buffer with. A new attribute there needs a matching call here.
void put(gm::VertexBuffer vb, const Vertex& p, const QIRNO_Vec3& tangent) {
    gm::vertex_position_3d(vb, p.px, p.py, p.pz);
    gm::vertex_normal(vb, p.nx, p.ny, p.nz);
    gm::vertex_texcoord(vb, p.u, p.v);
    gm::vertex_float4(vb, tangent.X, tangent.Y, tangent.Z, 1.0);
}

// Any unit vector across the normal serves: the fixture's materials have
// flat normal maps.
QIRNO_Vec3 tangent_of(double nx, double ny, double nz) {
    // For a normal along Z the cross-wise vector (-ny, nx, 0) would have no length to normalise,
    // so X is used. A normal of (1, 0, 0) gives (0, 1, 0).
    return std::abs(nz) > 0.9 ? QIRNO_Vec3(1, 0, 0) : QIRNO_Vec3(-ny, nx, 0).Normalize();
}

// A box from (0, 0, 0) - half to + half in model space, six faces of two
// triangles, each face with its own normal.
gm::VertexBuffer make_box(const QIRNO_Vec3& half) {
    const gm::VertexBuffer vb = gm::vertex_create_buffer();
    gm::vertex_begin(vb, qirno::detail::qirno_vformat_default()->Raw);
    const double h[3] = {half.X, half.Y, half.Z};
    for (int axis = 0; axis < 3; ++axis)
        for (int sign = -1; sign <= 1; sign += 2) {
            // The two axes that span the face, taken in cyclic order so that a cross b points
            // along +axis.
            const int a = (axis + 1) % 3, b = (axis + 2) % 3;
            std::array<double, 3> n{0, 0, 0};
            n[axis] = sign;
            const QIRNO_Vec3 tangent = tangent_of(n[0], n[1], n[2]);
            const double corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
            for (const auto& c : corners) {
                std::array<double, 3> p{};
                p[axis] = sign * h[axis];
                p[a] = c[0] * h[a];
                // The extra `sign` mirrors the negative face, so both faces of an axis wind the
                // same way seen from outside. For axis 2, sign -1 and half (1, 1, 1), corner (1,
                // -1) becomes (1, 1, -1).
                p[b] = c[1] * h[b] * sign;
                put(vb, {p[0], p[1], p[2], n[0], n[1], n[2], (c[0] + 1) / 2, (c[1] + 1) / 2}, tangent);
            }
        }
    gm::vertex_end(vb);
    return vb;
}

// The slab test: whether the ray from `o` along the unit `d` meets the box
// within `distance`.
bool ray_hits_box(const QIRNO_Vec3& o, const QIRNO_Vec3& d, const QIRNO_Vec3& lo, const QIRNO_Vec3& hi,
                  double distance) {
    // [t0, t1] is the stretch of ray still inside every slab tested so far. From (0, -5, 1) along
    // +Y, a box from (-1, -1, 0) to (1, 1, 2) leaves [4, 6] for a distance of 10; a distance of 3
    // gives t0 = 4 past t1 = 3, a miss. An origin inside the box counts as a hit.
    double t0 = 0.0, t1 = distance;
    const double os[3] = {o.X, o.Y, o.Z}, ds[3] = {d.X, d.Y, d.Z}, los[3] = {lo.X, lo.Y, lo.Z},
                 his[3] = {hi.X, hi.Y, hi.Z};
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to the slab never crosses its planes, and dividing by the tiny component
        // would be meaningless: it is either between them all along or never.
        if (std::abs(ds[i]) < 1e-12) {
            if (os[i] < los[i] || os[i] > his[i])
                return false;
            continue;
        }
        double a = (los[i] - os[i]) / ds[i], b = (his[i] - os[i]) / ds[i];
        // A negative direction component meets the upper plane first.
        if (a > b)
            std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1)
            return false;
    }
    return true;
}

// Whether the ray meets the sphere in front of its origin within `distance`.
bool ray_hits_sphere(const QIRNO_Vec3& o, const QIRNO_Vec3& d, const QIRNO_Vec3& c, double r, double distance) {
    const QIRNO_Vec3 oc = o.Sub(c);
    // Coefficients of the quadratic in t for |oc + t d| = r. From 5 in front of a unit sphere, a =
    // 1, b = -10 and k = 24, so disc = 4 and the near root is 4.
    const double a = d.Dot(d), b = 2.0 * oc.Dot(d), k = oc.Dot(oc) - r * r;
    const double disc = b * b - 4 * a * k;
    if (disc < 0)
        return false;
    // Only the nearer root is tested, so an origin inside the sphere is no hit, unlike with the
    // box.
    const double t = (-b - std::sqrt(disc)) / (2 * a);
    return t > 0 && t < distance;
}

} // namespace

FixtureScene::FixtureScene(const FixtureOptions& options) {
    // Centred at half its thickness below zero, so that its top face is z = 0. The other objects
    // are raised by their half height to stand on it.
    add("ground", 11, QIRNO_Vec3(15, 15, 0.05), make_box(QIRNO_Vec3(15, 15, 0.05)), gm::make_colour_rgb(190, 190, 180),
        QIRNO_Vec3(0, 0, -0.05));
    add("box", 22, QIRNO_Vec3(1, 1, 1), make_box(QIRNO_Vec3(1, 1, 1)), gm::make_colour_rgb(200, 70, 50),
        QIRNO_Vec3(0, 0, 1));
    add("crate", 33, QIRNO_Vec3(0.75, 0.75, 0.75), make_box(QIRNO_Vec3(0.75, 0.75, 0.75)),
        gm::make_colour_rgb(60, 90, 200), QIRNO_Vec3(3.75, -3.25, 0.75));
    // an id past 2^31, so that picking is shown to read ids unsigned
    FixtureObject& sphere = add("sphere", 4000000000u, QIRNO_Vec3(1, 1, 1), sphere_buffer(1.0, 16, 32),
                                gm::make_colour_rgb(70, 180, 80), QIRNO_Vec3(-3, 2, 1));
    // `add` returns a reference into `objects`, which the next `add` may move, so the radius is
    // set before anything else is added.
    sphere.radius = 1.0;
    // the benchmark's load: small boxes in rows behind the scene
    for (int i = 0; i < options.extra_boxes; ++i) {
        // Rows of 25, one unit apart: i = 27 lands at x = -10, y = 6. The boxes are 0.6 wide, so
        // neighbours do not touch.
        const double x = -12.0 + (i % 25) * 1.0, y = 5.0 + (i / 25) * 1.0;
        add("extra " + std::to_string(i), 1000u + static_cast<std::uint32_t>(i), QIRNO_Vec3(0.3, 0.3, 0.3),
            make_box(QIRNO_Vec3(0.3, 0.3, 0.3)),
            gm::make_colour_rgb(120 + (i * 37) % 120, 120 + (i * 53) % 120, 120 + (i * 71) % 120),
            QIRNO_Vec3(x, y, 0.3));
    }

    sun = std::make_shared<QIRNO_DirectionalLight>(QIRNO_Color(255, 250, 235, 1), QIRNO_Vec3(0.3, -0.9, -1.0));
    sun->CastShadows = true;
    // the whole scene and a little more in one map
    sun->ShadowmapArea = 60.0;
    sun->ShadowmapResolution = 1024.0;
    spot = std::make_shared<QIRNO_SpotLight>(QIRNO_Color(255, 240, 200, 3), QIRNO_Vec3(0, 6, 6), 25.0,
                                             QIRNO_Vec3(0, -1, -1), 30.0, 45.0);
    spot->ShadowmapResolution = 1024.0;
    for (int i = 0; i < options.extra_spot_lights; ++i) {
        // Spreads the lights evenly from x = -10 to 10: three stand at -10, 0 and 10. The `max`
        // keeps a single light from dividing by zero; it stands at -10.
        const double x = -10.0 + 20.0 * i / std::max(1, options.extra_spot_lights - 1);
        extraLights_.push_back(std::make_shared<QIRNO_SpotLight>(QIRNO_Color(200, 200, 255, 1), QIRNO_Vec3(x, 8, 5),
                                                                 15.0, QIRNO_Vec3(0, -0.5, -1), 20.0, 35.0));
    }
}

FixtureScene::~FixtureScene() { destroy(); }

FixtureObject& FixtureScene::add(const std::string& name, std::uint32_t id, const QIRNO_Vec3& half,
                                 gm::VertexBuffer geometry, double colour, const QIRNO_Vec3& position) {
    // A clone, so that the colour, programs and culling set here stay with this object and do not
    // reach the shared default material.
    auto material = std::static_pointer_cast<QIRNO_DefaultMaterial>(qirno::detail::qirno_default_material()->clone());
    material->set_base_opacity(colour, 1.0);
    material->set_shader(QIRNO_ERenderPass::Shadows, qirno::detail::qirno_shader_default_depth());
    material->set_shader(QIRNO_ERenderPass::DepthOnly, qirno::detail::qirno_shader_default_depth());
    material->set_shader(QIRNO_ERenderPass::Id, qirno::detail::qirno_shader_id());
    // both sides, so that no winding question hides a face from the light
    material->Culling = gm::cull_noculling;

    auto model = std::make_shared<QIRNO_Model>();
    auto mesh = std::make_shared<QIRNO_Mesh>(qirno::detail::qirno_vformat_default());
    mesh->VertexBuffer = geometry;
    model->Meshes.push_back(mesh);
    model->Materials = {material};
    model->MaterialCount = 1;
    model->RootNode = std::make_shared<QIRNO_Node>(model);
    // Indexes into the model's own mesh list: 0 is the mesh pushed above. The counts are separate
    // fields and must be kept equal to what is added.
    model->RootNode->Meshes = {0};
    model->RootNode->set_renderable();
    model->NodeCount = 1;

    FixtureObject object;
    object.name = name;
    object.model = std::move(model);
    object.material = std::move(material);
    object.id = id;
    object.position = position;
    // These bounds hold only because `record` places objects by translation alone; a rotation or
    // scale there would part them from the picture. The crate at (3.75, -3.25, 0.75) spans (3, -4,
    // 0) to (4.5, -2.5, 1.5).
    object.boxMin = position.Sub(half);
    object.boxMax = position.Add(half);
    objects.push_back(std::move(object));
    return objects.back();
}

const FixtureObject& FixtureScene::object(const std::string& name) const {
    for (const auto& o : objects)
        if (o.name == name)
            return o;
    throw std::out_of_range("no fixture object " + name);
}

void FixtureScene::publish_lights() const {
    qirno_light_ambient_set_up(QIRNO_Color(70, 75, 90, 1));
    qirno_light_ambient_set_down(QIRNO_Color(40, 38, 35, 1));
    qirno_light_directional_set(sun);
    // Punctual lights are added, not set, so the list is emptied first, or a second call would
    // publish them twice.
    qirno_light_punctual_clear();
    qirno_light_punctual_add(spot);
    for (const auto& light : extraLights_) qirno_light_punctual_add(light);
}

void FixtureScene::record() const {
    for (const auto& o : objects) {
        // Set before `render`, which takes no id argument of its own.
        qirno_set_instance_id(o.id);
        const auto matrix = gm::matrix_build(o.position.X, o.position.Y, o.position.Z, 0, 0, 0, 1, 1, 1);
        o.model->render(nullptr, nullptr, nullptr, &matrix);
    }
    qirno_set_instance_id(0);
}

bool FixtureScene::blocked(const QIRNO_Vec3& point, const QIRNO_Vec3& towardsLight, double distance) const {
    // With a unit direction the ray parameter is a length, so it can be compared with `distance`.
    const QIRNO_Vec3 d = towardsLight.Normalize();
    for (const auto& o : objects) {
        // A point on the ground touches the ground's own box at t = 0 and would always count as
        // blocked.
        if (o.name == "ground")
            continue;
        if (o.radius ? ray_hits_sphere(point, d, o.position, *o.radius, distance)
                     : ray_hits_box(point, d, o.boxMin, o.boxMax, distance))
            return true;
    }
    return false;
}

void FixtureScene::destroy() {
    if (destroyed_)
        return;
    // Lets the destructor follow an explicit call without destroying anything twice. The entries
    // stay in `objects`, but must not be recorded any more.
    destroyed_ = true;
    for (auto& o : objects) {
        o.model->destroy();
        o.material->destroy();
    }
}

std::shared_ptr<QIRNO_Camera> fixture_camera(double aspect) {
    auto camera = std::make_shared<QIRNO_Camera>();
    const QIRNO_Vec3 t = FixtureScene::target(), away = FixtureScene::eye().Sub(t);
    const double horizontal = std::hypot(away.X, away.Y);
    // orbiting puts the eye at Target - Zoom * (cos D cos U, -sin D cos U, sin U)
    camera->Target = t;
    camera->Zoom = away.Length();
    // Solves the orbit formula above for its angles. Here `away` is (-7, -14.5, 10.5), which gives
    // a Zoom of about 19.22, a Direction of about -64.2 and a DirectionUp of about -33.1 degrees.
    camera->Direction = std::atan2(away.Y, -away.X) * 180.0 / M_PI;
    camera->DirectionUp = -std::atan2(away.Z, horizontal) * 180.0 / M_PI;
    camera->Fov = FixtureScene::fov;
    camera->AspectRatio = aspect;
    camera->ZNear = FixtureScene::znear;
    camera->ZFar = FixtureScene::zfar;
    camera->AudioListener = false;
    camera->update(0.0);
    return camera;
}

std::vector<double> fixture_view_matrix() {
    const QIRNO_Vec3 e = FixtureScene::eye(), t = FixtureScene::target();
    return gm::matrix_build_lookat(e.X, e.Y, e.Z, t.X, t.Y, t.Z, 0, 0, 1);
}

std::vector<double> fixture_projection_matrix(double aspect) {
    // With both signs turned, the vertical scale becomes negative while the horizontal one, their
    // quotient, stays positive: the picture flips top to bottom only.
    return gm::matrix_build_projection_perspective_fov(-FixtureScene::fov, -aspect, FixtureScene::znear,
                                                       FixtureScene::zfar);
}

QIRNO_Vec2 fixture_project(const QIRNO_Vec3& world, int width, int height) {
    // Points are row vectors here, so the view comes first in the product and element (r, c) is at
    // r * 4 + c. The cast keeps the aspect from being an integer division.
    const auto vp = gm::matrix_multiply(fixture_view_matrix(), fixture_projection_matrix(double(width) / height));
    const double v[4] = {world.X, world.Y, world.Z, 1.0};
    double clip[4] = {0, 0, 0, 0};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) clip[c] += v[r] * vp[r * 4 + c];
    // Row 0 is on top without turning y round, because the projection has flipped it already. A
    // clip x of 1, y of -1 and w of 4 on 800 x 600 lands at (500, 225). The point must lie in
    // front of the eye, as w is not checked.
    return QIRNO_Vec2((clip[0] / clip[3] * 0.5 + 0.5) * width, (clip[1] / clip[3] * 0.5 + 0.5) * height);
}

} // namespace qirno_test
