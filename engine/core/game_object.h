#pragma once
// Scene objects: a name, activation, a parent with ordered children, a transform, components.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace Engine {

class Component;
class World;

class GameObject final : public Object {
public:
    // Creates an object owned by the world (a root) or by `parent`.
    static GameObject* Create(std::string name, GameObject* parent = nullptr);
    ~GameObject() override;

    const std::string& name() const { return mName; }
    void SetName(std::string name) { mName = std::move(name); }

    bool activeSelf() const { return mActiveSelf; }
    bool activeInHierarchy() const;
    void SetActive(bool active);

    Transform& transform() { return mTransform; }
    const Transform& transform() const { return mTransform; }

    // Hierarchy. `worldPositionStays` keeps the world position (and rotation about one axis, and scale).
    GameObject* parent() const { return mParent; }
    void SetParent(GameObject* parent, bool worldPositionStays = true);
    size_t childCount() const { return mChildren.size(); }
    GameObject* GetChild(size_t index) const;
    std::vector<GameObject*> children() const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    GameObject* root();
    bool IsChildOf(const GameObject* ancestor) const;
    // A descendant by '/'-separated names ("Panel/Board/Cell"); the first match at each step.
    GameObject* Find(std::string_view path) const;
    // The '/'-path from the root, e.g. "Canvas/Panel/Button".
    std::string path() const;

    // Components.
    template <class T, class... Args>
    T* AddComponent(Args&&... args);
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return mComponents; }

    // Scene changes keep this object's root and everything under it.
    void DontDestroyOnLoad();
    bool survivesSceneChange() const;

    // True between Destroy() and the end-of-frame destruction.
    bool destroyPending() const { return mDestroyPending; }

private:
    friend class World;
    friend class Component;
    friend void Destroy(GameObject*);
    explicit GameObject(std::string name);
    void Attach(std::unique_ptr<Component> component);

    std::string mName;
    bool mActiveSelf = true;
    bool mSurvivesSceneChange = false;
    bool mDestroyPending = false;
    GameObject* mParent = nullptr;
    std::vector<std::unique_ptr<GameObject>> mChildren;
    std::vector<std::unique_ptr<Component>> mComponents;
    Transform mTransform{*this};
};

// End-of-frame destruction of an object (with its children) or of one component.
void Destroy(GameObject* object);
void Destroy(Component* component);
// Destruction now, with every OnDisable and OnDestroy call; for scene unloading and tests.
void DestroyImmediate(GameObject* object);

}  // namespace Engine

#include "engine/core/component.h"  // the component templates above
