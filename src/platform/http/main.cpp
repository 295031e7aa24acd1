#include <malloc.h>

#include <cstdlib>

#include "platform/http/HostProgram.h"
#include "platform/http/Limits.h"

int main(int argc, char** argv) {
    // An arena per thread that builds answers, so that concurrent lists do not queue on each
    // other's arena locks (with 4 arenas, 20 concurrent year lists took about three times as
    // long). Lists are written a batch at a time, so an arena's high-water mark stays small; the
    // large buffers live in their own mappings and go back at once. The MALLOC_* variables
    // still let an operator choose otherwise.
    if (std::getenv("MALLOC_ARENA_MAX") == nullptr) {
        mallopt(M_ARENA_MAX, zr::http::kRequestThreads + zr::http::kIoThreads);
    }
    if (std::getenv("MALLOC_MMAP_THRESHOLD_") == nullptr) {
        mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    }
    return zr::http::RunKoltServer(argc, argv);
}
