/*
 * Forks a child that bounds its own memory, runs the call and packs the outcome into its exit
 * status, which the parent waits for and turns into text. Two builds of `bound_memory` and
 * `stayed_within` share that path. Under AddressSanitizer a hook notes the largest block and the
 * verdict comes after the call; otherwise the kernel's limit makes allocations fail during it.
 * Nothing but the status comes back, so what the call changes in memory stays in the child.
 */
#include "support/bounded_child.hpp"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <csignal>
#include <cstring>
#include <fstream>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define QIRNO_TEST_ADDRESS_SANITIZER 1
// the sanitizer's own interface (sanitizer/allocator_interface.h, which GCC
// does not install)
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*on_allocation)(const volatile void*, std::size_t),
                                                         void (*on_release)(const volatile void*));
#endif

namespace qirno_test {
namespace {

// These values travel as the child's exit status, so they must fit in 0 to 255.
enum ChildEnd : int { returned_true, returned_false, threw, allocation_failed, past_the_bound, no_bound };

#ifdef QIRNO_TEST_ADDRESS_SANITIZER
std::atomic<std::size_t> largest_block{0};

// runs inside the allocator: records, allocates nothing
void on_allocation(const volatile void*, std::size_t size) {
    std::size_t seen = largest_block.load(std::memory_order_relaxed);
    // A failed exchange reloads `seen`, so the loop ends once a block at least as large is on
    // record. With 100 seen and 300 to store, another thread's 500 ends it.
    while (size > seen && !largest_block.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
    }
}

void on_release(const volatile void*) {}

bool bound_memory(std::size_t) { return __sanitizer_install_malloc_and_free_hooks(on_allocation, on_release) != 0; }

bool stayed_within(std::size_t allocation_max) { return largest_block.load() <= allocation_max; }
#else
// the bytes the process maps now, from /proc/self/statm (in pages)
std::size_t mapped_bytes() {
    std::size_t pages = 0;
    // The first field is the total size; a failed read leaves 0, which `bound_memory` takes as
    // failure.
    std::ifstream("/proc/self/statm") >> pages;
    return pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

bool bound_memory(std::size_t allocation_max) {
    const std::size_t mapped = mapped_bytes();
    if (mapped == 0)
        return false;
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0)
        return false;
    // Only the soft limit moves. It covers the whole address space, so many small allocations can
    // use up the allowance together.
    limit.rlim_cur = mapped + allocation_max;
    return ::setrlimit(RLIMIT_AS, &limit) == 0;
}

// the limit itself refuses what would pass the bound
bool stayed_within(std::size_t) { return true; }
#endif

int run_child(const std::function<bool()>& call, std::size_t allocation_max) {
    if (!bound_memory(allocation_max))
        return no_bound;
    bool result = false;
    try {
        result = call();
    } catch (const std::bad_alloc&) {
        return allocation_failed;
    } catch (...) {
        return threw;
    }
    // Reached only when the call returns; an exception is reported ahead of a block that is too
    // large.
    if (!stayed_within(allocation_max))
        return past_the_bound;
    return result ? returned_true : returned_false;
}

} // namespace

std::string in_bounded_child(const std::function<bool()>& call, std::size_t allocation_max) {
    const pid_t child = ::fork();
    if (child < 0)
        return std::string("fork failed: ") + std::strerror(errno);
    if (child == 0)
        // no exit handlers: they belong to the test process
        ::_exit(run_child(call, allocation_max));
    int status = 0;
    // A signal handled in the parent can interrupt the wait, which is then simply repeated.
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return std::string("waitpid failed: ") + std::strerror(errno);
    // Must come before the switch: the exit status has meaning only for a child that exited by
    // itself.
    if (WIFSIGNALED(status))
        return std::string("the child was killed by signal ") + std::to_string(WTERMSIG(status)) + " (" +
               ::strsignal(WTERMSIG(status)) + ")";
    switch (WEXITSTATUS(status)) {
    case returned_true: return "";
    case returned_false: return "the call returned false";
    case threw: return "the call threw";
    case allocation_failed: return "an allocation failure escaped the call (std::bad_alloc, which aborts a program)";
    case past_the_bound: return "the call allocated a block of more than " + std::to_string(allocation_max) + " bytes";
    case no_bound: return "the child's memory could not be bounded";
    }
    return "the child ended with status " + std::to_string(WEXITSTATUS(status));
}

} // namespace qirno_test
