#pragma once

#include <string>

// How the converter program ends when it is stopped: by its time limit's
// alarm (its own, or the library's at its deadline), by Ctrl+C, SIGTERM or
// SIGHUP, or by the going of its caller (child_lifetime.hpp). Before the
// commit a stop removes the staged files (staged_file_names.hpp), which all
// lie beside the model file then, and ends the program: the alarm with
// status_timed_out and a line that says so, the others on the signal
// itself. From the start of the commit on no stop ends it: the commit puts
// every file in place or every one back and the program ends with what
// happened, so that no stop splits a commit nor hides its outcome.

namespace qirno_converter {

// Catches the stops of the conversion of `input` into `output`, kept to
// `limit` seconds. `channel` is the status channel (status_channel.hpp),
// where the alarm tells its status; -1 without one, when the program runs
// by hand and the alarm's line, naming `input` and `limit`, says why it
// stopped (else the library says it). Stops are caught anew from here,
// whether they were held before or not.
void catch_stops(const std::string& input, const std::string& output, double limit, int channel);

// Holds every stop to the end of the program and tells the caller on the
// status channel that the commit is under way, so that it waits for the
// commit too. The commit calls it before it touches a file.
void hold_stops();

} // namespace qirno_converter
