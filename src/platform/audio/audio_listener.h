#pragma once
// The ears of the scene, usually on the main camera: 3D sources are panned and faded relative to
// its transform. With several enabled, the one enabled last is used; with none, sources are
// heard as from a listener at the world origin facing +z.
#include "platform/core/component.h"

namespace nb {

class AudioListener : public Component {
    NB_COMPONENT(AudioListener)

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace nb
