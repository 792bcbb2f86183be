/*
 * Turns TrueType files into glyph atlases with FreeType, then measures text and draws it as
 * textured triangles. The default font and asset fonts are loaded by find on first use, others by
 * font_add; the registry in the graphics state keeps their atlas pixels, and the first draw with a
 * font uploads them. Drawing and measuring both start at current_font and share layout_lines, so
 * measured lines break where drawn ones do. The current font and the two alignments are shared
 * state that the setters change and draw_lines reads.
 */
#include "engine/gpu/font.hpp"
#include "engine/gpu/recorder.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "engine/core/error.hpp"
#include "engine/core/asset_files.hpp"
#include "engine/core/asset_manifest.hpp"
#include "engine/core/regular_file.hpp"
#include "engine/gpu/backend/colour_bits.hpp"
#include "engine/gpu/draw.hpp"
#include "engine/gpu/draw_2d.hpp"
#include "engine/gpu/graphics_startup.hpp"
#include "engine/gpu/graphics_state.hpp"

namespace gm {
namespace {

// Loaded when find is asked for the none handle. When it cannot be read, find throws, since there
// is no further font to fall back to.
constexpr const char* default_font_file = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr double default_font_size = 14.0;
using detail::FontData;
using detail::Glyph;

detail::FontRegistry& registry() { return detail::graphics_state().fonts; }

[[noreturn]] void atlas_too_large(const std::string& path, double size, int width, int height, int largest) {
    throw Error("font_add: the glyphs of " + path + " at size " + std::to_string(std::lround(size)) +
                " need an atlas " + std::to_string(width) + " pixels wide and " + std::to_string(height) +
                " high, past the device's largest texture size of " + std::to_string(largest) +
                ": use a smaller size or fewer characters");
}

// Rasterises the range into one atlas; empty when the file is not a font.
// An atlas higher than `largest` (when above 0) is a gm::Error, raised before
// the atlas is allocated.
std::optional<FontData> load(const std::string& path, double size, std::uint32_t first, std::uint32_t last,
                             int largest = 0) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library))
        return std::nullopt;
    // read here rather than opened by FreeType, which would wait on a FIFO;
    // the bytes outlive the face made over them, and a file past the size of
    // any font is no font, refused before it is read
    std::vector<std::uint8_t> file;
    FT_Face face = nullptr;
    if (detail::read_regular_file_within(path, file, detail::asset_media_bytes_max) != detail::ReadFault::none ||
        FT_New_Memory_Face(library, file.data(), static_cast<FT_Long>(file.size()), 0, &face)) {
        // No face exists on this path, so only the library is released.
        FT_Done_FreeType(library);
        return std::nullopt;
    }
    // FreeType takes whole pixels here: 13.6 becomes 14, and 0 becomes 1.
    const auto pixels = static_cast<FT_UInt>(std::clamp(std::lround(size), 1L, 512L));
    FT_Set_Pixel_Sizes(face, 0, pixels);
    std::optional<FontData> font(std::in_place);
    // FreeType gives these metrics in 64ths of a pixel, so the shift by 6 yields whole pixels. The
    // descender is negative below the baseline, so subtracting it adds its depth: 832 and -192
    // give an ascender of 13 and a line height of 1024 >> 6 = 16.
    font->ascender = static_cast<int>(face->size->metrics.ascender >> 6);
    font->line_height = static_cast<int>((face->size->metrics.ascender - face->size->metrics.descender) >> 6);

    // shelf packing into a 512-pixel-wide atlas, one pixel apart
    struct Bitmap {
        std::uint32_t code;
        Glyph glyph;
        std::vector<std::uint8_t> coverage;
    };
    // Coverage is copied out of each glyph because FreeType reuses the slot at the next
    // FT_Load_Char, and the atlas cannot be allocated until its final width and height are known.
    std::vector<Bitmap> bitmaps;
    // a glyph wider than the atlas widens it, so that no row runs into the next
    int atlas_width = 512;
    int pen_x = 1, pen_y = 1, shelf = 0;
    for (std::uint32_t code = first; code <= last; ++code) {
        // A code whose load fails gets no entry in `glyphs`; it then measures as zero wide and is
        // not drawn.
        if (FT_Load_Char(face, code, FT_LOAD_RENDER))
            continue;
        const FT_GlyphSlot slot = face->glyph;
        Bitmap b;
        b.code = code;
        b.glyph.width = static_cast<int>(slot->bitmap.width);
        b.glyph.height = static_cast<int>(slot->bitmap.rows);
        b.glyph.bearing_x = slot->bitmap_left;
        b.glyph.bearing_y = slot->bitmap_top;
        // The advance is also in 64ths of a pixel, but its fraction is kept: 474 becomes 7.40625.
        b.glyph.advance = static_cast<double>(slot->advance.x) / 64.0;
        atlas_width = std::max(atlas_width, b.glyph.width + 2);
        // Starts a new row when the glyph and its one-pixel gap would pass the edge: at pen_x 505
        // a width of 10 needs 516 of 512, so it goes to x 1 below the tallest glyph of the row. A
        // 600-pixel glyph has just widened the atlas to 602, which 1 + 600 + 1 fits exactly.
        // Places already given stay valid because the width only grows.
        if (pen_x + b.glyph.width + 1 > atlas_width) {
            pen_x = 1;
            pen_y += shelf + 1;
            shelf = 0;
        }
        b.glyph.x = pen_x;
        b.glyph.y = pen_y;
        pen_x += b.glyph.width + 1;
        shelf = std::max(shelf, b.glyph.height);
        for (int row = 0; row < b.glyph.height; ++row) {
            // Rows are stepped by `pitch`, since FreeType may pad them past the glyph's width.
            // Only `width` bytes of each are kept, so a pixel is later found at row * width + col.
            const unsigned char* src = slot->bitmap.buffer + static_cast<std::ptrdiff_t>(row) * slot->bitmap.pitch;
            b.coverage.insert(b.coverage.end(), src, src + b.glyph.width);
        }
        bitmaps.push_back(std::move(b));
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    font->atlas_width = atlas_width;
    font->atlas_height = pen_y + shelf + 1;
    // The face and library are already released, so the throw leaves neither open. With `largest`
    // at 0 nothing is checked here, and draw_lines does it before the upload.
    if (largest > 0 && (font->atlas_width > largest || font->atlas_height > largest))
        atlas_too_large(path, size, font->atlas_width, font->atlas_height, largest);
    font->atlas.assign(static_cast<std::size_t>(font->atlas_width) * font->atlas_height * 4, 0);
    // Every pixel is white and only alpha carries the glyph's coverage, so the vertex colour alone
    // can tint the text. Pixels between glyphs keep alpha 0.
    for (std::size_t i = 0; i < font->atlas.size(); i += 4)
        font->atlas[i] = font->atlas[i + 1] = font->atlas[i + 2] = 255;
    for (const Bitmap& b : bitmaps) {
        for (int row = 0; row < b.glyph.height; ++row)
            for (int col = 0; col < b.glyph.width; ++col) {
                // Four bytes a pixel, alpha last: in a 512-wide atlas the first pixel of a glyph
                // at (1, 1) has its alpha at (1 * 512 + 1) * 4 + 3 = 2055.
                const std::size_t at =
                    (static_cast<std::size_t>(b.glyph.y + row) * font->atlas_width + b.glyph.x + col) * 4 + 3;
                font->atlas[at] = b.coverage[static_cast<std::size_t>(row) * b.glyph.width + col];
            }
        font->glyphs[b.code] = b.glyph;
    }
    return font;
}

