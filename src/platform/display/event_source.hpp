// Where the platform's raw events come from (the window): the input service joins it as a sink.
// Both the window (in render/) and the input service depend on this small display layer, so the
// input service needs nothing of the renderer's.
#pragma once

#include "platform/display/sdl_event_sink.hpp"

namespace platform {

class EventSource {
public:
    virtual ~EventSource() = default;
    // Registers a sink for every polled event; it must stay alive until removed.
    virtual void addEventSink(SdlEventSink* sink) = 0;
    virtual void removeEventSink(SdlEventSink* sink) = 0;
};

}  // namespace platform
