// The framework's exceptions. Every failure the framework reports is one of
// these; the application's exception display shows its Message.
#pragma once

#include <exception>
#include <string>
#include <string_view>

// Case-insensitive comparison of ASCII names, as the framework's identifiers are.
bool SameText(std::string_view A, std::string_view B);
std::string UpperCase(std::string_view Text);

class Exception : public std::exception {
public:
    explicit Exception(std::string Message) : message_(std::move(Message)) {}

    const std::string& Message() const { return message_; }

    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

// A form stream that cannot be read: malformed, or naming a property, value
// or handler the form does not have. The message names the property and line.
class EReadError : public Exception {
public:
    using Exception::Exception;
};

// A resource the program should carry is missing.
class EResNotFound : public Exception {
public:
    using Exception::Exception;
};

// The system refused a graphics object (bitmap, device context, brush).
class EOutOfResources : public Exception {
public:
    using Exception::Exception;
};

// A call that is invalid in the object's current state.
class EInvalidOperation : public Exception {
public:
    using Exception::Exception;
};

// A system call failed; the message carries its error code.
class EOSError : public Exception {
public:
    EOSError(std::string Message, unsigned long ErrorCode)
        : Exception(std::move(Message)), errorCode_(ErrorCode) {}

    unsigned long ErrorCode() const { return errorCode_; }

private:
    unsigned long errorCode_;
};