// Looks the font up, loading the default font or an asset font the first time it is asked for and
// keeping it under its id. Null means no such font; a font that should exist but cannot be read is
// an Error instead. Ids from first_added_font up belong to font_add and are never loaded here.
FontData* find(Font font) {
    auto& reg = registry();
    if (font.id >= detail::first_added_font)
        return reg.added.find(font.id);
    if (auto it = reg.assets.find(font.id); it != reg.assets.end())
        return &it->second;
    if (font.is_none()) {
        auto data = load(default_font_file, default_font_size, 32, 126);
        if (!data)
            throw Error(std::string("the default font ") + default_font_file + " cannot be read");
        return &(reg.assets[font.id] = std::move(*data));
    }
    for (const AssetEntry& entry : detail::asset_manifest_of_kind("font"))
        if (entry.index == font.id && !entry.files.empty()) {
            const std::string path = data_directory() + "/" + entry.files[0];
            detail::asset_file_check("font " + entry.name, path, detail::asset_media_bytes_max);
            auto data = load(path, entry.size > 0 ? entry.size : 14.0, 32, 126);
            if (!data)
                throw Error("font " + entry.name + ": " + entry.files[0] + " cannot be read as a font");
            return &(reg.assets[font.id] = std::move(*data));
        }
    return nullptr;
}

