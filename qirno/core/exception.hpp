#pragma once

#include "qirno/core/class.hpp"

#include <exception>
#include <string>

// The library's failure: a library class and a C++ exception at once. Thrown
// by value, caught by reference; completion callbacks receive it as their
// error. Unlike other library classes it is a value: throwing copies it, and
// a copy keeps the class, the message and everything else of the original.
class QIRNO_Exception : public QIRNO_Class, public std::exception {
public:
    static constexpr const char* ClassName_ = "QIRNO_Exception";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_Class::ClassRecord_};

    explicit QIRNO_Exception(std::string message = "") : Message(std::move(message)) { inherit_(ClassRecord_); }
    QIRNO_Exception(const QIRNO_Exception& other)
        : QIRNO_Class(other, CopyAsValue{}), std::exception(other), Message(other.Message) {}
    QIRNO_Exception& operator=(const QIRNO_Exception& other) {
        assign_as_value_(other);
        Message = other.Message;
        return *this;
    }

    const char* what() const noexcept override { return Message.c_str(); }

    std::string Message;
};

// A method that a subclass must provide was called on a class without it.
class QIRNO_NotImplementedException : public QIRNO_Exception {
public:
    static constexpr const char* ClassName_ = "QIRNO_NotImplementedException";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_Exception::ClassRecord_};

    QIRNO_NotImplementedException() : QIRNO_Exception("Method not implemented!") { inherit_(ClassRecord_); }
};

// An index outside the valid range.
class QIRNO_OutOfRangeException : public QIRNO_Exception {
public:
    static constexpr const char* ClassName_ = "QIRNO_OutOfRangeException";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_Exception::ClassRecord_};

    explicit QIRNO_OutOfRangeException(std::string message = "Index out of range!")
        : QIRNO_Exception(std::move(message)) {
        inherit_(ClassRecord_);
    }
};
