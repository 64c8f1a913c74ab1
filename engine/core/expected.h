#pragma once
// The result of an operation that can fail for reasons outside the program (files, network, input):
// the value, or the error that says what failed. Shaped after C++23's std::expected, so moving to it
// is a rename; the error defaults to a sentence that names the file or input and the reason.
//
//   Engine::Expected<std::string> Load(const fs::path& file);
//   if (auto text = Load(file)) use(*text); else Log(text.error());
//   return Engine::Unexpected(path.string() + ": " + reason);
#include <exception>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace Engine {

template <class E>
class Unexpected {
public:
    explicit Unexpected(E error) : mError(std::move(error)) {}
    const E& error() const& { return mError; }
    E&& error() && { return std::move(mError); }

private:
    E mError;
};
Unexpected(const char*)->Unexpected<std::string>;
template <class E>
Unexpected(E) -> Unexpected<E>;

// value() on a result that holds an error.
class BadExpectedAccess : public std::exception {
public:
    const char* what() const noexcept override { return "Expected holds an error, not a value"; }
};

// Implicit from a value or an Unexpected, as std::expected is, so `return value;` and
// `return Unexpected(why);` both read naturally.
template <class T, class E = std::string>
class [[nodiscard]] Expected {
public:
    using value_type = T;
    using error_type = E;

    // Constraints are written with enable_if, which clang-format and clang-tidy 14 read correctly.
    template <class U = T, std::enable_if_t<std::is_default_constructible_v<U>, int> = 0>
    Expected() : mState(std::in_place_index<0>) {}
    template <
        class U = T,
        std::enable_if_t<std::is_constructible_v<T, U&&> && !std::is_same_v<std::remove_cvref_t<U>, Expected>, int> = 0>
    Expected(U&& value) : mState(std::in_place_index<0>, std::forward<U>(value)) {}
    template <class G, std::enable_if_t<std::is_constructible_v<E, const G&>, int> = 0>
    Expected(const Unexpected<G>& error) : mState(std::in_place_index<1>, error.error()) {}
    template <class G, std::enable_if_t<std::is_constructible_v<E, G&&>, int> = 0>
    Expected(Unexpected<G>&& error) : mState(std::in_place_index<1>, std::move(error).error()) {}

    bool has_value() const { return mState.index() == 0; }
    explicit operator bool() const { return has_value(); }

    T& value() & {
        Checked();
        return std::get<0>(mState);
    }
    const T& value() const& {
        Checked();
        return std::get<0>(mState);
    }
    T&& value() && {
        Checked();
        return std::move(std::get<0>(mState));
    }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    template <class U>
    T value_or(U&& fallback) const& {
        return has_value() ? std::get<0>(mState) : static_cast<T>(std::forward<U>(fallback));
    }

    // The error; only meaningful when there is no value.
    const E& error() const& { return std::get<1>(mState); }
    E&& error() && { return std::move(std::get<1>(mState)); }

private:
    void Checked() const {
        if (!has_value()) throw BadExpectedAccess();
    }
    std::variant<T, E> mState;
};

// Success with nothing to hand back, or the error.
template <class E>
class [[nodiscard]] Expected<void, E> {
public:
    using value_type = void;
    using error_type = E;

    Expected() = default;
    template <class G, std::enable_if_t<std::is_constructible_v<E, const G&>, int> = 0>
    Expected(const Unexpected<G>& error) : mError(error.error()), mFailed(true) {}
    template <class G, std::enable_if_t<std::is_constructible_v<E, G&&>, int> = 0>
    Expected(Unexpected<G>&& error) : mError(std::move(error).error()), mFailed(true) {}

    bool has_value() const { return !mFailed; }
    explicit operator bool() const { return has_value(); }
    void value() const {
        if (mFailed) throw BadExpectedAccess();
    }
    const E& error() const& { return mError; }
    E&& error() && { return std::move(mError); }

private:
    E mError{};
    bool mFailed = false;
};

}  // namespace Engine
