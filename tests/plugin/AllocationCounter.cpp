/*
 * Routes the replaced operator new forms through two helpers that add to a per-thread count while
 * that thread's flag is set. A Scope only resets the count and switches the flag, so releases are
 * not counted.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
// Per thread, so allocations on other threads never reach a Scope's count.
thread_local bool counting = false;
thread_local int allocationsSeen = 0;

void* allocate (std::size_t size)
{
    if (counting)
        ++allocationsSeen;
    // malloc (0) may return null, which would look like exhausted memory, so zero becomes one
    // byte.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (counting)
        ++allocationsSeen;
    const auto align = static_cast<std::size_t> (alignment);
    // Rounds the size up to a multiple of the alignment, as aligned_alloc expects: 100 bytes at 64
    // become 163 / 64 * 64 = 128.
    if (void* p = std::aligned_alloc (align, (size + align - 1) / align * align))
        return p;
    throw std::bad_alloc();
}
} // namespace

namespace allocations
{
Scope::Scope()
{
    // Scopes share this state: a nested one restarts the count, and its end stops counting for the
    // outer one too.
    allocationsSeen = 0;
    counting = true;
}

Scope::~Scope() { counting = false; }

int Scope::count() const { return allocationsSeen; }
} // namespace allocations

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    // An exception leaving a noexcept function would terminate the program, so failure becomes
    // null.
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
// free takes memory from both malloc and aligned_alloc, so every delete form can use it.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
