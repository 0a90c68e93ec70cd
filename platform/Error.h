#pragma once
#include <exception>
#include <string>

namespace KelvorPlatform {

// Base of every error a user may read. description() is the sentence shown;
// what() returns the same text so uncaught errors stay readable in logs of tests.
class Error : public std::exception {
public:
    virtual std::string description() const = 0;
    const char* what() const noexcept override;

private:
    mutable std::string m_whatCache;
};

// An error that is only a sentence.
class MessageError : public Error {
public:
    explicit MessageError(std::string message) : m_message(std::move(message)) {}
    std::string description() const override { return m_message; }

private:
    std::string m_message;
};

} // namespace KelvorPlatform
