#pragma once

#include <stdexcept>
#include <string>

namespace gm {

// A fault the engine would stop the game with: a bad handle, a wrong argument
// kind, a read of a frozen buffer. Library code does not catch it.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

} // namespace gm
