/*
 * Numbers callable targets from 1 with an atomic counter, so concurrent builds get distinct keys.
 */
#include "common/base/callback.h"

#include <atomic>

namespace CallbackDetail {

unsigned long long NextCallableSerial() {
    static std::atomic<unsigned long long> serial{0};
    return ++serial;
}

}  // namespace CallbackDetail
