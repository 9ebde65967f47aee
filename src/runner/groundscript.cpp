/*
 * Handles the runner's touchdown: effects depend on the tile, while the return to Running depends
 * on the runner's state.
 */
#include "runner/groundscript.hpp"

#include "common/look.hpp"
#include "common/sound.hpp"
#include "platform/core/world.hpp"
#include "platform/physics/collision.hpp"
#include "presentation/image_sequence_single_texture.hpp"
#include "runner/horse.hpp"

namespace hoofbeat {

void groundscript::onCollisionEnter(const platform::Collision& collision) {
    Object* other = collision.object;
    // The runner is known by its name; the tile holds no reference to it.
    if (!other || other->name() != "horse") return;
    horse* runner = other->get<horse>();
    if (!runner) return;

    if (floor == 0) {
        look::playParticles(runner->dust1);
        look::playParticles(runner->landingParticle);
        sound::oneShot(world(), runner->thud, other, 0.8f);
    }
    // A runner already galloping from tile to tile skips this. Otherwise each new tile would turn
    // it another 15 degrees, though only takeOff's turn of -15 needs undoing.
    if (runner->state != RunnerState::Running) {
        runner->resetHorsy();
        if (ImageSequenceSingleTexture* a = runner->animator()) a->jumping = false;
        other->transform().rotate({0.0f, jumpTurn, 0.0f});
        ++runner->landings;
    }
}

}  // namespace hoofbeat
