// The message argument the engine hands over, and the host's sentence for a status.
#include "host/messages.h"

#include <algorithm>
#include <cstdio>

#include "common/text.h"
#include "engine/status.h"
#include "host/impl.h"
#include "host/status_meaning.h"
#include "wk3/limits.h"

namespace standin {

// Keeps the latest argument the engine handed over and turns a status into a sentence around it.
// Each call replaces the argument before it, so a sentence quotes whichever came last. Some
// statuses quote that argument, the file failures add io_detail when there is one, and the others
// get status_meaning alone.
void message_arg(std::int32_t index, const char* text, std::int32_t length) {
    Host::Impl& h = active_impl();
    h.next_call(Service::message_arg);
    // A negative length becomes 0, as the cast would otherwise turn -1 into a huge count; the
    // argument keeps the length as given.
    const std::size_t n = static_cast<std::size_t>(std::max(length, 0));
    MessageArg arg{index, std::string(text, n), length};
    h.calls.record(Service::message_arg, arg.text, length, 0);
    h.messages.last_message_arg = std::move(arg);
}

std::optional<MessageArg> Host::message_arg() const { return impl_->messages.last_message_arg; }

std::string Host::message(std::int32_t status) const {
    std::string arg;
    if (impl_->messages.last_message_arg) {
        // Zero bytes at the end would land inside the quotes below. Only this copy is trimmed.
        arg = impl_->messages.last_message_arg->text;
        while (!arg.empty() && arg.back() == '\0') arg.pop_back();
    }
    switch (status) {
        case wk3::status::bad_extension:
            if (arg.empty())
                return "the path of the fileref has no extension: only WK3 files are written";
            return "the extension \"" + arg + "\" is not supported: only WK3 files are written";
        case wk3::status::no_directory: return "the directory \"" + arg + "\" cannot be opened";
        case wk3::status::output_refused: {
            const std::string& why = impl_->messages.refusal_reason;
            return "the file \"" + arg + "\" cannot be written" + (why.empty() ? "" : ": " + why);
        }
        default: break;
    }
    const bool file_failure = status == status_open_failed || status == status_write_failed ||
                              status == status_rename_failed;
    if (file_failure && !impl_->messages.io_detail.empty())
        return status_meaning(status) + " (" + impl_->messages.io_detail + ")";
    return status_meaning(status);
}

}  // namespace standin
