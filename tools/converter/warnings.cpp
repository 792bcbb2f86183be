/*
 * Marks a message as a warning and passes it to say.
 */
#include "tools/converter/warnings.hpp"

#include "tools/converter/program_messages.hpp"

namespace qirno_converter {

void warn(const std::string& message) { say("warning: " + message); }

} // namespace qirno_converter
