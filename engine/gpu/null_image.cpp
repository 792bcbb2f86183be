/*
 * Fills queued triangles into an image's bytes on the CPU. flush takes the waiting draws in order,
 * first flushing the image each one samples, and hands every three corners to fill_triangle, which
 * projects them, walks their bounding box and puts each covered pixel through texture, alpha test,
 * fog, depth and blending. Colour and depth storage appear at the first write; until then texel
 * answers from the fill value. replaces_all uses the same projection and culling helpers as the
 * filling, so both judge a corner's place and a triangle's winding alike.
 */
#include "engine/gpu/null_image.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gm::detail {
namespace {

// The weight for channel c of one side of the blend; c == 3 is alpha. src and dst hold channels in
// 0..1, so the inverse factors stay in 0..1 as well.
double blend_factor(int factor, const std::array<double, 4>& src, const std::array<double, 4>& dst, std::size_t c) {
    switch (factor) {
    case bm_zero: return 0.0;
    case bm_one: return 1.0;
    case bm_src_colour: return src[c];
    case bm_inv_src_colour: return 1.0 - src[c];
    case bm_src_alpha: return src[3];
    case bm_inv_src_alpha: return 1.0 - src[3];
    case bm_dest_alpha: return dst[3];
    case bm_inv_dest_alpha: return 1.0 - dst[3];
    case bm_dest_colour: return dst[c];
    case bm_inv_dest_colour: return 1.0 - dst[c];
    // The saturating factor, and the answer for any value not listed above: source alpha 0.8 over
    // destination alpha 0.5 gives min(0.8, 0.5) = 0.5 for a colour channel, and 1 for alpha.
    default: return c == 3 ? 1.0 : std::min(src[3], 1.0 - dst[3]);
    }
}

bool depth_passes(int zfunc, double z, double stored) {
    switch (zfunc) {
    case cmpfunc_never: return false;
    case cmpfunc_less: return z < stored;
    case cmpfunc_equal: return z == stored;
    case cmpfunc_lessequal: return z <= stored;
    case cmpfunc_greater: return z > stored;
    case cmpfunc_notequal: return z != stored;
    case cmpfunc_greaterequal: return z >= stored;
    default: return true;
    }
}

// size must be at least 1: zero would divide by zero when repeating and give clamp a reversed
// range otherwise. sample turns empty textures away before it gets here.
int wrap(int i, int size, bool repeat) {
    if (repeat) {
        // The remainder takes the sign of i, so a negative one is moved up by size: for size 4, i
        // = -1 gives -1 and then 3, the last texel.
        const int m = i % size;
        return m < 0 ? m + size : m;
    }
    return std::clamp(i, 0, size - 1);
}

// A texel index from a coordinate, clamped before the cast so that a
// coordinate far outside any int stays defined.
int texel_index(double v) { return static_cast<int>(std::clamp(std::floor(v), -1e9, 1e9)); }

std::array<double, 4> sample(const NullPixels* texture, const GpuSamplerState& sampler, double u, double v) {
    // White is neutral in the later multiplication, which leaves the vertex colour as it is.
    if (!texture)
        return {1, 1, 1, 1};
    // NaN would pass through the clamp in texel_index and make the cast to int undefined, so
    // non-finite coordinates end here as transparent black.
    if (texture->width == 0 || texture->height == 0 || !std::isfinite(u) || !std::isfinite(v))
        return {0, 0, 0, 0};
    const auto texel = [&](int x, int y) {
        const std::uint8_t* t =
            texture->texel(wrap(x, texture->width, sampler.repeat), wrap(y, texture->height, sampler.repeat));
        return std::array<double, 4>{t[0] / 255.0, t[1] / 255.0, t[2] / 255.0, t[3] / 255.0};
    };
    const double x = u * texture->width;
    const double y = v * texture->height;
    if (!sampler.filter)
        return texel(texel_index(x), texel_index(y));
    // Texel centres lie at half units, hence the shift by 0.5. With width 4 and u = 0.5, x is 2.0,
    // x0 is 1 and ax is 0.5: an even mix of texels 1 and 2. Neighbours past the edge go through
    // wrap too.
    const int x0 = texel_index(x - 0.5), y0 = texel_index(y - 0.5);
    const double ax = x - 0.5 - x0, ay = y - 0.5 - y0;
    const auto t00 = texel(x0, y0), t10 = texel(x0 + 1, y0), t01 = texel(x0, y0 + 1), t11 = texel(x0 + 1, y0 + 1);
    std::array<double, 4> out{};
    for (std::size_t k = 0; k < 4; ++k)
        out[k] = (t00[k] * (1 - ax) + t10[k] * ax) * (1 - ay) + (t01[k] * (1 - ax) + t11[k] * ax) * ay;
    return out;
}

// A handle that refers to the image, so passing it by value still writes to the same pixels. x and
// y must already lie inside the image.
struct Writable {
    NullPixels& image;
    std::uint8_t* colour_at(int x, int y) {
        // Empty storage means that every pixel equals fill. Before one pixel can differ, all the
        // others need that value written out.
        if (image.rgba.empty()) {
            image.rgba.resize(image.pixels() * 4);
            for (std::size_t i = 0; i < image.pixels(); ++i) std::memcpy(&image.rgba[i * 4], image.fill.data(), 4);
        }
        return &image.rgba[index(x, y) * 4];
    }
    float& depth_at(int x, int y) {
        // Reached from depth-tested draws alone, so an image drawn without the depth test gets no
        // depth storage here.
        if (image.depth.empty())
            image.depth.assign(image.pixels(), image.fill_depth);
        return image.depth[index(x, y)];
    }
    std::size_t index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x);
    }
};

