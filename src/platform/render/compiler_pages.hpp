// The software GL driver builds every shader with LLVM, a library of over 100 MB. Starting the
// driver runs LLVM's start-up code all over that library, and the kernel maps the code around
// each page it runs, so that 36 MB of it stays resident from the context's creation on, and 47 MB
// after the first frame's shaders are built, though none of it runs again until another shader
// is built (the shaders themselves run from memory of their own). Letting those pages go gives
// the memory back; a later build reads the few it needs from the file again (the kernel mostly
// still has them cached).
#pragma once

#include <cstddef>

namespace platform {

// Lets go of the shader compiler's code pages mapped into this process: the executable segments
// of a loaded LLVM library, unless its loader wrote into them. Returns about the bytes that were
// resident; 0 where there is no such library (another driver, another system).
std::size_t releaseCompilerCode();

// After each stretch of drawing (a frame; the world's part of it): the first, and any that paged
// in more than a megabyte of file-backed memory (it built shaders, or ran some code for the first
// time), let the compiler's code go again. That takes the kernel a few milliseconds, on frames
// that built shaders anyway.
class CompilerPagesWatch {
public:
    CompilerPagesWatch() = default;
    CompilerPagesWatch(const CompilerPagesWatch&) = delete;
    CompilerPagesWatch& operator=(const CompilerPagesWatch&) = delete;
    ~CompilerPagesWatch();

    // True when it let the compiler's code go.
    bool afterDrawing();

private:
    // Unused where there is no such library to watch (the browser build).
    [[maybe_unused]] int statm_ = -1;  // kept open: reading it again costs a few microseconds
    [[maybe_unused]] long filePages_ = -1;
    [[maybe_unused]] bool unavailable_ = false;
};

}  // namespace platform
