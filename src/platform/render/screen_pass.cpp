#include "platform/render/screen_pass.hpp"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/core/world.hpp"
#include "platform/render/dev_overlay.hpp"
#include "platform/render/renderer.hpp"

namespace platform {

void ScreenPass::draw(World& world, GlState& gl, Vec2 pixels, const std::string* overlayText,
                      RenderStats& stats) {
    screen_.clear();
    // Layers lay out in drawable pixels, the unit the input reports pointer positions in (on a
    // high-DPI display larger than the window's size in points).
    const Vec2 layout = pixels;
    // The layers there as the pass begins (a layer may add a service while it builds).
    world.forEachServiceOf<ScreenLayer>([&](ScreenLayer& layer) {
        world.guarded(nullptr, "screen layer", [&] { layer.buildScreen(screen_, layout); });
    });
    if (overlayText) buildOverlayQuads(screen_, *overlayText, std::max(1.0f, layout.y / 480.0f));
    const auto& quads = screen_.quads();
    stats.screenQuads = static_cast<int>(quads.size());
    if (quads.empty()) return;

    vertices_.clear();
    for (const ScreenQuad& q : quads) {
        SpriteVertex v{};
        packColour(v.rgba, q.colour);
        v.mask = !q.texture ? 2.0f : q.texture->channels() == 1 ? 3.0f : q.alphaMask ? 1.0f : 0.0f;
        for (int k = 0; k < 4; ++k) {
            v.position = Vec3(q.corners[k], 0.0f);
            v.uv = q.uv[k];
            vertices_.push_back(v);
        }
    }
    gl.buffers.uploadSprites(vertices_);
    glBindVertexArray(gl.buffers.spriteVao);
    glUseProgram(gl.spriteProgram.id);
    const Mat4 projection = glm::ortho(0.0f, layout.x, layout.y, 0.0f, -1.0f, 1.0f);
    glUniformMatrix4fv(gl.spriteProgram.uViewProjection, 1, GL_FALSE, glm::value_ptr(projection));
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    // Runs of quads with the same texture go in one draw; plain quads join any run.
    std::size_t runStart = 0;
    const Texture* runTexture = nullptr;
    const TexturePtr* runOwner = nullptr;
    auto flush = [&](std::size_t end) {
        if (end == runStart) return;
        glBindTexture(GL_TEXTURE_2D,
                      runOwner ? gl.cache.texture(runTexture, *runOwner) : gl.cache.whiteTexture());
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>((end - runStart) * 6), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(runStart * 6 * sizeof(std::uint32_t)));
        ++stats.drawCalls;
        runStart = end;
        runTexture = nullptr;
        runOwner = nullptr;
    };
    for (std::size_t i = 0; i < quads.size(); ++i) {
        const Texture* t = quads[i].texture.get();
        if (!t) continue;
        if (runTexture && t != runTexture) flush(i);
        runTexture = t;
        runOwner = &quads[i].texture;
    }
    flush(quads.size());
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

}  // namespace platform