// Twice the signed area of a triangle on screen; positive is clockwise, row
// 0 being the top.
double twice_area(double x0, double y0, double x1, double y1, double x2, double y2) {
    // For (0,0), (4,0), (0,4) this is 4 * 4 - 0 * 0 = 16, twice the area of 8. Swapping two
    // corners flips the sign.
    return (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
}

bool culled(int cull_mode, double area) {
    // Relies on twice_area's sign. Any other mode culls nothing.
    return (cull_mode == cull_clockwise && area > 0) || (cull_mode == cull_counterclockwise && area < 0);
}

// A corner in pixels (row 0 the top) and depth; false behind the eye.
bool to_screen(const NullVertex& v, const NullDrawJob& job, double& x, double& y, double& z, double& inv_w) {
    // Written as a negated comparison so that a NaN w is refused along with zero and negative
    // ones.
    const double w = v.clip[3];
    if (!(w > 0.0))
        return false;
    inv_w = 1.0 / w;
    // on the grid of 1/256 pixel a rasteriser snaps corners to, so that an
    // edge meant to pass through pixel centres does
    x = std::round((v.clip[0] * inv_w + 1.0) * 0.5 * job.viewport_width * 256.0) / 256.0;
    // There is no flip: clip y = -w lands on row 0 and clip y = w on the bottom edge. Depth is
    // passed on unclamped for the callers to judge.
    y = std::round((v.clip[1] * inv_w + 1.0) * 0.5 * job.viewport_height * 256.0) / 256.0;
    z = v.clip[2] * inv_w;
    return true;
}

void fill_triangle(Writable target, const NullDrawJob& job, const NullVertex* const* v) {
    std::array<double, 3> sx{}, sy{}, sz{}, inv_w{};
    for (std::size_t k = 0; k < 3; ++k)
        if (!to_screen(*v[k], job, sx[k], sy[k], sz[k], inv_w[k]))
            return;
    // A zero area would divide by zero when the edge values become weights below.
    const double area = twice_area(sx[0], sy[0], sx[1], sy[1], sx[2], sy[2]);
    if (area == 0.0 || !std::isfinite(area) || culled(job.cull_mode, area))
        return;

    // The viewport sets the scale of the corners but may be larger than the image, so pixels are
    // bounded by the smaller of the two.
    const int width = std::min(job.viewport_width, target.image.width);
    const int height = std::min(job.viewport_height, target.image.height);
    if (width <= 0 || height <= 0)
        return;
    // clamped before the cast: a corner may lie far outside any int
    const auto column = [&](double c) { return static_cast<int>(std::clamp(c, 0.0, double(width - 1))); };
    const auto row = [&](double r) { return static_cast<int>(std::clamp(r, 0.0, double(height - 1))); };
    // Inclusive bounds of the pixels to try. A triangle wholly off one side collapses onto the
    // border pixels, where the edge tests reject it.
    const int x0 = column(std::floor(std::min({sx[0], sx[1], sx[2]})));
    const int x1 = column(std::ceil(std::max({sx[0], sx[1], sx[2]})));
    const int y0 = row(std::floor(std::min({sy[0], sy[1], sy[2]})));
    const int y1 = row(std::ceil(std::max({sy[0], sy[1], sy[2]})));

    // edge k faces corner k; the top-left rule gives a pixel centre on an
    // edge shared by two triangles to exactly one of them
    const double sign = area > 0 ? 1.0 : -1.0;
    // Each edge function is ex * x + ey * y + ec. Multiplying by sign makes it positive inside for
    // either winding; it is zero on the edge and equals |area| at the facing corner.
    std::array<double, 3> ex{}, ey{}, ec{};
    std::array<bool, 3> inclusive{};
    for (std::size_t k = 0; k < 3; ++k) {
        const std::size_t i = (k + 1) % 3, j = (k + 2) % 3;
        ex[k] = sign * (sy[i] - sy[j]);
        ey[k] = sign * (sx[j] - sx[i]);
        ec[k] = -(ex[k] * sx[i] + ey[k] * sy[i]);
        // ex > 0 means the inside lies to the right, a left edge; ex == 0 with ey > 0 means it
        // lies below, a top edge. A neighbour across the edge sees both signs reversed, so one of
        // the two owns the centre.
        inclusive[k] = ex[k] > 0 || (ex[k] == 0 && ey[k] > 0);
    }
    const double total = std::abs(area);
    // With equal w at the three corners the screen weights are already right, and the correction
    // below can be skipped.
    const bool perspective = inv_w[0] != inv_w[1] || inv_w[0] != inv_w[2];

    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            std::array<double, 3> p{};
            bool inside = true;
            // Stops at the first failed edge, so p is complete only when inside holds. For (0,0),
            // (4,0), (0,4) the centre (0.5, 0.5) gives 12, 2 and 2 out of 16: weights 0.75, 0.125
            // and 0.125.
            for (std::size_t k = 0; k < 3 && inside; ++k) {
                const double e = ex[k] * px + ey[k] * py + ec[k];
                inside = e > 0 || (e == 0 && inclusive[k]);
                p[k] = e / total;
            }
            if (!inside)
                continue;
            // Depth after the division by w is linear on screen, so it needs the plain weights and
            // must be computed before they are corrected for perspective.
            const double z = p[0] * sz[0] + p[1] * sz[1] + p[2] * sz[2];
            if (z < 0.0 || z > 1.0)
                continue; // outside the view volume's depth
            if (perspective) {
                // Colour, texture coordinate and fog are linear before the division by w. Halfway
                // between corners with w 1 and w 3, q is 2/3 and the weights become 0.75 and 0.25,
                // favouring the nearer corner.
                const double q = p[0] * inv_w[0] + p[1] * inv_w[1] + p[2] * inv_w[2];
                for (std::size_t k = 0; k < 3; ++k) p[k] = p[k] * inv_w[k] / q;
            }
            const auto base =
                sample(job.texture.get(), job.sampler, p[0] * v[0]->uv[0] + p[1] * v[1]->uv[0] + p[2] * v[2]->uv[0],
                       p[0] * v[0]->uv[1] + p[1] * v[1]->uv[1] + p[2] * v[2]->uv[1]);
            std::array<double, 4> colour{};
            for (std::size_t k = 0; k < 4; ++k)
                colour[k] = (p[0] * v[0]->colour[k] + p[1] * v[1]->colour[k] + p[2] * v[2]->colour[k]) * base[k];
            // Comes before the depth step so that a rejected pixel leaves no depth behind. Alpha
            // equal to the reference is rejected too.
            if (job.alphatest_enable && colour[3] <= double(job.alphatest_ref))
                continue;
            // Fog 0 keeps the colour and 1 replaces it; alpha is left alone.
            if (job.fog_enable) {
                const double fog = p[0] * v[0]->fog + p[1] * v[1]->fog + p[2] * v[2]->fog;
                for (std::size_t k = 0; k < 3; ++k) colour[k] += (job.fog_colour[k] - colour[k]) * fog;
            }
            // Without the depth test nothing is written to depth either, whatever zwrite_enable
            // says. replaces_all and its caller depend on this.
            if (job.ztest_enable) {
                float& stored = target.depth_at(x, y);
                if (!depth_passes(job.zfunc, z, stored))
                    continue;
                if (job.zwrite_enable)
                    stored = static_cast<float>(z);
            }
            std::uint8_t* pixel = target.colour_at(x, y);
            std::array<double, 4> out = colour;
            if (job.blend_enable) {
                // dst is copied out before any channel is stored, since the factors for each
                // channel may need the old alpha.
                std::array<double, 4> src{}, dst{};
                for (std::size_t k = 0; k < 4; ++k) {
                    src[k] = std::clamp(colour[k], 0.0, 1.0);
                    dst[k] = pixel[k] / 255.0;
                }
                for (std::size_t k = 0; k < 4; ++k) {
                    const bool alpha = k == 3;
                    // Alpha has its own pair of factors. Source 1 over destination 0 with source
                    // alpha 0.25 and the usual alpha factors gives 0.25, stored as 64.
                    out[k] = src[k] * blend_factor(alpha ? job.blend[2] : job.blend[0], src, dst, k) +
                             dst[k] * blend_factor(alpha ? job.blend[3] : job.blend[1], src, dst, k);
                }
            }
            for (std::size_t k = 0; k < 4; ++k)
                if (job.colour_write[k])
                    pixel[k] = null_unorm8(out[k]);
        }
}

} // namespace

