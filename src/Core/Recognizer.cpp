#include "Recognizer.h"

#include <atomic>

namespace {
std::atomic<bool> abandoned = false;
} // namespace

void Recognizer::abandonAll()
{
    abandoned.store(true, std::memory_order_relaxed);
}

bool Recognizer::isAbandoned()
{
    return abandoned.load(std::memory_order_relaxed);
}
