/*
 * Holds the global pool pointer and takes lines out in arrival order.
 */
#include "VORN_RT/game/MessagePool.h"

TVyrMessagePool* VyrMessagePool = nullptr;

std::string TVyrMessagePool::PopFirst() {
    if (lines_.empty()) return std::string();
    std::string first = std::move(lines_.front());
    lines_.pop_front();
    return first;
}
