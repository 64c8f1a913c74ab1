#pragma once
// The standard event data: an empty base that richer event data derive from.

namespace Common::Event {

class EventArgs {
public:
    virtual ~EventArgs() = default;
    static const EventArgs& Empty();
};

}  // namespace Common::Event
