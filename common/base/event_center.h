#pragma once
// A second hub: standard (sender, event data) handlers under eight fixed names. Unknown names fail
// with std::out_of_range and change nothing. The eight public event members are subscription points
// of their own (`center.BuyGold += handler`); the hub never raises them and SendEvent does not
// reach them.
#include <any>
#include <map>
#include <string>

#include "common/base/callback.h"
#include "common/base/event_args.h"

namespace Engine {
class Context;
}

namespace Common::Event {

class BuyGoldArgs : public EventArgs {
public:
    std::string KeyString;
};

// Targets take (sender, event data); a missing sender is an empty std::any.
using EventHandler = Callback<const std::any&, const EventArgs&>;

class EventCenter {
public:
    static EventCenter* GetInstance();

    EventHandler BuyManager;
    EventHandler UseMoney;
    EventHandler AddMoney;
    EventHandler BuyUpgrade;
    EventHandler AddGold;
    EventHandler RestartAllBusiness;
    EventHandler FirstUpdate;
    EventHandler BuyGold;

    void AddEventHandler(const std::string& name, const EventHandler& e);
    void RemoveEventHandler(const std::string& name, const EventHandler& e);
    void SendEvent(const std::string& name, const std::any& sender, const EventArgs& args);
    void SendEvent(const std::string& name, const std::any& sender);
    void SendEvent(const std::string& name);

    const EventHandler& handler(const std::string& name) const { return m_Handlers.at(name); }

private:
    friend class Engine::Context;
    EventCenter();
    std::map<std::string, EventHandler> m_Handlers;
};

}  // namespace Common::Event
