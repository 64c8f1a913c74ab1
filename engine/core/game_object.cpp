/*
 * Keeps the object tree and its ownership: an object is held by its parent's child list or, as a
 * root, by the World, while mParent is a plain pointer back. Moving an object therefore moves its
 * owning pointer between lists. SetActive and SetParent tell the World only when the object's
 * effective activation changes. Destroy just marks and queues in the World; DestroyImmediate hands
 * the object over at once.
 */
#include "engine/core/game_object.h"

#include <algorithm>

#include "engine/core/assert.h"
#include "engine/core/component.h"
#include "engine/core/world.h"

namespace Engine {

GameObject::GameObject(std::string name) : mName(std::move(name)) {}

GameObject::~GameObject() {
    MarkDead();
    // Children and components go first; their destructors may still look at us.
    mChildren.clear();
    // Without these explicit clears, members would go in reverse order of declaration, mTransform
    // first, leaving component destructors with a dead transform.
    mComponents.clear();
}

GameObject* GameObject::Create(std::string name, GameObject* parent) {
    auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
    GameObject* raw = owned.get();
    if (parent) {
        raw->mParent = parent;
        parent->mChildren.push_back(std::move(owned));
    } else {
        World::Get().AddRoot(std::move(owned));
    }
    return raw;
}

bool GameObject::activeInHierarchy() const {
    for (const GameObject* g = this; g; g = g->mParent)
        if (!g->mActiveSelf) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (mActiveSelf == active) return;
    const bool parentActive = !mParent || mParent->activeInHierarchy();
    mActiveSelf = active;
    // Under an inactive ancestor the effective state is false before and after, so only the flag
    // is stored.
    if (!parentActive) return;
    if (active)
        World::Get().ActivateTree(this);
    else
        World::Get().DeactivateTree(this);
}

void GameObject::SetParent(GameObject* parent, bool worldPositionStays) {
    // A cycle would make the walks up mParent endless and leave the objects owning each other.
    ATELIER_FAIL_IF(parent == this || (parent && parent->IsChildOf(this)), ,
                    "an object cannot become a child of itself or of one of its descendants");
    if (parent == mParent) return;
    const bool wasActive = activeInHierarchy();
    // The world values depend on the chain of parents, so they are read before the object leaves
    // the old one.
    const Vec3 worldPos = mTransform.position();
    const Vec3 worldEuler = mTransform.eulerAngles();
    const Vec3 worldScale = mTransform.lossyScale();

    std::unique_ptr<GameObject> self;
    if (mParent) {
        auto& siblings = mParent->mChildren;
        auto it = std::find_if(siblings.begin(), siblings.end(), [&](auto& c) { return c.get() == this; });
        // Ownership rests in `self` between the two lists; erasing the emptied slot then does not
        // delete the object.
        self = std::move(*it);
        siblings.erase(it);
    } else {
        self = World::Get().TakeRoot(this);
    }
    mParent = parent;
    if (parent)
        parent->mChildren.push_back(std::move(self));
    else
        World::Get().AddRoot(std::move(self));

    if (worldPositionStays) {
        mTransform.SetPosition(worldPos);
        mTransform.SetEulerAngles(worldEuler);
        Vec3 ps = parent ? parent->transform().lossyScale() : Vec3{1, 1, 1};
        // The local scale is the old world scale divided by the new parent's, per axis: 6 under a
        // parent of 2 gives 3. For a parent scale of 0 the world value is kept as the local one.
        auto div = [](float a, float b) { return b == 0 ? a : a / b; };
        mTransform.SetLocalScale({div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)});
    }
    const bool nowActive = activeInHierarchy();
    // A move between two active parents, or two inactive ones, causes no activation calls.
    if (wasActive != nowActive) {
        if (nowActive)
            World::Get().ActivateTree(this);
        else
            World::Get().DeactivateTree(this);
    }
}

GameObject* GameObject::GetChild(size_t index) const {
    return index < mChildren.size() ? mChildren[index].get() : nullptr;
}

std::vector<GameObject*> GameObject::children() const {
    std::vector<GameObject*> out;
    out.reserve(mChildren.size());
    for (auto& c : mChildren) out.push_back(c.get());
    return out;
}

int GameObject::GetSiblingIndex() const {
    if (!mParent) {
        auto roots = World::Get().rootObjects();
        return int(std::find(roots.begin(), roots.end(), this) - roots.begin());
    }
    auto& s = mParent->mChildren;
    return int(std::find_if(s.begin(), s.end(), [&](auto& c) { return c.get() == this; }) - s.begin());
}

void GameObject::SetSiblingIndex(int index) {
    if (!mParent) return;
    auto& s = mParent->mChildren;
    auto it = std::find_if(s.begin(), s.end(), [&](auto& c) { return c.get() == this; });
    auto self = std::move(*it);
    s.erase(it);
    // The index counts positions after the object is taken out: in A, B, C, D, moving A to 2 gives
    // B, C, A, D. Clamping also covers SetAsLastSibling, which passes the count from before the
    // removal, one too many.
    index = std::clamp(index, 0, int(s.size()));
    s.insert(s.begin() + index, std::move(self));
}

void GameObject::SetAsLastSibling() {
    if (mParent) SetSiblingIndex(int(mParent->mChildren.size()));
}

GameObject* GameObject::root() {
    GameObject* g = this;
    while (g->mParent) g = g->mParent;
    return g;
}

// The walk starts at the parent, so an object is not its own child, and a null ancestor gives
// false.
bool GameObject::IsChildOf(const GameObject* ancestor) const {
    for (const GameObject* g = mParent; g; g = g->mParent)
        if (g == ancestor) return true;
    return false;
}

// Empty names are skipped, so "Panel//Cell" equals "Panel/Cell" and an empty path returns this
// object. There is no backtracking: if the first "Panel" has no "Cell", a second "Panel" is not
// tried.
GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* current = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (name.empty()) continue;
        const GameObject* next = nullptr;
        for (auto& c : current->mChildren)
            if (c->mName == name && !c->mDestroyPending) {
                next = c.get();
                break;
            }
        if (!next) return nullptr;
        current = next;
    }
    return const_cast<GameObject*>(current);
}

std::string GameObject::path() const {
    std::string p = mName;
    for (const GameObject* g = mParent; g; g = g->mParent) p = g->mName + "/" + p;
    return p;
}

// The flag is set on the root of this moment. If that root is later put under another object,
// survivesSceneChange reads the new root's flag instead.
void GameObject::DontDestroyOnLoad() { root()->mSurvivesSceneChange = true; }

bool GameObject::survivesSceneChange() const {
    const GameObject* g = this;
    while (g->mParent) g = g->mParent;
    return g->mSurvivesSceneChange;
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    raw->mGameObject = this;
    mComponents.push_back(std::move(component));
    // Called last, when the component already knows its object and is in the list.
    World::Get().OnAttached(raw);
}

void Destroy(GameObject* object) {
    // Repeated calls queue an object once. Its children are not marked here.
    if (!object || !object->IsAlive() || object->mDestroyPending) return;
    object->mDestroyPending = true;
    World::Get().mDestroyObjects.push_back(object);
}

void Destroy(Component* component) {
    if (!component || !component->IsAlive() || component->mDestroyPending) return;
    component->mDestroyPending = true;
    World::Get().mDestroyComponents.push_back(component);
}

void DestroyImmediate(GameObject* object) {
    // Pending destruction is not tested, so an object already queued by Destroy can still be
    // destroyed at once.
    if (object && object->IsAlive()) World::Get().DestroyNow(object);
}

}  // namespace Engine
