#pragma once
// The elements the player has had on the board, kept in the preferences (a JSON array of ids), so
// an element's chain can show the levels already made and hide the rest.
#include <set>
#include <vector>

class DiscoveredElements {
public:
    static constexpr const char* kKey = "discovered_elements";
    // Where a stored list that could not be read is kept.
    static constexpr const char* kDamagedKey = "discovered_elements_damaged";

    void Load();
    bool Contains(int id) const { return mIds.contains(id); }
    // Remembers the ids, saving once when any is new.
    void Add(const std::vector<int>& ids);

private:
    void Save() const;

    std::set<int> mIds;
};
