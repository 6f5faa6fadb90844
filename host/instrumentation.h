// The stand-in's watch over the engine: every call counted, the faults planned
// for coming calls, the calls themselves when recorded, and the misuse seen.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/host.h"

namespace standin {

struct PendingFault {
    std::uint64_t call_number;  // absolute, 1-based, per service
    std::int32_t status;
};

struct Instrumentation {
    bool recording = false;                        // calls are kept, not only counted
    bool record_write_bytes = true;                // kept writes hold their bytes
    std::vector<Call> recorded;                    // while recording
    std::array<int, service_count> call_counts{};  // since the last clear_calls
    // Since the host was made, never cleared: a planned fault names its call by it.
    std::array<std::uint64_t, service_count> call_numbers{};
    std::vector<std::pair<Service, PendingFault>> faults;
    std::vector<std::string> misuse_seen;  // one sentence each
    int entry_flag = -1;                   // of the call now in progress

    // Numbers the call of s, which came in with its table's usage flag at
    // flag_on_entry, and returns the injected status due for it, or 0.
    // Inline, as every host write of a long run passes here.
    std::int32_t next_call(Service s, int flag_on_entry) {
        entry_flag = flag_on_entry;
        const std::uint64_t number = ++call_numbers[static_cast<int>(s)];
        return faults.empty() ? 0 : due_fault(s, number);
    }
    std::int32_t due_fault(Service s, std::uint64_t number);
    // Counts the call; keeps it only when calls are recorded.
    void record(Service s, std::string text, std::int64_t number, std::int64_t result,
                std::string text2 = {});
    void count(Service s) {
        ++call_counts[static_cast<int>(s)];
        entry_flag = -1;
    }
    void misuse(std::string sentence) { misuse_seen.push_back(std::move(sentence)); }
};

}  // namespace standin
