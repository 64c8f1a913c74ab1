#pragma once
// The wardrobe list: one button per owned clothing item, in the order gained, laid out in a grid
// that grows downwards (the container is a scroll view's content and takes the grid's height).
// Tabs narrow it to one body part; the items now worn carry a mark. Pieces gained since the last
// opening are marked as new for the opening in which they first show, and that opening scrolls to them.
#include <map>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/event_data.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/text.h"
#include "game/makeover/make_over_config.h"

class WardrobeController : public Engine::Behaviour {
public:
    static constexpr const char* kItemPrefab = "Prefabs/wardrobe_item";

    Engine::Handle<Engine::GameObject> Container;
    // The view the container scrolls in (optional).
    Engine::Handle<Engine::ScrollView> View;
    // Grid of the buttons inside the container, from its upper-left corner.
    int Columns = 4;
    Engine::Vec2 CellSize{160, 160};
    // One tab per filter: the body part it shows (empty: every part) and its background, lit
    // while chosen.
    struct Tab {
        std::string part;
        Engine::Handle<Engine::Image> background;
    };
    std::vector<Tab> Tabs;
    Engine::Color TabColor{1, 1, 1, 0.55f};
    Engine::Color ChosenTabColor{1, 1, 1, 1};

    void Start() override;
    void UpdateList();
    // Shows only the items of one body part ("hair", "up", "down", "shoes"); empty shows all.
    void SetFilter(const std::string& part);
    const std::string& filter() const { return mFilter; }
    // Marks the buttons of the items worn now: one button per part, so of two copies of a piece
    // only the one last chosen (else the first listed) is framed.
    void ShowWorn();
    // The clothing entries from the `first` on (counted over the wardrobe's clothing ids, in the
    // order gained) are new: marked until the next `SetNews` (-1: none). With news it shows every
    // part, and the next `UpdateList` scrolls to the first new piece.
    void SetNews(int first);
    // The wardrobe entry (index into the wardrobe) of the copy of `item` the player chose.
    void NoteChosen(const MakeOverConfig& item, int entry);

private:
    std::string mFilter;
    int mFirstNew = -1;  // none
    bool mScrollToNews = false;
    std::map<std::string, int> mChosenEntry;
};

class WardrobeItemController : public Engine::Behaviour {
public:
    Engine::Handle<Engine::Image> Icon;
    Engine::Handle<Engine::Text> Name;
    // Shown while the item is worn.
    Engine::Handle<Engine::GameObject> WornMark;
    // Shown while the item is new.
    Engine::Handle<Engine::GameObject> NewMark;

    void Init(const MakeOverConfig* config, int entry = -1, bool isNew = false);
    void OnClick();
    const MakeOverConfig* config() const { return mConfig; }
    void SetWorn(bool worn);
    bool worn() const { return WornMark && WornMark->activeSelf(); }
    void SetNew(bool isNew);
    bool isNew() const { return NewMark && NewMark->activeSelf(); }
    // Its place in the wardrobe list of the model (-1: not given).
    int entry() const { return mEntry; }

    // The string-table key of an item's shown name.
    static std::string NameKey(int id) { return "clothing_" + std::to_string(id) + "_name"; }

private:
    const MakeOverConfig* mConfig = nullptr;
    int mEntry = -1;
};
