#pragma once

#include <functional>
#include <string>

namespace qirno_test {

// A FIFO made at a path, for the readers that must refuse one. A reader that
// opens it as a file waits for a writer that never comes, and would hang the
// test; reads_without_waiting frees such a reader, by opening the FIFO for
// writing and closing it again, and says that it had to.
class GuardedFifo {
public:
    explicit GuardedFifo(std::string path);
    ~GuardedFifo();
    GuardedFifo(const GuardedFifo&) = delete;
    GuardedFifo& operator=(const GuardedFifo&) = delete;

    const std::string& path() const { return path_; }

    // Runs the call. True when it came back on its own; false when it was
    // still waiting on the FIFO after a few seconds and had to be freed. What
    // the call throws goes on to the caller.
    bool reads_without_waiting(const std::function<void()>& call) const;

private:
    std::string path_;
};

} // namespace qirno_test
