#pragma once

// Include first in a file that uses Asio. Asio orders its handler queues with
// std::atomic_thread_fence, which ThreadSanitizer does not model, and g++ turns each fence into a
// -Wtsan warning in the TSan build. The fences are Asio's own, not this program's.
#if defined(__SANITIZE_THREAD__)
#pragma GCC diagnostic ignored "-Wtsan"
#endif
