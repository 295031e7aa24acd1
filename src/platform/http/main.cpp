#include <malloc.h>

#include <cstdlib>

#include "platform/http/HostProgram.h"

int main(int argc, char** argv) {
    // glibc gives each of the 25 request threads its own malloc arena, and an arena keeps the
    // high-water mark of the largest answer it built. A few shared arenas, and the large
    // buffers of a long list (its text and SOAP copies) always in their own mappings, keep the
    // resident size at that of the largest call. The MALLOC_* variables still let an operator
    // choose otherwise.
    if (std::getenv("MALLOC_ARENA_MAX") == nullptr) {
        mallopt(M_ARENA_MAX, 4);
    }
    if (std::getenv("MALLOC_MMAP_THRESHOLD_") == nullptr) {
        mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    }
    return zr::http::RunKoltServer(argc, argv);
}
