#pragma once
// Timer records: the timing fields shared by every timer, and TimerData<Args...> carrying an
// action of zero to three arguments with the argument values to pass (TimerData<> takes none).
#include <any>
#include <cstdint>
#include <functional>
#include <tuple>
#include <utility>

namespace Common::Base {

class AbsTimerData {
public:
    virtual ~AbsTimerData() = default;

    int32_t NInterval() const { return mInterval; }
    void SetNInterval(int32_t interval) { mInterval = interval; }
    uint32_t NTimerId() const { return mTimerId; }
    void SetNTimerId(uint32_t id) { mTimerId = id; }
    uint64_t UnNextTick() const { return mUnNextTick; }
    void SetUnNextTick(uint64_t tick) { mUnNextTick = tick; }

    // Runs the action with the stored arguments; std::bad_function_call when it holds none.
    virtual void DoAction() = 0;
    // The action as a std::function of the record's exact form, inside a std::any.
    virtual std::any Action() const = 0;
    // Keeps `action` if it holds a std::function of the record's exact form, otherwise none.
    virtual void SetAction(const std::any& action) = 0;

protected:
    AbsTimerData() = default;

private:
    int32_t mInterval = 0;
    uint32_t mTimerId = 0;
    uint64_t mUnNextTick = 0;
};

template <class... Args>
class TimerData final : public AbsTimerData {
    static_assert(sizeof...(Args) <= 3, "timer actions take at most three arguments");

public:
    using ActionType = std::function<void(Args...)>;

    void DoAction() override {
        std::apply([this](Args&... args) { m_action(args...); }, mArgs);
    }
    std::any Action() const override { return m_action; }
    void SetAction(const std::any& action) override {
        const auto* typed = std::any_cast<ActionType>(&action);
        m_action = typed ? *typed : ActionType();
    }
    void SetAction(ActionType action) { m_action = std::move(action); }

    template <size_t I = 0>
    requires(sizeof...(Args) >= 1) const auto& Arg1() const { return std::get<I>(mArgs); }
    template <size_t I = 1>
    requires(sizeof...(Args) >= 2) const auto& Arg2() const { return std::get<I>(mArgs); }
    template <size_t I = 2>
    requires(sizeof...(Args) >= 3) const auto& Arg3() const { return std::get<I>(mArgs); }
    template <class T>
    requires(sizeof...(Args) >= 1) void SetArg1(T&& v) { std::get<0>(mArgs) = std::forward<T>(v); }
    template <class T>
    requires(sizeof...(Args) >= 2) void SetArg2(T&& v) { std::get<1>(mArgs) = std::forward<T>(v); }
    template <class T>
    requires(sizeof...(Args) >= 3) void SetArg3(T&& v) { std::get<2>(mArgs) = std::forward<T>(v); }

    void SetArgs(Args... args) { mArgs = std::tuple<Args...>(std::move(args)...); }

private:
    ActionType m_action;
    std::tuple<Args...> mArgs;
};

}  // namespace Common::Base
