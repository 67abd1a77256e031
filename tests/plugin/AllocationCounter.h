#pragma once

// Counts heap allocations made by the current thread while a Scope is alive. The
// counting operator new and delete are defined in AllocationCounter.cpp and replace the
// global ones for the whole test executable.
namespace allocations
{
struct Scope
{
    Scope();
    ~Scope();
    int count() const;
};
} // namespace allocations