// The font that drawing and measuring use. The fallback cannot give null, because find either
// returns the default font or throws. The registry is changed too, so draw_get_font then reports
// the default font.
FontData& current_font() {
    Font font = registry().current;
    FontData* data = find(font);
    if (!data) {
        // the font was deleted under us: fall back to the default
        registry().current = Font{};
        data = find(Font{});
    }
    return *data;
}

// Decodes UTF-8; malformed bytes are taken one by one.
std::vector<std::uint32_t> decode(const std::string& text) {
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte tells how many bytes follow, and the mask below keeps its payload bits. C3
        // A9 has one extra byte: C3 & 1F is 3, and 3 * 64 + 29 hex (41) is 233, the code of é.
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        // A sequence cut off by the end of the text is not read past it; its lead byte becomes a
        // character by itself.
        if (i + static_cast<std::size_t>(extra) >= text.size())
            extra = 0;
        std::uint32_t code = extra == 0 ? c : (c & (0x3F >> extra));
        for (int k = 1; k <= extra; ++k)
            code = (code << 6) | (static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]) & 0x3F);
        out.push_back(code);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

// A code outside the loaded range has no width, in keeping with draw_lines, which skips it.
double advance_of(const FontData& font, std::uint32_t code) {
    const auto it = font.glyphs.find(code);
    return it == font.glyphs.end() ? 0.0 : it->second.advance;
}

double line_width(const FontData& font, const std::vector<std::uint32_t>& line) {
    double w = 0.0;
    for (std::uint32_t code : line) w += advance_of(font, code);
    return w;
}

// Splits at "\n" and, when `wrap` > 0, at the last space that keeps a line
// within `wrap` pixels. The widths run along with the text, so a long line
// costs one pass; each sum adds the same advances in the same order as
// line_width, so a cut falls where measuring the line whole would put it.
std::vector<std::vector<std::uint32_t>> layout_lines(const FontData& font, const std::string& text, double wrap) {
    // There is one line from the start, so an empty text still measures one line high, and a final
    // "\n" adds an empty line that counts as well.
    std::vector<std::vector<std::uint32_t>> lines(1);
    double width = 0.0;                    // of the current line
    double after_space = 0.0;              // of its characters after its last space
    std::size_t space = std::string::npos; // the index of that space
    for (std::uint32_t code : decode(text)) {
        if (code == '\n') {
            lines.emplace_back();
            width = after_space = 0.0;
            space = std::string::npos;
            continue;
        }
        if (code == '\r')
            continue;
        auto& line = lines.back();
        const double advance = advance_of(font, code);
        line.push_back(code);
        width += advance;
        if (code == ' ') {
            space = line.size() - 1;
            after_space = 0.0;
        } else {
            after_space += advance;
        }
        // Cuts at the last space, which is dropped. With advances of 10 and a wrap of 50, "aaa
        // bbb" reaches 60 at the second b: the line becomes "aaa", and "bb" starts the next one
        // with after_space, 20, as its width. A word without a space before it stays whole, even
        // when wider than `wrap`. `line` must not be used after the push_back, which may move the
        // lines.
        if (wrap > 0 && width > wrap && space != std::string::npos) {
            std::vector<std::uint32_t> rest(line.begin() + static_cast<std::ptrdiff_t>(space) + 1, line.end());
            line.erase(line.begin() + static_cast<std::ptrdiff_t>(space), line.end());
            lines.push_back(std::move(rest));
            width = after_space;
            space = std::string::npos;
        }
    }
    return lines;
}

// Only a negative separation means the font's own height; 0 is taken as given and puts all lines
// at the same place.
double separation_of(const FontData& font, double separation) { return separation < 0 ? font.line_height : separation; }

