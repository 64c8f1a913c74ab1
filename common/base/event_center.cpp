/*
 * Keeps one handler value per fixed name and calls it on request. The constructor creates the
 * entries, adding and removing replace an entry with a new value, and every SendEvent form ends in
 * the three-argument one.
 */
#include "common/base/event_center.h"

#include "engine/core/context.h"

namespace Common::Event {

const EventArgs& EventArgs::Empty() {
    static const EventArgs empty;
    return empty;
}

ATELIER_CONTEXT_STATE(EventCenter, EventCenter);
EventCenter* EventCenter::GetInstance() { return &Engine::Context::Get<EventCenter>(); }

EventCenter::EventCenter() {
    // The members are still empty here, so each entry starts empty but present, which lets the
    // later lookups succeed.
    m_Handlers.emplace("BuyManager", BuyManager);
    m_Handlers.emplace("BuyUpgrade", BuyUpgrade);
    m_Handlers.emplace("UseMoney", UseMoney);
    m_Handlers.emplace("AddMoney", AddMoney);
    m_Handlers.emplace("AddGold", AddGold);
    m_Handlers.emplace("RestartAllBusiness", RestartAllBusiness);
    m_Handlers.emplace("FirstUpdate", FirstUpdate);
    m_Handlers.emplace("BuyGold", BuyGold);
}

void EventCenter::AddEventHandler(const std::string& name, const EventHandler& e) {
    EventHandler& slot = m_Handlers.at(name);
    // Adding an equal handler twice makes it run twice per send; one removal then drops only the
    // later copy.
    slot = slot + e;
}

void EventCenter::RemoveEventHandler(const std::string& name, const EventHandler& e) {
    EventHandler& slot = m_Handlers.at(name);
    if (!slot.IsEmpty()) slot = slot - e;
}

void EventCenter::SendEvent(const std::string& name, const std::any& sender, const EventArgs& args) {
    const EventHandler value = m_Handlers.at(name);  // a copy: handlers may change the table
    if (!value.IsEmpty()) value(sender, args);
}

void EventCenter::SendEvent(const std::string& name, const std::any& sender) {
    SendEvent(name, sender, EventArgs::Empty());
}

void EventCenter::SendEvent(const std::string& name) { SendEvent(name, std::any(), EventArgs::Empty()); }

}  // namespace Common::Event
