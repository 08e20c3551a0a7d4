/*
 * Keeps a tree of objects with their poses, active state and components, and passes messages
 * through it. Local position, rotation and scale are what is stored; setters mark the object and
 * its descendants dirty, and the world pose is rebuilt, parents first, when next read. The root
 * holds the scene pointer, and a child finds its scene by climbing. Active state flows down
 * through refreshActive, which wakes objects or switches their components off as the state flips.
 * Callbacks may alter the tree during a walk, so downward walks use the engine's shared stack and
 * recheck the parent link.
 */
#include "engine/core/object.h"

#include "engine/core/engine.h"

#include <glm/gtc/matrix_transform.hpp>

namespace sl {

ObjectRef::ObjectRef(Object* o) : handle_(o ? o->handle() : Handle{}) {}

Object::Object(Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)) {
    handle_ = handles::add(this);
}

Object::~Object() {
    // All handles go before any component is destroyed, so a component's destructor that looks up
    // this object or a sibling by handle gets null, not something half destroyed.
    handles::remove(handle_);
    for (auto& c : components_) handles::remove(c->handle_);
    // Components go first, while the name and everything after them are still there.
    components_.clear();
}

void Object::setName(std::string n) {
    if (n == name_) return;
    // The engine's index is keyed by name and tag, so the entry has to come out while the old name
    // still stands.
    engine_->unindex(this);
    name_ = std::move(n);
    engine_->index(this);
}

void Object::setTag(std::string t) {
    if (t == tag_) return;
    engine_->unindex(this);
    tag_ = std::move(t);
    engine_->index(this);
}

Scene* Object::scene() const {
    const Object* o = this;
    while (o->parent_) o = o->parent_;
    return o->scene_;
}

std::string Object::path() const {
    std::string p = name_;
    for (const Object* o = parent_; o; o = o->parent_) p = o->name_ + "/" + p;
    return p;
}

