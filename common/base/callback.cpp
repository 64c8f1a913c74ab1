#include "common/base/callback.h"

#include <atomic>

namespace CallbackDetail {

unsigned long long NextCallableSerial() {
    static std::atomic<unsigned long long> serial{0};
    return ++serial;
}

const std::shared_ptr<bool>& DeadFlag() {
    static const auto* dead = new std::shared_ptr<bool>(std::make_shared<bool>(false));
    return *dead;
}

}  // namespace CallbackDetail
