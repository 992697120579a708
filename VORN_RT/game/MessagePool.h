#pragma once
// The queue of message lines waiting for the message window: code that cannot
// reach the window itself (the interpreters' pages, level-ups, battle
// results) adds lines here, and the map and battle interpreters move them
// into the window, at most four to a page; an empty line ends a page.
//
// Main thread only. The main form creates the one pool and the game reset
// empties it.
#include <cstdint>
#include <deque>
#include <string>

class TVyrMessagePool {
public:
    int32_t Count() const { return static_cast<int32_t>(lines_.size()); }
    void Clear() { lines_.clear(); }
    void Add(const std::string& text) { lines_.push_back(text); }
    // The oldest line, removed; "" on an empty pool.
    std::string PopFirst();

private:
    std::deque<std::string> lines_;
};

// The process's message pool; nil while none exists.
extern TVyrMessagePool* VyrMessagePool;
