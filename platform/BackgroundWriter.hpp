#pragma once

#include <functional>
#include <memory>
#include <string>

namespace quarnet {

// Writes the newest bytes handed to it on a worker thread of its own, one write at a time, so
// that the main thread never waits for a disk. Bytes handed over while a write runs replace one
// another: only the newest is written next. Each write's outcome reaches `finished` on the
// default main context, in order, and never after the writer is gone.
class BackgroundWriter {
public:
    // `write` runs on the worker thread and must touch nothing the main thread changes; it
    // answers whether the bytes were written.
    BackgroundWriter(std::function<bool(const std::string& bytes)> write,
                     std::function<void(bool written)> finished);
    // Writes what is still waiting, then stops; outcomes not yet delivered are dropped.
    ~BackgroundWriter();
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    void submit(std::string bytes);
    // Nothing is waiting to be written or being written; outcomes may still be on their way.
    [[nodiscard]] bool isIdle() const;
    // Waits until everything submitted is written and delivers the outcomes not delivered yet,
    // before returning: for quitting, and for whoever must read the file now.
    void flush();

private:
    struct Shared;
    std::shared_ptr<Shared> shared;
};

} // namespace quarnet
