/*
 * Lets a function return either its plain value or `fail(...)`, both converting implicitly to
 * Result; callers test the result before reading `value()` or `error()`.
 */
#pragma once
// Expected failures are values: a result holds either a value or one sentence
// for the user.

#include <string>
#include <utility>
#include <variant>

namespace velic {

struct Failure {
    std::string message;
};

inline Failure fail(std::string message) { return Failure{std::move(message)}; }

template <class T>
class Result {
public:
    // Built by position, so index 0 means success whatever T is.
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Result(Failure failure) : m_state(std::in_place_index<1>, std::move(failure)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Throws std::bad_variant_access on a failure, as do `*` and `->`.
    T& value() & { return std::get<0>(m_state); }
    const T& value() const& { return std::get<0>(m_state); }
    T&& value() && { return std::get<0>(std::move(m_state)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    // Throws on a success; the reference is valid only while this result lives.
    const std::string& error() const { return std::get<1>(m_state).message; }

private:
    std::variant<T, Failure> m_state;
};

// Empty value for calls that have nothing to return but success.
struct Done {};
using Status = Result<Done>;
inline Status success() { return Done{}; }

}  // namespace velic
