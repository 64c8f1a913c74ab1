#pragma once
// Where a channel is in its clip, from the time it started and its pauses. Both backends use it:
// the mixer cannot tell a chunk's position, the silent backend has nothing else.
#include <algorithm>
#include <cmath>

namespace Engine {

class ChannelClock {
public:
    void Start(double now, double length, bool loop) {
        mStart = now;
        mLength = length;
        mLoop = loop;
        mPausedAt = -1;
        mRunning = true;
    }
    void Stop() { mRunning = false; }
    void Pause(double now) {
        if (mRunning && mPausedAt < 0) mPausedAt = now;
    }
    void Resume(double now) {
        if (mRunning && mPausedAt >= 0) {
            mStart += now - mPausedAt;
            mPausedAt = -1;
        }
    }

    bool running() const { return mRunning; }
    bool paused() const { return mRunning && mPausedAt >= 0; }
    double elapsed(double now) const { return mRunning ? (mPausedAt >= 0 ? mPausedAt : now) - mStart : 0.0; }
    // True once a clip that does not loop has played to its end.
    bool finished(double now) const { return mRunning && !mLoop && elapsed(now) >= mLength; }
    double position(double now) const {
        if (!mRunning || mLength <= 0) return 0.0;
        const double e = std::max(0.0, elapsed(now));
        if (mLoop) return std::fmod(e, mLength);
        return std::min(e, mLength);
    }

private:
    double mStart = 0, mLength = 0, mPausedAt = -1;
    bool mLoop = false, mRunning = false;
};

}  // namespace Engine
