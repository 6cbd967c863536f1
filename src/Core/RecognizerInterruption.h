#pragma once

#include <QtGlobal>

#include <atomic>

// Ends a recognizer run early: the run gives up once the counter has moved on from the value it
// held when the run was asked for. The recognizer reads it on its compute threads, as one atomic
// load. Without a counter it never interrupts.
struct RecognizerInterruption {
    const std::atomic<quint64>* counter = nullptr;
    quint64 value = 0;

    bool isRequested() const { return counter && counter->load(std::memory_order_relaxed) != value; }
};
