#pragma once

// The environment that chooses between a window and a headless run, set
// for a test: a display that refuses, and variables put back afterwards.

#include <optional>
#include <string>

namespace qirno_test {

// Sets an environment variable (null: unsets it) for the scope and puts the
// old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// An X display name (":77" or a later number, up to ":1076") at which no X
// server listens: no socket for it, on the file system or in the abstract
// namespace, and no lock file of a server starting there. Throws when every
// one of them is taken.
std::string refused_x11_display();

} // namespace qirno_test
