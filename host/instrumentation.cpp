// Fault injection, the call record and the misuse seen.
#include "host/instrumentation.h"

#include <stdexcept>

#include "host/impl.h"

namespace standin {

// Plans failures for coming calls, hands each one out when its call arrives, and keeps the tally,
// the optional record and the misuse for later queries. A service takes its number through
// next_call, which asks due_fault only while a fault is pending, and finishes with record or
// count. Faults name absolute call numbers that clear_calls leaves alone, so clearing the tally
// does not shift a planned fault. The queries that return recorded calls or their text throw while
// recording is off.
const char* service_name(Service s) {
    static const char* const names[service_count] = {
        "call_alloc",    "call_free",     "wide_alloc",       "wide_free",         "file_open",
        "file_close",    "file_write",    "file_end_prepare", "file_end_complete", "fileref_assign",
        "fileref_clear", "fileref_check", "fileref_info",     "fileref_probe",     "dir_open",
        "dir_close",     "option_get",    "upcase",           "message_arg",       "path_split",
        "path_build",    "text_equal"};
    const int k = static_cast<int>(s);
    return k >= 0 && k < service_count ? names[k] : "unknown";
}

std::int32_t Instrumentation::due_fault(Service s, std::uint64_t number) {
    for (auto it = faults.begin(); it != faults.end(); ++it) {
        if (it->first == s && it->second.call_number == number) {
            // The status is copied out first, as erase invalidates the iterator. A fault fires
            // once; of two planned for the same call, the one planned first is returned.
            const std::int32_t status = it->second.status;
            faults.erase(it);
            return status;
        }
    }
    return 0;
}

void Instrumentation::record(Service s, std::string text, std::int64_t number, std::int64_t result,
                             std::string text2) {
    // Stored before count runs, because count resets entry_flag to -1 and the kept call would lose
    // the flag it came in with.
    if (recording)
        recorded.push_back(Call{s, std::move(text), std::move(text2), number, result, entry_flag});
    count(s);
}

void Host::fail_call(Service s, int nth, std::int32_t status) {
    if (nth < 1) return;
    const std::uint64_t due =
        impl_->calls.call_numbers[static_cast<int>(s)] + static_cast<std::uint64_t>(nth);
    impl_->calls.faults.push_back({s, PendingFault{due, status}});
    impl_->find_plain_file();
}

void Host::clear_faults() {
    impl_->calls.faults.clear();
    impl_->find_plain_file();
}

namespace {

// A record asked of a host that keeps none would read as "no calls".
void check_recording(const Instrumentation& i) {
    if (!i.recording)
        throw std::logic_error("host stand-in: calls are not recorded (record_calls(true) first)");
}

}  // namespace

void Host::record_calls(bool on) {
    impl_->calls.recording = on;
    impl_->find_plain_file();
}

const std::vector<Call>& Host::calls() const {
    check_recording(impl_->calls);
    return impl_->calls.recorded;
}

std::vector<Call> Host::calls_of(Service s) const {
    check_recording(impl_->calls);
    std::vector<Call> out;
    for (const Call& c : impl_->calls.recorded)
        if (c.service == s) out.push_back(c);
    return out;
}

int Host::call_count(Service s) const { return impl_->calls.call_counts[static_cast<int>(s)]; }

std::string Host::read_text_of(Service s) const {
    check_recording(impl_->calls);
    std::string out;
    for (const Call& c : impl_->calls.recorded)
        if (c.service == s) out += c.text;
    return out;
}

void Host::clear_calls() {
    impl_->calls.recorded.clear();
    impl_->calls.call_counts.fill(0);
}

void Host::record_write_bytes(bool on) { impl_->calls.record_write_bytes = on; }

std::vector<std::string> Host::memory_errors() const { return impl_->calls.misuse_seen; }

}  // namespace standin
