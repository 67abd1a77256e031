#pragma once

// Counts heap allocations and mutex acquisitions made by the current thread while a
// Scope is alive. The counting operator new and delete and pthread_mutex_lock are
// defined in AllocationCounter.cpp and replace the global ones for the whole test
// executable (not under the thread sanitizer, which has its own: there counts() is
// false and nothing is counted).
namespace allocations
{
struct Scope
{
    Scope();
    ~Scope();
    int count() const;
    int locks() const;
};

bool counts();
} // namespace allocations
