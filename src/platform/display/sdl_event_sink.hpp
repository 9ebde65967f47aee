// Something that wants the window's raw SDL events (the input service). The event is passed as
// const void* so that this header needs no SDL; sinks cast it to const SDL_Event*.
#pragma once

namespace platform {

class SdlEventSink {
public:
    virtual ~SdlEventSink() = default;
    // One event, in the order the window polled them, during the input stage.
    virtual void onSdlEvent(const void* sdlEvent) = 0;
};

}  // namespace platform
