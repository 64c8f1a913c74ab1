#pragma once
// Steps the routines and delayed calls of every behaviour, once a frame.
#include <list>
#include <string>

#include "engine/core/component.h"
#include "engine/core/routine.h"

namespace Engine {

class Scheduler {
public:
    static Scheduler& Get();

    RoutineId Start(Behaviour* owner, Routine routine);
    void Stop(Behaviour* owner, RoutineId id);
    void StopAll(Behaviour* owner);
    size_t routineCount() const { return mRoutines.size(); }

    void Invoke(Behaviour* owner, const std::string& name, float delay, float repeat);
    void CancelInvoke(Behaviour* owner, const std::string* name);
    bool IsInvoking(const Behaviour* owner, const std::string& name) const;

    // The frame stage: resume routines whose wait is over, run due delayed calls.
    void Step();
    // Real seconds until the next routine or delayed call may be due: 0 for one waiting a frame,
    // infinity when none waits on time (a routine waiting on a condition counts as not known).
    double SecondsUntilDue() const;
    // Whether a routine waits on a condition, which only looking again tells the end of.
    bool waitsOnACondition() const;

    // Drops everything of an owner (its destruction).
    void Forget(const Behaviour* owner);
    void Clear();

private:
    struct Entry {
        RoutineId id;
        Behaviour* owner;
        Handle<Behaviour> alive;
        Routine routine;
        bool stopped = false;
    };
    struct Call {
        Behaviour* owner;
        Handle<Behaviour> alive;
        std::string name;
        double due;
        float repeat;  // <= 0: once
        bool cancelled = false;
    };
    std::list<Entry> mRoutines;
    std::list<Call> mCalls;
    RoutineId mNextId = 1;
    bool mStepping = false;
};

}  // namespace Engine