// Lays the text out, places its box by the alignment, and builds two triangles per visible glyph,
// sent as one draw. The box serves the vertical placement and the colour blend; horizontally each
// line is aligned again by its own width.
void draw_lines(double x, double y, const std::string& text, double separation, double wrap, const double colours[4],
                double alpha) {
    FontData& font = current_font();
    const auto lines = layout_lines(font, text, wrap);
    const double step = separation_of(font, separation);
    const double total_height = step * static_cast<double>(lines.size());
    double box_width = 0.0;
    for (const auto& line : lines) box_width = std::max(box_width, line_width(font, line));
    const auto& reg = registry();
    double top = y;
    if (reg.valign == fa_middle)
        top -= std::floor(total_height / 2);
    else if (reg.valign == fa_bottom)
        top -= total_height;
    double box_left = x;
    if (reg.halign == fa_center)
        box_left -= std::floor(box_width / 2);
    else if (reg.halign == fa_right)
        box_left -= box_width;

    // colour at a point of the text's box, from the four corner colours
    auto colour_at = [&](double px, double py) {
        // The point's place in the box as fractions, clamped because a glyph may reach outside its
        // advance box. An empty box gives 0 instead of a division by zero.
        const double u = box_width > 0 ? std::clamp((px - box_left) / box_width, 0.0, 1.0) : 0.0;
        const double v = total_height > 0 ? std::clamp((py - top) / total_height, 0.0, 1.0) : 0.0;
        std::int64_t out = 0;
        for (int channel = 0; channel < 3; ++channel) {
            auto byte = [&](double c) { return double((detail::colour_bits(c) >> (8 * channel)) & 0xFF); };
            // Each colour byte is blended along the top and bottom edges, then between them. The
            // corners run clockwise from top left, so the bottom edge goes from index 3 to index
            // 2. With top bytes 0 and 200, the middle of the top edge gets 100.
            const double upper = byte(colours[0]) + (byte(colours[1]) - byte(colours[0])) * u;
            const double lower = byte(colours[3]) + (byte(colours[2]) - byte(colours[3])) * u;
            out |= std::llround(upper + (lower - upper) * v) << (8 * channel);
        }
        return out;
    };

    std::vector<detail::Vertex2D> vertices;
    const double tw = font.atlas_width, th = font.atlas_height;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const double width = line_width(font, lines[i]);
        double pen = x;
        if (reg.halign == fa_center)
            pen -= std::floor(width / 2);
        else if (reg.halign == fa_right)
            pen -= width;
        pen = std::round(pen);
        const double baseline = std::round(top + step * static_cast<double>(i)) + font.ascender;
        for (std::uint32_t code : lines[i]) {
            const auto it = font.glyphs.find(code);
            if (it == font.glyphs.end())
                continue;
            const Glyph& g = it->second;
            if (g.width > 0 && g.height > 0) {
                // Glyphs sit on whole pixels so that atlas pixels match screen pixels, while `pen`
                // itself keeps the fraction of the advances, so rounding does not add up along the
                // line.
                const double gx0 = std::round(pen) + g.bearing_x, gy0 = baseline - g.bearing_y;
                const double gx1 = gx0 + g.width, gy1 = gy0 + g.height;
                const double u0 = g.x / tw, v0 = g.y / th, u1 = (g.x + g.width) / tw, v1 = (g.y + g.height) / th;
                const detail::Vertex2D tl = detail::vertex_2d(gx0, gy0, colour_at(gx0, gy0), alpha, u0, v0);
                const detail::Vertex2D tr = detail::vertex_2d(gx1, gy0, colour_at(gx1, gy0), alpha, u1, v0);
                const detail::Vertex2D br = detail::vertex_2d(gx1, gy1, colour_at(gx1, gy1), alpha, u1, v1);
                const detail::Vertex2D bl = detail::vertex_2d(gx0, gy1, colour_at(gx0, gy1), alpha, u0, v1);
                vertices.insert(vertices.end(), {tl, tr, bl, tr, br, bl});
            }
            pen += g.advance;
        }
    }
    // Text with nothing visible, such as spaces only, ends here: no texture is made and nothing is
    // recorded.
    if (vertices.empty())
        return;
    // Made by the first draw with this font, and again after fonts_shutdown has cleared the id.
    if (font.texture.is_none()) {
        detail::Device& device = detail::gpu_device("draw_text");
        // a font added before the context was started is measured here
        if (font.atlas_height > device.max_texture_size() || font.atlas_width > device.max_texture_size())
            throw Error("draw_text: the current font's atlas of " + std::to_string(font.atlas_width) + "x" +
                        std::to_string(font.atlas_height) + " passes the device's largest texture size of " +
                        std::to_string(device.max_texture_size()));
        font.texture = device.create_texture(font.atlas_width, font.atlas_height, 1);
        device.upload_texture(font.texture, font.atlas.data());
    }
    detail::draw_vertices("draw_text", detail::Primitive::Triangles, vertices.data(), static_cast<int>(vertices.size()),
                          font.texture);
    detail::gpu_record_text(text, {x, y, double(reg.halign), double(reg.valign)});
}

} // namespace

