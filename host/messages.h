// What the host says of a status: the message argument the engine handed
// over and the system's reason behind the last failed file operation.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/host.h"

namespace standin {

struct Messages {
    std::optional<MessageArg> last_message_arg;
    // The file and the system's reason behind the last failed file operation,
    // for the message of its status.
    std::string io_detail;
    // Why the host last refused to write at a fileref's path (probed before
    // the file is opened), in the system's words.
    std::string refusal_reason;
};

void message_arg(std::int32_t index, const char* text, std::int32_t length);

}  // namespace standin