// Negative sizes become 0, which keeps pixels() from wrapping round to a huge count.
NullPixels::NullPixels(int w, int h) : width(std::max(w, 0)), height(std::max(h, 0)) {}

const std::uint8_t* NullPixels::texel(int x, int y) const {
    // The pointer leads into this image and lasts until its storage changes. Coordinates are not
    // checked, so callers wrap or bound them first.
    if (rgba.empty())
        return fill.data();
    return &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4];
}

void NullPixels::flush() {
    // taken first: filling reads other images, never adds to this one
    const std::vector<NullDrawJob> jobs = std::move(pending);
    pending.clear();
    pending_bytes = 0;
    for (const NullDrawJob& job : jobs) {
        // texel knows nothing of waiting draws, so the sampled image has to be filled before
        // sample reads it. This recurses through whatever that image's own draws sample.
        if (job.texture)
            job.texture->flush();
        for (std::size_t i = 0; i + 2 < job.corners.size(); i += 3) {
            const NullVertex* corners[3] = {&job.corners[i], &job.corners[i + 1], &job.corners[i + 2]};
            fill_triangle(Writable{*this}, job, corners);
        }
    }
}

void NullPixels::wait(NullDrawJob job) {
    // Counted before the move takes the corners away, and by capacity because spare room occupies
    // memory too.
    pending_bytes += job.corners.capacity() * sizeof(NullVertex);
    pending.push_back(std::move(job));
    if (pending.size() >= null_waiting_draws_max || pending_bytes > null_waiting_bytes_max)
        flush();
}