void Object::setActive(bool on) {
    if (activeSelf_ == on || destroyed_) return;
    activeSelf_ = on;
    // Outside a scene only the flag is stored. Under an inactive parent the object stays inactive
    // whatever its own flag says.
    if (inScene_) refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void Object::refreshActive(bool parentActive) {
    bool now = parentActive && activeSelf_ && !destroyed_;
    bool was = activeInHierarchy_;
    // Stored before the callbacks run, so they already see the new state.
    activeInHierarchy_ = now;
    if (now && !was) engine_->wake(this);
    if (!now && was)
        for (auto& c : components_)
            if (c->live_) engine_->setLive(*c, false);
    if (children_.empty()) return;
    // Children may be added or removed by the callbacks above: walk the list as it was, kept
    // on the engine's walk stack rather than copied per level.
    auto& stack = engine_->walkStack_;
    const size_t base = stack.size();
    for (Object* ch : children_) stack.push_back(ch);  // a few each: cheaper than a range insert
    const size_t end = stack.size();
    // The stack may grow and reallocate during the recursion, hence indices. A child that a
    // callback moved to another parent is skipped, and the stack is cut back to where this level
    // found it.
    for (size_t i = base; i < end; ++i)
        if (Object* ch = stack[i]; ch->parent_ == this) ch->refreshActive(now);
    stack.resize(base);
}

void Object::markDirty() {
    // Stopping here relies on the descendants of a dirty object being dirty already. recompute
    // keeps that true by cleaning the parents before the child.
    if (dirty_) return;
    dirty_ = true;
    // Told on the way from clean to dirty only: the watcher reads the pose when it acts on the
    // news, which makes it clean again, so the next change is heard too.
    if (watcher_) watcher_->objectChanged(*this);
    for (Object* c : children_) c->markDirty();
}

void Object::recompute() const {
    // Translation, rotation and scale written in place rather than multiplied as three
    // matrices: a tree woken from a pool recomputes every pose in it. Adding zero keeps the
    // zeros' signs those products gave.
    glm::mat4 local = glm::mat4_cast(localRot_);
    local[0] = local[0] * localScale_.x + 0.0f;
    local[1] = local[1] * localScale_.y + 0.0f;
    local[2] = local[2] * localScale_.z + 0.0f;
    local[3] = glm::vec4(localPos_ + 0.0f, 1.0f);
    if (parent_) {
        // worldMatrix() brings the parent up to date, so it must come before the direct reads of
        // the parent's worldRot_ and worldScale_ below.
        world_ = parent_->worldMatrix() * local;
        worldRot_ = glm::normalize(parent_->worldRot_ * localRot_);
        worldScale_ = parent_->worldScale_ * localScale_;
    } else {
        world_ = local;
        worldRot_ = localRot_;
        worldScale_ = localScale_;
    }
    dirty_ = false;
}

const Mat4& Object::worldMatrix() const {
    if (dirty_) recompute();
    return world_;
}

void Object::setLocalPosition(Vec3 p) {
    localPos_ = p;
    dirty_ = false;  // force the walk so descendants are marked too
    markDirty();
}
void Object::setLocalRotation(Quat q) {
    localRot_ = glm::normalize(q);
    dirty_ = false;
    markDirty();
}
void Object::setLocalScale(Vec3 s) {
    localScale_ = s;
    dirty_ = false;
    markDirty();
}

Vec3 Object::position() const { return Vec3(worldMatrix()[3]); }
Quat Object::rotation() const {
    // Called only to refresh the cached rotation if it is dirty.
    worldMatrix();
    return worldRot_;
}
Vec3 Object::lossyScale() const {
    worldMatrix();
    return worldScale_;
}

void Object::setPosition(Vec3 p) {
    // Under an unrotated parent at x = 10 with scale 2, world x = 14 becomes local x = 2.
    if (parent_)
        setLocalPosition(Vec3(glm::inverse(parent_->worldMatrix()) * Vec4(p, 1)));
    else
        setLocalPosition(p);
}

void Object::setRotation(Quat q) {
    if (parent_)
        setLocalRotation(glm::inverse(parent_->rotation()) * q);
    else
        setLocalRotation(q);
}

void Object::setPositionAndRotation(Vec3 p, Quat q) {
    setPosition(p);
    setRotation(q);
}

Vec3 Object::transformPoint(Vec3 local) const { return Vec3(worldMatrix() * Vec4(local, 1)); }
Vec3 Object::inverseTransformPoint(Vec3 world) const { return Vec3(glm::inverse(worldMatrix()) * Vec4(world, 1)); }

void Object::translate(Vec3 delta, bool worldSpace) {
    // A local delta is turned by the object's rotation but not scaled, so its length stays in
    // world units.
    setPosition(position() + (worldSpace ? delta : rotation() * delta));
}

void Object::rotate(Vec3 eulerDeg, bool worldSpace) {
    Quat r = fromEuler(eulerDeg);
    if (worldSpace)
        setRotation(r * rotation());
    else
        setLocalRotation(localRot_ * r);
}

void Object::lookAt(Vec3 target, Vec3 worldUp) {
    Vec3 d = target - position();
    if (glm::length(d) < 1e-6f) return;
    setRotation(lookRotation(d, worldUp));
}

Object* Object::root() {
    Object* o = this;
    while (o->parent_) o = o->parent_;
    return o;
}

void Object::setParent(Object* p, bool keepWorld) {
    // Moving an object under itself or its own descendant would close a loop and hang every climb
    // to the root, so the call is ignored.
    if (p == parent_ || p == this || (p && p->isChildOf(this))) return;
    // World pose and scene are read before any link changes; afterwards they would be worked out
    // through the new parent, or the scene pointer would be gone.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    Scene* sc = scene();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    } else if (scene_) {
        auto& roots = scene_->roots_;
        roots.erase(std::remove(roots.begin(), roots.end(), this), roots.end());
        scene_ = nullptr;
    }
    parent_ = p;
    if (p) {
        p->children_.push_back(this);
    } else if (sc) {
        scene_ = sc;
        sc->roots_.push_back(this);
    }
    if (keepWorld) {
        // A world scale of 6 under a parent scale of 2 gives a local scale of 3. An axis where the
        // parent's scale is 0 cannot be divided and takes the world value as it is.
        Vec3 ps = p ? p->lossyScale() : Vec3(1);
        localScale_ =
            Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z);
        dirty_ = false;
        markDirty();
        setRotation(wr);
        setPosition(wp);
    } else {
        dirty_ = false;
        markDirty();
    }
    if (inScene_) refreshActive(p ? p->activeInHierarchy_ : true);
}

