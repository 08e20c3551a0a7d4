// The single-instance rule for managers that live across scenes: the first copy survives scene
// changes and is `instance`; a later copy destroys its whole object at creation.
#pragma once

#include "engine/core/engine.h"

namespace sl {

// In awake(): `if (!claimSingleInstance(this, instance)) return;`. False when this copy was a
// duplicate and is already gone.
template <class T>
bool claimSingleInstance(T* self, Ref<T>& instance) {
    if (instance && instance.get() != self) {
        self->engine().destroyImmediate(&self->object());
        return false;
    }
    instance = self;
    self->engine().keepAcrossScenes(&self->object());
    return true;
}

// In onDestroy(): clears `instance` when it is this copy.
template <class T>
void releaseSingleInstance(T* self, Ref<T>& instance) {
    if (instance.get() == self) instance = nullptr;
}

}  // namespace sl
