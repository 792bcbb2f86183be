#pragma once

#include <functional>

class QIRNO_Exception;

// A completion callback: the error first, null on success; on failure the
// result is a default-constructed Result, which reads as "undefined". Each
// request calls its callback exactly once, on the main thread.
template <class Result>
using QIRNO_Callback = std::function<void(const QIRNO_Exception* error, const Result& result)>;

// The do-nothing callback, the default of the library's asynchronous loads.
// It converts to a QIRNO_Callback of any result and accepts zero, one or two
// arguments.
struct QIRNO_EmptyCallback {
    void operator()() const {}
    void operator()(const QIRNO_Exception*) const {}
    template <class Result>
    void operator()(const QIRNO_Exception*, const Result&) const {}
};
inline constexpr QIRNO_EmptyCallback qirno_empty_callback{};
