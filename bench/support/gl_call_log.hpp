#pragma once

// A log of the GL calls a benchmark makes, for comparing what each side
// sends: every function below is reached through one of epoxy's function
// pointers, which this swaps for a wrapper that writes the call and its
// arguments to the log and calls on. Epoxy resolves a pointer on its first
// call by overwriting it, so a wrapper puts itself back after each call.
// Main thread only.
// Only these functions are logged (the ones the engine and the benchmarks
// use); a call to any other goes to the driver unseen.

#include <epoxy/gl.h>

#include <cstdio>
#include <string>
#include <type_traits>
#include <vector>

// clang-format off
#define BENCH_GL_LOGGED_FUNCTIONS(X) \
    X(glAttachShader) X(glBindAttribLocation) X(glBindBuffer) X(glBindFramebuffer) X(glBindSampler) \
    X(glBindTextureUnit) X(glBindVertexArray) X(glBlendFuncSeparate) X(glBlitNamedFramebuffer) \
    X(glCheckNamedFramebufferStatus) X(glClearNamedFramebufferfi) X(glClearNamedFramebufferfv) X(glClipControl) \
    X(glColorMask) X(glCompileShader) X(glCreateBuffers) X(glCreateFramebuffers) X(glCreateProgram) \
    X(glCreateRenderbuffers) X(glCreateSamplers) X(glCreateShader) X(glCreateTextures) X(glCreateVertexArrays) \
    X(glCullFace) X(glDeleteBuffers) X(glDeleteFramebuffers) X(glDeleteProgram) X(glDeleteRenderbuffers) \
    X(glDeleteSamplers) X(glDeleteShader) X(glDeleteTextures) X(glDeleteVertexArrays) X(glDepthFunc) X(glDepthMask) \
    X(glDetachShader) X(glDisable) X(glDrawArrays) X(glDrawArraysInstanced) X(glEnable) X(glEnableVertexArrayAttrib) \
    X(glFinish) X(glGenerateTextureMipmap) X(glGetActiveUniform) X(glGetIntegerv) X(glGetProgramInfoLog) \
    X(glGetProgramiv) X(glGetShaderInfoLog) X(glGetShaderiv) X(glGetUniformLocation) X(glLinkProgram) \
    X(glNamedBufferData) X(glNamedBufferSubData) X(glNamedFramebufferReadBuffer) X(glNamedFramebufferRenderbuffer) \
    X(glNamedFramebufferTexture) X(glNamedRenderbufferStorage) X(glPixelStorei) X(glProgramUniform1f) \
    X(glProgramUniform1fv) X(glProgramUniform1i) X(glProgramUniform1iv) X(glProgramUniform1uiv) \
    X(glProgramUniform2fv) X(glProgramUniform2iv) X(glProgramUniform2uiv) X(glProgramUniform3fv) \
    X(glProgramUniform3iv) X(glProgramUniform3uiv) X(glProgramUniform4f) X(glProgramUniform4fv) \
    X(glProgramUniform4iv) X(glProgramUniform4uiv) X(glProgramUniformMatrix2fv) X(glProgramUniformMatrix3fv) \
    X(glProgramUniformMatrix4fv) X(glReadPixels) X(glSamplerParameterf) X(glSamplerParameteri) X(glShaderSource) \
    X(glTextureParameteri) X(glTextureStorage2D) X(glTextureSubImage2D) X(glUniform1f) X(glUniform1fv) \
    X(glUniform2f) X(glUniform2fv) X(glUniform3fv) X(glUniform4f) X(glUniform4fv) X(glUniformMatrix4fv) \
    X(glUseProgram) X(glVertexArrayAttribBinding) X(glVertexArrayAttribFormat) X(glVertexArrayBindingDivisor) \
    X(glVertexArrayVertexBuffer) X(glVertexAttrib4f) X(glViewport)
// clang-format on

namespace bench {

struct GlCallLog {
    bool on = false;
    std::vector<std::string> calls;
};

inline GlCallLog& gl_call_log() {
    static GlCallLog log;
    return log;
}

namespace detail {

template <class T>
void log_argument(std::string& out, T v) {
    if constexpr (std::is_pointer_v<T>) {
        out += v ? "ptr" : "null";
    } else if constexpr (std::is_floating_point_v<T>) {
        out += std::to_string(static_cast<double>(v));
    } else {
        out += std::to_string(static_cast<long long>(v));
    }
}

template <auto* Pointer, class Signature>
struct GlCallHook;
template <auto* Pointer, class R, class... Args>
struct GlCallHook<Pointer, R (*)(Args...)> {
    static inline R (*next)(Args...) = nullptr;
    static inline const char* name = "";

    static inline bool inside = false;

    static R call(Args... args) {
        if (inside) {
            // epoxy's resolving stub calls on through the pointer, and only
            // resolves it while the pointer still names the stub: give it
            // back, and take the resolved function after the outer call
            *Pointer = next;
            return next(args...);
        }
        if (GlCallLog& log = gl_call_log(); log.on) {
            std::string line = std::string(name) + "(";
            const char* separator = "";
            ((line += separator, log_argument(line, args), separator = ", "), ...);
            log.calls.push_back(line + ")");
        }
        inside = true;
        if constexpr (std::is_void_v<R>) {
            next(args...);
            inside = false;
            reinstall();
        } else {
            R result = next(args...);
            inside = false;
            reinstall();
            return result;
        }
    }
    static void reinstall() {
        if (*Pointer != &call) {
            next = *Pointer;
            *Pointer = &call;
        }
    }
    static void install(const char* function) {
        name = function;
        reinstall();
    }
};

} // namespace detail

// Puts the wrappers in place; the log stays off until `on` is set.
inline void install_gl_call_log() {
#define BENCH_GL_HOOK(f) detail::GlCallHook<&epoxy_##f, decltype(epoxy_##f)>::install(#f);
    BENCH_GL_LOGGED_FUNCTIONS(BENCH_GL_HOOK)
#undef BENCH_GL_HOOK
}

// Prints the calls from `first` up to `end`, under a title.
inline void print_gl_calls(const char* title, std::size_t first, std::size_t end) {
    const auto& calls = gl_call_log().calls;
    std::printf("%s\n", title);
    for (std::size_t i = first; i < end && i < calls.size(); ++i) std::printf("  %s\n", calls[i].c_str());
}

} // namespace bench
