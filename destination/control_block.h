// The engine's whole state for one data set; the host keeps only its address,
// in the context's control-block slot.
#pragma once

#include <cstdint>

#include "engine/host_services.h"

namespace wk3 {

// Room for the descriptor of each output column a worksheet holds.
constexpr std::int32_t plan_columns = 256;

// What an output column's cells take, from its descriptor's type byte and
// kind: decided with the plan, so that a cell asks neither.
enum class cell_step : std::uint8_t {
    number,    // 'N' of the plain kind
    calendar,  // 'N' of a date, time or datetime kind: its values converted first
    label,     // 'C'
    none,      // any other type byte: no cell
};

// The output columns' descriptors, found once at open for every row's walk.
struct column_plan {
    std::int32_t output_count = -1;  // the context's at open; -1 before
    std::int32_t found = 0;          // of those, the columns a descriptor was found for
    bool any_calendar = false;       // a found column's step is cell_step::calendar
    std::int32_t descriptors[plan_columns] = {};
    cell_step steps[plan_columns] = {};
};

struct wk3_ctl {
    char eye_catcher[5];        // "WK3DB"
    std::int32_t column_count;  // output columns, set at open
    char name[256];             // blank padded: physical name, later the resolved path
    std::int32_t name_length;
    char fileref[8];            // empty when the first byte is a blank or NUL
    void* output_handle;        // filled by host_file_open
    std::int32_t rows_written;  // data rows put so far
    bool data_ended;            // the closing records are written: only close is left
    bool fileref_made;          // the engine had the host assign `fileref` for itself
    std::uint8_t* kinds;        // one column kind per descriptor, or null
    column_plan columns;
    // The output handle's write entry and what it is called with, taken at open.
    services::file_write_fn write;
    void* write_target;
};

constexpr std::int32_t ctl_name_width = 256;

// The block in the context's slot, or null.
wk3_ctl* wk3_ctl_of(const void* context);

// Creates the block when the slot is empty: status::ok, or status::no_memory.
[[nodiscard]] std::int32_t wk3_ctl_create(void* context);

// Frees the kind table and the block and empties the slot. It neither closes
// the output nor deassigns a fileref.
void wk3_ctl_release(void* context);

// Has the host deassign the block's fileref; once the host has let it go its
// name is emptied, so nothing ends it a second time. 0 or the host's status.
[[nodiscard]] std::int32_t wk3_ctl_deassign(wk3_ctl* block);

// First byte blank or NUL.
inline bool fileref_empty(const char* fileref) {
    return (static_cast<unsigned char>(fileref[0]) & 0xDF) == 0;
}

}  // namespace wk3
