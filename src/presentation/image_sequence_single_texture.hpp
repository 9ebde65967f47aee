// Animates an object by swapping its own material's main texture through a numbered sequence of
// frames loaded from the resources ("<folder>/<name>00000" and on). The runner's gallop and the
// look of each power are such sequences; a jump slows the pace.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/render/texture.hpp"

namespace platform {
class Material;
}

namespace hoofbeat {

class ImageSequenceSingleTexture : public platform::Component {
public:
    // Seconds per frame on the ground and while jumping.
    static constexpr float runningPace = 0.0167f;
    static constexpr float jumpingPace = 0.13f;

    std::string folderName;
    std::string imageSequenceName;
    int numberOfFrames = 0;
    // Slows the animation while the runner is in the air.
    bool jumping = false;

    void awake() override;
    void start() override;
    void fixedUpdate() override;

    // Rebuilds the frame path from folderName and imageSequenceName and loads the sequence; the
    // frame counter carries on, so the next advance wraps into the new sequence.
    void resetFolder();
    // Starts the frame advance: after `delay` seconds of game time the next frame comes up and
    // every other pending advance is dropped.
    void PlayLoop(float delay);
    static constexpr std::string_view playLoopRoutine = "PlayLoop";

    // The frame on show (nullptr until the first advance) and its index.
    const platform::TexturePtr& frameOnShow() const { return texture; }
    int frameIndex() const { return frameCounter; }
    // The path of frame i of the current sequence.
    std::string framePath(int i) const;

private:
    void loadTextures();

    platform::TexturePtr texture;
    std::shared_ptr<platform::Material> goMaterial;
    int frameCounter = 0;
    std::string baseName;
    std::vector<platform::TexturePtr> avatartextures;
    // Switching back to a sequence seen before decodes nothing again.
    std::unique_ptr<platform::TextureCache> cache_;
};

}  // namespace hoofbeat
