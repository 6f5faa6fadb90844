// The message argument the engine hands over, and the host's sentence for a status.
#include "host/messages.h"

#include <algorithm>
#include <cstdio>

#include "common/text.h"
#include "engine/status.h"
#include "host/impl.h"
#include "wk3/limits.h"

namespace standin {

void message_arg(std::int32_t index, const char* text, std::int32_t length) {
    Host::Impl& h = active_impl();
    h.next_call(Service::message_arg);
    const std::size_t n = static_cast<std::size_t>(std::max(length, 0));
    MessageArg arg{index, std::string(text, n), length};
    h.calls.record(Service::message_arg, arg.text, length, 0);
    h.messages.last_message_arg = std::move(arg);
}

std::optional<MessageArg> Host::message_arg() const { return impl_->messages.last_message_arg; }

namespace {

struct Sentence {
    std::int32_t status;
    const char* text;
};

constexpr Sentence fixed_sentences[] = {
    {wk3::status::no_memory, "the host is out of memory"},
    {wk3::status::bad_state, "the output is in no state for this request (internal state)"},
    {wk3::status::bad_name, "the output name is empty or not a usable file name"},
    {wk3::status::wildcard, "wildcards (* or ?) are not allowed in the output name"},
    {wk3::status::path_build_failed, "the output path could not be built: it is too long"},
    {wk3::status::request_refused, "the request was refused"},
    {wk3::status::date_out_of_range,
     "a date or time lies outside 1900-01-01 to 2099-12-31 and cannot be written"},
    {status_no_value, "the host option is not set"},
    {status_no_fileref, "no such fileref, or not a usable fileref name"},
    {status_empty_path, "the path to assign is empty"},
    {status_open_failed, "the output file could not be created"},
    {status_write_failed, "writing to the output file failed"},
    {status_bad_handle, "the handle is not one the host opened"},
    {status_out_of_order, "the output file was ended out of order or wrongly called"},
    {status_rename_failed, "the finished output could not be moved into its place"},
    {status_no_directory, "the directory cannot be opened"},
    {status_too_long, "a part of the path is too long for its buffer"},
    {status_bad_pool, "the service was called without the host's current pool"},
    {status_bad_selector, "the information item is not known"},
    {status_nul_in_path, "the path holds a NUL byte, which no file name can"},
    {injected_status, "an injected failure"},
};

}  // namespace

std::string Host::message(std::int32_t status) const {
    std::string arg;
    if (impl_->messages.last_message_arg) {
        arg = impl_->messages.last_message_arg->text;
        while (!arg.empty() && arg.back() == '\0') arg.pop_back();
    }
    switch (status) {
        case 0: return "no error";
        case wk3::status::bad_extension:
            if (arg.empty())
                return "the path of the fileref has no extension: only WK3 files are written";
            return "the extension \"" + arg + "\" is not supported: only WK3 files are written";
        case wk3::status::no_directory: return "the directory \"" + arg + "\" cannot be opened";
        case wk3::status::output_refused: return "the file \"" + arg + "\" cannot be written";
        case wk3::status::worksheet_full:
            return "the worksheet is full: " + std::to_string(wk3::limits::rows) + " rows or " +
                   std::to_string(wk3::limits::columns) + " columns";
        default: break;
    }
    const bool file_failure = status == status_open_failed || status == status_write_failed ||
                              status == status_rename_failed;
    for (const Sentence& s : fixed_sentences) {
        if (s.status != status) continue;
        if (file_failure && !impl_->messages.io_detail.empty())
            return std::string(s.text) + " (" + impl_->messages.io_detail + ")";
        return s.text;
    }
    return "status " + common::hex_status(status);
}

}  // namespace standin
