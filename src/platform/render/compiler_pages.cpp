/*
 * On desktop Linux, drops the resident code pages of loaded libraries whose path contains
 * "libLLVM", to be read back from their files when next run. The watch compares the process's
 * file-backed page count after each drawing with the last one and triggers a release when it has
 * jumped. Elsewhere both operations do nothing and report 0 or false.
 */
#include "platform/render/compiler_pages.hpp"

#if defined(__linux__) && !defined(__EMSCRIPTEN__) && !defined(__ANDROID__)
#define HOOFBEAT_COMPILER_PAGES 1
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#endif

namespace platform {

#if defined(HOOFBEAT_COMPILER_PAGES)

namespace {

// Resident pages backed by files (and shared memory): the third figure of /proc/self/statm.
long filePagesFrom(int statm) {
    char text[128];
    const ssize_t n = statm < 0 ? -1 : pread(statm, text, sizeof text - 1, 0);
    // Reading at offset 0 each time lets one open descriptor serve repeated counts; -1 stands for
    // any failure, a bad descriptor included.
    if (n <= 0) return -1;
    text[n] = '\0';
    long size = 0, resident = 0, shared = 0;
    return std::sscanf(text, "%ld %ld %ld", &size, &resident, &shared) == 3 ? shared : -1;
}

// Whether the loader wrote into the object's code when it loaded it (text relocations): such
// pages differ from the file and must stay.
bool writesItsCode(const dl_phdr_info& info) {
    for (int i = 0; i < info.dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info.dlpi_phdr[i];
        if (ph.p_type != PT_DYNAMIC) continue;
        for (auto* d = reinterpret_cast<const ElfW(Dyn)*>(info.dlpi_addr + ph.p_vaddr); d->d_tag != DT_NULL;
             ++d)
            if (d->d_tag == DT_TEXTREL || (d->d_tag == DT_FLAGS && (d->d_un.d_val & DF_TEXTREL))) return true;
    }
    return false;
}

}  // namespace

std::size_t releaseCompilerCode() {
    const int statm = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    const long before = filePagesFrom(statm);
    int released = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* count) {
            if (!info->dlpi_name || !std::strstr(info->dlpi_name, "libLLVM") || writesItsCode(*info))
                return 0;
            const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& ph = info->dlpi_phdr[i];
                // Dropping a private page loses whatever was written to it, so writable segments
                // are left alone.
                if (ph.p_type != PT_LOAD || !(ph.p_flags & PF_X) || (ph.p_flags & PF_W)) continue;
                // Whole pages inside the segment only: its edges may share a page with data.
                const std::uintptr_t start = (info->dlpi_addr + ph.p_vaddr + page - 1) & ~(page - 1);
                // With 4096-byte pages, a segment from 0x1234 to 0x5678 gives 0x2000 to 0x5000:
                // three whole pages.
                const std::uintptr_t end = (info->dlpi_addr + ph.p_vaddr + ph.p_filesz) & ~(page - 1);
                if (end > start && madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED) == 0)
                    ++*static_cast<int*>(count);
            }
            // Zero keeps dl_iterate_phdr going to the next object.
            return 0;
        },
        &released);
    const long after = filePagesFrom(statm);
    if (statm >= 0) close(statm);
    // The counts cover the whole process, so the result is a net drop, and 0 can also mean that
    // other pages came in meanwhile.
    if (!released || before < 0 || after < 0 || after >= before) return 0;
    return static_cast<std::size_t>(before - after) * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

CompilerPagesWatch::~CompilerPagesWatch() {
    if (statm_ >= 0) close(statm_);
}

bool CompilerPagesWatch::afterDrawing() {
    if (unavailable_) return false;
    if (statm_ < 0) statm_ = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    const long now = filePagesFrom(statm_);
    if (now < 0) {
        unavailable_ = true;
        return false;
    }
    static const long pagesInAMegabyte = 1024 * 1024 / sysconf(_SC_PAGESIZE);
    // The first drawing builds the first shaders.
    const bool grew = filePages_ < 0 || now - filePages_ > pagesInAMegabyte;
    // The baseline moves on every call, so growth is judged per drawing: with 4096-byte pages, 257
    // new pages trigger a release, while 200 on each of two drawings do not.
    filePages_ = now;
    if (!grew) return false;
    const std::size_t released = releaseCompilerCode();
    // Counted again after the release, so that code pages coming back show up as growth next time.
    filePages_ = filePagesFrom(statm_);
    return released > 0;
}

#else

std::size_t releaseCompilerCode() { return 0; }
CompilerPagesWatch::~CompilerPagesWatch() = default;
bool CompilerPagesWatch::afterDrawing() { return false; }

#endif

}  // namespace platform
