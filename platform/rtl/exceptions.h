// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// The platform's exception classes. Every class derives directly from
// Exception and carries nothing but its message.

#include <exception>
#include <string>
#include <utility>

namespace stowix {

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const std::string& Message() const { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

#define STOWIX_PLATFORM_EXCEPTION(Name) \
    class Name : public Exception {     \
    public:                             \
        using Exception::Exception;     \
    }

STOWIX_PLATFORM_EXCEPTION(EFOpenError);     // a file could not be opened or created
STOWIX_PLATFORM_EXCEPTION(EReadError);      // a stream delivered fewer bytes than required
STOWIX_PLATFORM_EXCEPTION(EWriteError);     // a stream accepted fewer bytes than given
STOWIX_PLATFORM_EXCEPTION(EConvertError);   // a text is not a number
STOWIX_PLATFORM_EXCEPTION(EOutOfMemory);    // a heap block could not be had

#undef STOWIX_PLATFORM_EXCEPTION

// A DOS-style input/output error with its error code (2 file not found,
// 3 path not found, 5 access denied, ...).
class EInOutError : public Exception {
public:
    EInOutError(std::string message, int errorCode) : Exception(std::move(message)), ErrorCode(errorCode) {}
    int ErrorCode;
};

}  // namespace stowix