// Cautious by design: false merely means the old picture has to be kept, while a wrong true would
// lose it. Fog needs no check, as it alters the new colour alone.
bool NullDrawJob::replaces_all(int width, int height) const {
    if (blend_enable || alphatest_enable || ztest_enable || corners.size() != 6 || viewport_width != width ||
        viewport_height != height)
        return false;
    for (const bool written : colour_write)
        if (!written)
            return false;
    std::array<double, 6> x{}, y{};
    for (std::size_t k = 0; k < 6; ++k) {
        // The same snapping as in fill_triangle, so equal corners compare exactly equal below.
        double z = 0, inv_w = 0;
        if (!to_screen(corners[k], *this, x[k], y[k], z, inv_w) || z < 0.0 || z > 1.0)
            return false;
    }
    // the rectangle's four corners, each a corner of a triangle
    const double left = *std::min_element(x.begin(), x.end()), right = *std::max_element(x.begin(), x.end());
    const double top = *std::min_element(y.begin(), y.end()), bottom = *std::max_element(y.begin(), y.end());
    if (left > 0 || top > 0 || right < width || bottom < height)
        return false;
    int corner_mask[2] = {0, 0};
    for (std::size_t k = 0; k < 6; ++k) {
        const bool at_left = x[k] == left, at_right = x[k] == right, at_top = y[k] == top, at_bottom = y[k] == bottom;
        if (!(at_left || at_right) || !(at_top || at_bottom))
            return false;
        // Bit 0 is top left, 1 top right, 2 bottom left and 3 bottom right; k / 3 picks the
        // triangle.
        corner_mask[k / 3] |= 1 << (int(at_right) + 2 * int(at_bottom));
    }
    // each triangle three of the four corners, the two missing ones opposite,
    // so that they meet on a diagonal; and neither culled
    const auto missing = [](int mask) {
        // Mask 7 lacks corner 3, since 7 | 8 is 15. A triangle that repeats a corner lacks two, so
        // no single bit completes it and -1 comes back.
        for (int corner = 0; corner < 4; ++corner)
            if ((mask | (1 << corner)) == 15 && mask != 15)
                return corner;
        return -1;
    };
    const int a = missing(corner_mask[0]), b = missing(corner_mask[1]);
    // Opposite corners are 0 and 3, or 1 and 2, and both pairs give 3 under exclusive or; corners
    // along one side give 1 or 2.
    if (a < 0 || b < 0 || (a ^ b) != 3)
        return false;
    if (cull_mode == cull_noculling)
        return true;
    // One culled half would leave the old picture showing there, so both must survive.
    for (std::size_t t = 0; t < 2; ++t) {
        const std::size_t i = t * 3;
        if (culled(cull_mode, twice_area(x[i], y[i], x[i + 1], y[i + 1], x[i + 2], y[i + 2])))
            return false;
    }
    return true;
}

std::uint8_t null_unorm8(double channel) {
    // Clamped first so the result fits a byte, then rounded to nearest: 0.5 becomes 127.5 and is
    // stored as 128.
    return static_cast<std::uint8_t>(std::lround(std::clamp(channel, 0.0, 1.0) * 255.0));
}

} // namespace gm::detail
