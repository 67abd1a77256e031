/*
 * Counts a thread's heap allocations and mutex calls by standing in for the global functions,
 * while still passing the work on to malloc, aligned_alloc and the real pthread functions. A Scope
 * clears the calling thread's counters and raises its flag, and its destructor lowers the flag.
 * Scopes therefore must not be nested: an inner one would clear the outer one's counts and end its
 * counting.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <dlfcn.h>
#include <new>
#include <pthread.h>

// The thread sanitizer brings its own operator new and pthread_mutex_lock; under it
// nothing is counted (its run looks for data races; the other builds do the counting).
#if defined(__SANITIZE_THREAD__)
 #define TESS_COUNTING 0
#elif defined(__has_feature)
 #if __has_feature(thread_sanitizer)
  // Kept in an #if of its own, because a preprocessor without __has_feature could not parse the
  // call even behind a defined() test on the same line.
  #define TESS_COUNTING 0
 #endif
#endif
#ifndef TESS_COUNTING
 #define TESS_COUNTING 1
#endif

namespace
{
// One set for each thread, so no atomics are needed and other threads' work does not show.
// Constant initial values mean that reading them inside operator new runs no initialiser.
thread_local bool counting = false;
thread_local int allocationsSeen = 0;
thread_local int locksSeen = 0;
} // namespace

namespace allocations
{
Scope::Scope()
{
    allocationsSeen = 0;
    locksSeen = 0;
    counting = true;
}

Scope::~Scope() { counting = false; }

// Reads the calling thread's counter, not a member, so it must be called on the thread that made
// the Scope.
int Scope::count() const { return allocationsSeen; }
int Scope::locks() const { return locksSeen; }
bool counts() { return TESS_COUNTING != 0; }
} // namespace allocations

#if TESS_COUNTING
namespace
{
void* allocate (std::size_t size)
{
    if (counting)
        ++allocationsSeen;
    // malloc may return null for 0 bytes, which would look like a failure here, whereas operator
    // new must return a valid pointer.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (counting)
        ++allocationsSeen;
    const auto align = static_cast<std::size_t> (alignment);
    // aligned_alloc expects a size that is a multiple of the alignment, so it is rounded up: 20
    // bytes at alignment 16 become (20 + 15) / 16 * 16 = 32.
    if (void* p = std::aligned_alloc (align, (size + align - 1) / align * align))
        return p;
    throw std::bad_alloc();
}

using LockFunction = int (*) (pthread_mutex_t*);

// Looked up without a function-local static, whose guard could itself take a lock.
LockFunction next (std::atomic<LockFunction>& cache, const char* name)
{
    auto function = cache.load (std::memory_order_acquire);
    if (function == nullptr)
    {
        // RTLD_NEXT finds the definition after this program's own, so the call does not come back
        // here. Threads that arrive together may both look it up, but they store the same address.
        function = reinterpret_cast<LockFunction> (dlsym (RTLD_NEXT, name));
        cache.store (function, std::memory_order_release);
    }
    return function;
}

std::atomic<LockFunction> realLock { nullptr }, realTryLock { nullptr };
} // namespace

extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    if (counting)
        ++locksSeen;
    return next (realLock, "pthread_mutex_lock") (mutex);
}

extern "C" int pthread_mutex_trylock (pthread_mutex_t* mutex)
{
    // Counts the attempt, whether or not the mutex is obtained.
    if (counting)
        ++locksSeen;
    return next (realTryLock, "pthread_mutex_trylock") (mutex);
}

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
// Every form can use free, since malloc and aligned_alloc both hand out memory that free accepts.
// Releases are not counted.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
#endif
