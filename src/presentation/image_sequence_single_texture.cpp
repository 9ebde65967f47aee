#include "presentation/image_sequence_single_texture.hpp"

#include <cstdio>

#include "platform/core/world.hpp"
#include "platform/render/material.hpp"
#include "platform/render/mesh_renderer.hpp"

namespace hoofbeat {

void ImageSequenceSingleTexture::awake() {
    // The renderer's own copy, so that the frames show on this object only.
    if (auto* r = object().get<platform::MeshRenderer>()) goMaterial = r->material();
    baseName = folderName + "/" + imageSequenceName;
}

void ImageSequenceSingleTexture::start() {
    loadTextures();
    jumping = false;
}

void ImageSequenceSingleTexture::fixedUpdate() {
    PlayLoop(jumping ? jumpingPace : runningPace);
    if (goMaterial) goMaterial->mainTexture = texture;
}

void ImageSequenceSingleTexture::resetFolder() {
    baseName = folderName + "/" + imageSequenceName;
    loadTextures();
}

void ImageSequenceSingleTexture::PlayLoop(float delay) {
    startRoutine(playLoopRoutine, delay, KeepEarliest, [this] {
        // With no frames there is nothing to advance to: the frame on show stays, rather than
        // dividing by zero.
        if (numberOfFrames > 0) {
            frameCounter = (frameCounter + 1) % numberOfFrames;
            const auto slot = static_cast<std::size_t>(frameCounter);
            texture = slot < avatartextures.size() ? avatartextures[slot] : nullptr;
        }
        stopRoutines(playLoopRoutine);
    });
}

std::string ImageSequenceSingleTexture::framePath(int i) const {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%05d", i);
    return baseName + digits;
}

void ImageSequenceSingleTexture::loadTextures() {
    if (!cache_) cache_ = std::make_unique<platform::TextureCache>(world().resources());
    const int n = numberOfFrames > 0 ? numberOfFrames : 0;
    avatartextures.assign(static_cast<std::size_t>(n), nullptr);
    for (int i = 0; i < n; ++i) {
        platform::TexturePtr frame = cache_->load(framePath(i));
        // A frame is drawn once across its quad, never tiled: wrapping would bleed the tail at
        // the left edge into a faint line at the right, in front of the nose.
        if (frame) frame->repeat = false;
        avatartextures[static_cast<std::size_t>(i)] = std::move(frame);
    }
}

}  // namespace hoofbeat
