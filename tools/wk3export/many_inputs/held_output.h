#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace wk3export {

// What one run printed, held until its turn to be shown: in memory up to
// `memory_bound` bytes, beyond in a spool file, so that a run with many
// warnings costs the batch no more memory than one with few. Where no spool
// file can be made, memory holds the rest. Every HeldOutput of the process
// shares one spool file, open while any holds bytes there, so the
// descriptors do not grow with the runs waiting; they are used from one
// thread.
class HeldOutput {
public:
    static constexpr std::size_t memory_bound = 1u << 20;

    HeldOutput() = default;
    ~HeldOutput();
    HeldOutput(HeldOutput&& other) noexcept;
    HeldOutput& operator=(HeldOutput&& other) noexcept;
    HeldOutput(const HeldOutput&) = delete;
    HeldOutput& operator=(const HeldOutput&) = delete;

    void append(std::string_view text);
    bool empty() const { return size_ == 0; }
    bool ends_a_line() const { return size_ == 0 || last_ == '\n'; }
    bool spooled() const { return spooling_; }

    // Each line in order without its newline, the last one also when it has none.
    void each_line(const std::function<void(std::string_view)>& line) const;

private:
    struct Extent {
        long at;
        std::size_t length;
    };
    void spool(std::string_view& text);
    void release();

    std::string memory_;
    std::vector<Extent> spooled_;  // its bytes in the shared spool, in order
    bool spooling_ = false;        // it holds a share of the spool
    std::size_t size_ = 0;
    char last_ = 0;
};

}  // namespace wk3export