size_t Object::siblingIndex() const {
    if (!parent_) {
        if (!scene_) return 0;
        auto& r = scene_->roots_;
        return static_cast<size_t>(std::find(r.begin(), r.end(), this) - r.begin());
    }
    auto& s = parent_->children_;
    return static_cast<size_t>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Object::setSiblingIndex(size_t i) {
    std::vector<Object*>* list = parent_ ? &parent_->children_ : (scene_ ? &scene_->roots_ : nullptr);
    if (!list) return;
    list->erase(std::remove(list->begin(), list->end(), this), list->end());
    // The limit is taken after the removal, so an index past the end puts the object last: in A,
    // B, C, moving A to 1 gives B, A, C and to 9 gives B, C, A.
    list->insert(list->begin() + static_cast<std::ptrdiff_t>(std::min(i, list->size())), this);
}

// Walks the path part by part without backtracking: of two children with the same name only the
// first is followed. Inactive children are found, destroyed ones are not. An empty path returns
// this object, empty parts are skipped, and ".." above the root gives null.
Object* Object::findChild(std::string_view path) const {
    const Object* cur = this;
    while (!path.empty() && cur) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            cur = cur->parent_;
            continue;
        }
        const Object* next = nullptr;
        for (Object* c : cur->children_)
            if (!c->destroyed_ && c->name_ == part) {
                next = c;
                break;
            }
        cur = next;
    }
    return const_cast<Object*>(cur);
}

bool Object::isChildOf(const Object* ancestor) const {
    for (const Object* o = parent_; o; o = o->parent_)
        if (o == ancestor) return true;
    return false;
}

Component* Object::addComponent(const ClassInfo& info) {
    if (!info.create || destroyed_) return nullptr;
    std::unique_ptr<Component> c = info.create();
    c->object_ = this;
    c->info_ = &info;
    // Owner, class info and handle are all set before componentAdded, so whatever the engine runs
    // from there finds a complete component.
    c->handle_ = handles::add(c.get());
    Component* raw = c.get();
    components_.push_back(std::move(c));
    engine_->componentAdded(*raw);
    return raw;
}

static bool sendTo(Object& o, std::string_view op, Args args) {
    bool any = false;
    // A handler may add components; index, do not iterate.
    for (size_t i = 0; i < o.components().size(); ++i) {
        // The component itself stays put when a handler's addition reallocates the list of owning
        // pointers. The destroyed test runs before each call, so a handler that destroys the
        // object stops the rest.
        Component* c = o.components()[i].get();
        if (o.destroyed()) break;
        if (const OpInfo* info = c->classInfo().op(op)) {
            info->call(*c, args);
            any = true;
        }
    }
    return any;
}

bool Object::send(std::string_view op, Args args) {
    if (destroyed_) return false;
    return sendTo(*this, op, args);
}

bool Object::sendUpwards(std::string_view op, Args args) {
    bool any = false;
    // A destroyed object is passed over but the climb goes on. The parent is read after the
    // handlers ran, so one that reparents the object changes the route.
    for (Object* o = this; o; o = o->parent_)
        if (!o->destroyed_) any |= sendTo(*o, op, args);
    return any;
}

bool Object::broadcast(std::string_view op, Args args) {
    if (destroyed_ || (!activeInHierarchy_ && inScene_)) return false;
    bool any = sendTo(*this, op, args);
    auto& stack = engine_->walkStack_;
    const size_t base = stack.size();
    stack.insert(stack.end(), children_.begin(), children_.end());
    const size_t end = stack.size();
    // |= does not short-circuit, so a child that handled the message does not keep it from its
    // siblings.
    for (size_t i = base; i < end; ++i)
        if (Object* c = stack[i]; c->parent_ == this && c->activeInHierarchy_) any |= c->broadcast(op, args);
    stack.resize(base);
    return any;
}

}  // namespace sl