Font font_add(const std::string& path, double size, bool, bool, int first, int last) {
    if (first <= 0 && last <= 0) {
        first = 32;
        last = 127;
    }
    // A negative start or a reversed range falls back to the same codes: first 65 with last 0
    // loads 32 to 127.
    if (first < 0 || last < first) {
        first = 32;
        last = 127;
    }
    // Without a started device the largest texture size is unknown, so 0 turns the check in load
    // off.
    const detail::Device* device = detail::gpu_device_if_started();
    auto data = load(path, size, static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(last),
                     device ? device->max_texture_size() : 0);
    if (!data)
        return Font{};
    return Font(registry().added.add(std::move(*data)));
}

// Default and asset fonts have ids below first_added_font, so they are left alone. Deleting the
// current font leaves the registry's handle as it is until current_font next finds it gone.
void font_delete(Font font) {
    if (font.id < detail::first_added_font)
        return;
    auto& reg = registry();
    FontData* data = reg.added.find(font.id);
    if (!data)
        return;
    if (detail::Device* device = detail::gpu_device_if_started(); device && !data->texture.is_none()) {
        // Must come before destroy_texture, as 2D drawing still waiting may use this atlas.
        detail::flush_2d();
        device->destroy_texture(data->texture);
    }
    reg.added.erase(font.id);
}

// May load the font to answer, so the first call for an asset font can read its file and throw
// when that is unreadable.
bool font_exists(Font font) { return find(font) != nullptr; }

// The look-up comes first, so a failed call keeps the previous font. It also loads an asset font
// at once, which brings a bad file to light here and not at the first draw.
void draw_set_font(Font font) {
    if (!find(font))
        throw Error("draw_set_font: font " + std::to_string(font.id) + " does not exist");
    registry().current = font;
}

Font draw_get_font() { return registry().current; }
void draw_set_halign(int halign) { registry().halign = std::clamp(halign, fa_left, fa_right); }
void draw_set_valign(int valign) { registry().valign = std::clamp(valign, fa_top, fa_bottom); }
int draw_get_halign() { return registry().halign; }
int draw_get_valign() { return registry().valign; }

// Four equal corner colours make the blend in draw_lines uniform; the two -1 values choose the
// font's line height and no wrapping.
void draw_text(double x, double y, const std::string& text) {
    const double c = draw_get_colour();
    const double colours[4] = {c, c, c, c};
    draw_lines(x, y, text, -1, -1, colours, draw_get_alpha());
}

// Takes its own alpha and ignores the draw alpha.
void draw_text_colour(double x, double y, const std::string& text, double c1, double c2, double c3, double c4,
                      double alpha) {
    const double colours[4] = {c1, c2, c3, c4};
    draw_lines(x, y, text, -1, -1, colours, alpha);
}

void draw_text_color(double x, double y, const std::string& text, double c1, double c2, double c3, double c4,
                     double alpha) {
    draw_text_colour(x, y, text, c1, c2, c3, c4, alpha);
}

void draw_text_ext(double x, double y, const std::string& text, double separation, double width) {
    const double c = draw_get_colour();
    const double colours[4] = {c, c, c, c};
    draw_lines(x, y, text, separation, width, colours, draw_get_alpha());
}

double string_width_ext(const std::string& text, double separation, double width) {
    (void)separation;
    const FontData& font = current_font();
    double widest = 0.0;
    for (const auto& line : layout_lines(font, text, width)) widest = std::max(widest, line_width(font, line));
    return widest;
}

// Counts lines after wrapping, the same total draw_lines aligns by: three lines at a separation of
// 20 give 60.
double string_height_ext(const std::string& text, double separation, double width) {
    const FontData& font = current_font();
    return separation_of(font, separation) * static_cast<double>(layout_lines(font, text, width).size());
}

double string_width(const std::string& text) { return string_width_ext(text, -1, -1); }
double string_height(const std::string& text) { return string_height_ext(text, -1, -1); }

namespace detail {

// Glyphs and atlas pixels stay in memory, so no file is read again. An id left in place would make
// draw_lines skip the upload and bind a texture of the ended device.
void fonts_shutdown() {
    // the device frees the atlases; a later context uploads them again
    auto& reg = registry();
    for (auto& [id, font] : reg.assets) font.texture = GpuTextureId{};
    reg.added.for_each([](std::int64_t, FontData& font) { font.texture = GpuTextureId{}; });
}

} // namespace detail

} // namespace gm
