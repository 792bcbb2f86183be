#pragma once

#include "qirno/core/class.hpp"

#include <exception>
#include <string>

// The library's failure: a library class and a C++ exception at once. Thrown
// by value, caught by reference; completion callbacks receive it as their error.
class QIRNO_Exception : public QIRNO_Class, public std::exception {
public:
    static constexpr const char* ClassName_ = "QIRNO_Exception";

    explicit QIRNO_Exception(std::string message = "") : Message(std::move(message)) { inherit_(ClassName_); }

    const char* what() const noexcept override { return Message.c_str(); }

    std::string Message;
};

// A method that a subclass must provide was called on a class without it.
class QIRNO_NotImplementedException : public QIRNO_Exception {
public:
    static constexpr const char* ClassName_ = "QIRNO_NotImplementedException";

    QIRNO_NotImplementedException() : QIRNO_Exception("Method not implemented!") { inherit_(ClassName_); }
};

// An index outside the valid range.
class QIRNO_OutOfRangeException : public QIRNO_Exception {
public:
    static constexpr const char* ClassName_ = "QIRNO_OutOfRangeException";

    explicit QIRNO_OutOfRangeException(std::string message = "Index out of range!")
        : QIRNO_Exception(std::move(message)) {
        inherit_(ClassName_);
    }
};
