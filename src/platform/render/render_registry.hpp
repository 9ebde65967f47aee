// The world's drawable components, kept in creation order as they are created and destroyed, so
// the renderer never searches the scene. Engine-internal: components register themselves.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/service.hpp"

namespace platform {

class Camera;
class Light;
class MeshRenderer;
class ParticleSystem;
class World;

class RenderRegistry : public Service {
public:
    // The world's registry, added to it on first use.
    static RenderRegistry& of(World& world);

    std::vector<MeshRenderer*> meshRenderers;
    std::vector<Camera*> cameras;
    std::vector<Light*> lights;
    std::vector<ParticleSystem*> particleSystems;
    // Seeds of the particle systems' own random sources, in creation order.
    std::uint64_t nextParticleSeed = 0x5eed0001;

    template <class T>
    static void remove(std::vector<T*>& list, T* item) {
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i] == item) {
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
    }
};

}  // namespace platform
