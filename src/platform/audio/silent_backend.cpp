// The backend of headless runs and of machines without sound: voices are only numbers.
#include "platform/audio/audio_backend.hpp"

namespace platform {

namespace {

class SilentBackend final : public AudioBackend {
public:
    bool silent() const override { return true; }
    std::shared_ptr<AudioClip::Backing> prepare(const std::vector<std::uint8_t>&, std::string&) override {
        return nullptr;
    }
    Voice start(const AudioClip&, float, bool) override { return ++lastVoice_; }
    void pause(Voice) override {}
    void resume(Voice) override {}
    void stop(Voice) override {}
    void setVolume(Voice, float) override {}

private:
    Voice lastVoice_ = 0;
};

}  // namespace

std::unique_ptr<AudioBackend> makeSilentBackend() { return std::make_unique<SilentBackend>(); }

}  // namespace platform
