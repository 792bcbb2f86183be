#include "engine/platform/cursor.hpp"

#include <string>

#include <SDL.h>

#include "engine/core/error.hpp"
#include "engine/platform/platform_state.hpp"

namespace gm {
namespace {

// The nearest SDL system cursor of a shape; false for a value that is not
// a shape. SDL has no up arrow, so it shows the plain arrow.
bool system_cursor(int shape, SDL_SystemCursor& out) {
    switch (shape) {
    case cr_default:
    case cr_none:
    case cr_arrow:
    case cr_uparrow: out = SDL_SYSTEM_CURSOR_ARROW; return true;
    case cr_cross: out = SDL_SYSTEM_CURSOR_CROSSHAIR; return true;
    case cr_beam: out = SDL_SYSTEM_CURSOR_IBEAM; return true;
    case cr_size_nesw: out = SDL_SYSTEM_CURSOR_SIZENESW; return true;
    case cr_size_ns: out = SDL_SYSTEM_CURSOR_SIZENS; return true;
    case cr_size_nwse: out = SDL_SYSTEM_CURSOR_SIZENWSE; return true;
    case cr_size_we: out = SDL_SYSTEM_CURSOR_SIZEWE; return true;
    case cr_hourglass: out = SDL_SYSTEM_CURSOR_WAIT; return true;
    case cr_appstart: out = SDL_SYSTEM_CURSOR_WAITARROW; return true;
    case cr_drag:
    case cr_handpoint: out = SDL_SYSTEM_CURSOR_HAND; return true;
    case cr_size_all: out = SDL_SYSTEM_CURSOR_SIZEALL; return true;
    default: return false;
    }
}

} // namespace

namespace detail {

void release_cursor(PlatformState& state) {
    if (state.cursor_handle)
        SDL_FreeCursor(static_cast<SDL_Cursor*>(state.cursor_handle));
    state.cursor_handle = nullptr;
}

void apply_cursor(PlatformState& state) {
    if (!state.window || state.headless)
        return;
    SDL_SystemCursor id{};
    system_cursor(state.cursor, id);
    SDL_Cursor* cursor = SDL_CreateSystemCursor(id);
    // a driver without that cursor keeps the one shown
    if (cursor) {
        SDL_SetCursor(cursor);
        release_cursor(state);
        state.cursor_handle = cursor;
    }
    SDL_ShowCursor(state.cursor == cr_none ? SDL_DISABLE : SDL_ENABLE);
}

} // namespace detail

void platform_cursor_set(int shape) {
    SDL_SystemCursor id{};
    if (!system_cursor(shape, id))
        throw Error("window_set_cursor: " + std::to_string(shape) + " is not a cursor shape (cr_ constant)");
    auto& state = detail::platform_state();
    state.cursor = shape;
    detail::apply_cursor(state);
}

int platform_cursor_get() { return detail::platform_state().cursor; }

} // namespace gm
