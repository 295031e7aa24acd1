#include <malloc.h>

#include <cstdlib>

#include "platform/http/HostProgram.h"

int main(int argc, char** argv) {
    // glibc gives each of the 25 request threads its own malloc arena, and an arena keeps the
    // high-water mark of the largest answer it ever built. A few shared arenas bound the
    // resident size; MALLOC_ARENA_MAX still lets an operator choose otherwise.
    if (std::getenv("MALLOC_ARENA_MAX") == nullptr) {
        mallopt(M_ARENA_MAX, 4);
    }
    return zr::http::RunKoltServer(argc, argv);
}
