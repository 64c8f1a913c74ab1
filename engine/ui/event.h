#pragma once
// A list of listeners of a UI event (a click, a value change).
#include <functional>
#include <utility>
#include <vector>

namespace Engine {

template <class... Args>
class UIEvent {
public:
    using Listener = std::function<void(Args...)>;
    int AddListener(Listener l) {
        mListeners.push_back({mNext, std::move(l)});
        return mNext++;
    }
    void RemoveListener(int id) {
        std::erase_if(mListeners, [&](auto& p) { return p.first == id; });
    }
    void RemoveAllListeners() { mListeners.clear(); }
    void Invoke(Args... args) {
        auto copy = mListeners;  // a listener may change the list
        for (auto& [id, l] : copy) l(args...);
    }
    size_t listenerCount() const { return mListeners.size(); }

private:
    std::vector<std::pair<int, Listener>> mListeners;
    int mNext = 1;
};

}  // namespace Engine
