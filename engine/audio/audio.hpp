#pragma once

// Sound: mono sound assets played as voices from a fixed pool, positioned in
// the room relative to one listener, on OpenAL Soft. Without an audio device
// every call works the same and only the output is missing.
//
// Coordinates are the room's: the listener's right is cross(up, facing),
// the same right axis matrix_build_lookat gives a camera, so a sound on the
// camera's right is heard on the right.
//
// Which voices play is decided on the game clock (the platform's frame
// clock), never by the device: a voice plays until its sound's length,
// divided by its pitch, has passed on that clock, and a looped voice until
// it is stopped. So stealing, audio_is_playing and the log depend only on
// the game's time, and a run with a fixed step gives the same results with a
// device, without one, and every time.

#include <cstdint>
#include <string>

namespace gm {

// Falloff models (audio_falloff_set_model). The gain of a positioned voice
// at distance d from the listener, with reference distance r, maximum
// distance m and factor f, before it is limited to [0, 1]:
//   none:                 1
//   inverse distance:     r / (r + f (d - r))
//   linear distance:      1 - f (d - r) / (m - r)   (1 when m == r)
//   exponent distance:    (d / r) ^ -f
// The clamped variants first clamp d into [r, m]; the unclamped ones use d
// as it is, so a linear falloff with f < 1 keeps falling past m.
inline constexpr int audio_falloff_none = 0;
inline constexpr int audio_falloff_inverse_distance = 1;
inline constexpr int audio_falloff_inverse_distance_clamped = 2;
inline constexpr int audio_falloff_linear_distance = 3;
inline constexpr int audio_falloff_linear_distance_clamped = 4;
inline constexpr int audio_falloff_exponent_distance = 5;
inline constexpr int audio_falloff_exponent_distance_clamped = 6;

// Voice ids start here and are never reused until engine_shutdown, so an id
// is told from a sound asset index (which is below it) by its value alone.
inline constexpr std::int64_t audio_first_voice_id = 100000;
// What a play call returns when no voice was free and every voice plays a
// sound of higher priority.
inline constexpr std::int64_t audio_no_voice = -1;
// The number of voices until audio_channel_num changes it.
inline constexpr int audio_default_channel_num = 128;

// Sets the falloff model for every positioned voice. An unknown model is a
// gm::Error. The model starts as audio_falloff_none.
void audio_falloff_set_model(int model);
int audio_falloff_get_model();

// Sets the number of voices (at least 1; fewer is a gm::Error). Voices above
// the new number stop, the newest first.
void audio_channel_num(int count);

// Places the listener in the room.
void audio_listener_position(double x, double y, double z);
// Turns the listener to face (look_x, look_y, look_z) with the given up
// direction. Neither needs to be of unit length; a zero or parallel pair
// is kept and leaves the pan undefined, as a camera with such axes would.
void audio_listener_orientation(double look_x, double look_y, double look_z, double up_x, double up_y, double up_z);

// Plays a sound asset at the listener, without falloff. Returns the voice
// id, or audio_no_voice when the pool is full of higher-priority voices
// (the oldest voice of the lowest priority gives way to one of equal or
// higher priority). An unknown sound index is a gm::Error.
std::int64_t audio_play_sound(int sound, double priority, bool loop);
// Plays a sound asset at (x, y, z) with the current falloff model, the given
// reference and maximum distances and falloff factor. Returns as
// audio_play_sound does.
std::int64_t audio_play_sound_at(int sound, double x, double y, double z, double falloff_ref, double falloff_max,
                                 double falloff_factor, bool loop, double priority);

// `target` is a voice id or a sound asset index (every voice of that sound).
// Stopping or asking about a voice that has ended is harmless.
void audio_stop_sound(std::int64_t target);
void audio_stop_all();
bool audio_is_playing(std::int64_t target);
// Sets the pitch (1 as recorded, 2 an octave up and twice as fast) of a
// voice, or of a sound asset, which scales every voice of it, now and later.
// A pitch that is not a positive finite number is a gm::Error.
void audio_sound_pitch(std::int64_t target, double pitch);
double audio_sound_get_pitch(std::int64_t target);

// The sound assets' names; "<undefined>" for an index that names none.
std::string audio_get_name(int sound);
bool audio_exists(int sound);
// Length in seconds of a sound asset; a gm::Error for an unknown index.
double audio_sound_length(int sound);

// Whether sound reaches a device; false when none could be opened (then
// every call works silently).
bool audio_has_device();

// The log of audio calls, for tests and the deterministic mode. While it is
// enabled every call above appends one line: its name, its arguments as
// they were given and, for calls with a result, " -> " and the result.
// Reals are printed in their shortest form that reads back to the same
// value, so the text is exact and the same on every run:
//   audio_play_sound_at(3, 1.5, -2, 0, 10, 200, 1, false, 1) -> 100000
// The log starts disabled and empty; disabling keeps what it holds.
void audio_log_enable(bool enable);
bool audio_log_enabled();
std::string audio_log_text();
void audio_log_clear();

} // namespace gm
