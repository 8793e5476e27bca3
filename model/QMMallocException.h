#pragma once

#include <new>

// Raised when a regular-expression match cannot get the memory it needs.
// A std::bad_alloc, so code that handles allocation failure in general catches it too.
class QMMallocException : public std::bad_alloc
{
public:
    static constexpr const char *name = "NSMallocException";

    const char *what() const noexcept override { return "Memory allocation failed."; }
};
