// Byte offsets of the host records the engine reads and writes. The host stand-in
// builds its records from the same table, so there is one place to get them right.
#pragma once

#include <cstddef>

namespace wk3::layout {

// Host service vector, handed over once through mcn_main.
namespace vector {
constexpr std::size_t tables = 0;           // -> array of service-table pointers
constexpr std::size_t usage_flags = 8;      // -> one byte per table number
constexpr std::size_t main_object = 32;     // -> object whose field `pool` is the current pool
constexpr std::size_t wide_memory = 40;     // -> host-wide memory table
constexpr std::size_t upcase_table = 48;    // -> 256-byte upper-case table
constexpr std::size_t locale_object = 104;  // -> object whose field `charset` may be null
constexpr std::size_t alt_mode = 760;       // null in the supported mode
constexpr std::size_t size = 768;
}  // namespace vector

namespace main_object {
constexpr std::size_t pool = 272;
constexpr std::size_t size = 280;
}  // namespace main_object

namespace locale_object {
constexpr std::size_t charset = 24;
constexpr std::size_t size = 32;
}  // namespace locale_object

namespace charset {
constexpr std::size_t dbcs = 72;
constexpr std::size_t size = 80;
}  // namespace charset

// A memory table begins with its two entries; the table itself is their first argument.
namespace memory_table {
constexpr std::size_t alloc = 0;
constexpr std::size_t free = 8;
}  // namespace memory_table

constexpr unsigned call_alloc_flags = 8194;  // zero-filled
constexpr unsigned call_free_flags = 0;
constexpr unsigned wide_alloc_flags = 8198;
constexpr unsigned wide_free_flags = 4;

// Method-call context, handed to every method.
namespace context {
constexpr std::size_t row_cap = 272;           // u32, 0 = default
constexpr std::size_t descriptor_count = 316;  // i32
constexpr std::size_t output_count = 320;      // i32
constexpr std::size_t name_record = 344;       // -> physical-name record
constexpr std::size_t descriptors = 352;       // -> descriptor_count records of 100 bytes
constexpr std::size_t call_memory = 408;       // -> per-call memory table
constexpr std::size_t rows_expected = 416;     // i32, -1 = not announced
constexpr std::size_t request = 556;           // i32, request code of wk3_io
constexpr std::size_t values = 560;            // -> array of value pointers
constexpr std::size_t lengths = 568;           // -> array of i32 value lengths
constexpr std::size_t control_block = 576;     // -> wk3_ctl or null
constexpr std::size_t option_flags = 584;      // u32
constexpr std::size_t header_row = 596;        // u32, nonzero = names in row 0
constexpr std::size_t file_name = 600;         // 256 bytes
constexpr std::size_t file_name_width = 256;
constexpr std::size_t size = 856;
}  // namespace context

// Bit of the context's option flags: missing values and texts of blanks give
// no cell.
constexpr unsigned option_nulls = 4;

// Request codes of the io method, in the context's request field.
namespace request {
constexpr int close = 0;
constexpr int refused = 1;  // the host withdraws the data set
constexpr int end_of_data = 2;
constexpr int put_row = 3;
}  // namespace request

// Physical-name record: a prefix never read, then the blank-padded name text.
namespace name_record {
constexpr std::size_t text = 4;
constexpr std::size_t width = 256;
constexpr std::size_t size = 260;
}  // namespace name_record

// Column descriptor.
namespace descriptor {
constexpr std::size_t name = 0;
constexpr std::size_t name_width = 40;
constexpr std::size_t format = 58;
constexpr std::size_t format_width = 12;
constexpr std::size_t type = 79;         // 'N' or 'C'
constexpr std::size_t length = 80;       // i16
constexpr std::size_t decimals = 88;     // u16
constexpr std::size_t selected = 92;     // i16, 1 = written
constexpr std::size_t format_type = 96;  // i16
constexpr std::size_t special = 98;      // u16
constexpr std::size_t size = 100;
}  // namespace descriptor

// Output handle filled by host_file_open.
namespace output_handle {
constexpr std::size_t operations = 0;    // -> operation table
constexpr std::size_t private_data = 8;  // first argument of the operation-table entries
constexpr std::size_t own_table = 16;    // -> second table, or null
}  // namespace output_handle

namespace operations {
constexpr std::size_t write = 0;
constexpr std::size_t end_prepare = 8;
constexpr std::size_t end_complete = 16;
}  // namespace operations

namespace own_table {
constexpr std::size_t write = 0;
}  // namespace own_table

constexpr int write_mode = 2;  // last argument of every write

// Information record filled by host_fileref_info.
namespace info_record {
constexpr std::size_t path = 0;           // -> path text
constexpr std::size_t path_length = 8;    // i32
constexpr std::size_t scratch_size = 40;  // i32, for info_output_handle
constexpr std::size_t size = 64;          // the named fields
// The record's whole size is the host's; the engine lends this much, zeroed.
constexpr std::size_t lent_size = 1024;
}  // namespace info_record

constexpr int info_user_fileref = 4095;
constexpr int info_engine_fileref = 1;
constexpr int info_output_handle = 32;

// The host's engine record handed to wk3_install.
namespace engine_record {
constexpr std::size_t method_table = 392;  // -> table whose entries 0, 1, 2 the engine fills
constexpr std::size_t size = 400;
}  // namespace engine_record

namespace method_entry {
constexpr std::size_t open = 0;
constexpr std::size_t assign = 8;
constexpr std::size_t io = 16;
}  // namespace method_entry

// Static records the host reads (offsets within each).
namespace image_info {
constexpr std::size_t tag = 0;
constexpr std::size_t host_value = 24;
constexpr std::size_t version = 32;
constexpr std::size_t release = 38;
constexpr std::size_t build_date = 58;
constexpr std::size_t module_list = 88;
constexpr std::size_t legal_notice = 96;
constexpr std::size_t level = 104;
constexpr std::size_t size = 112;
}  // namespace image_info

namespace module_desc {
constexpr std::size_t name = 12;
constexpr std::size_t install = 24;
constexpr std::size_t size = 48;
}  // namespace module_desc

constexpr std::size_t build_info_size = 208;

// Open-options record handed to host_file_open.
namespace open_options {
constexpr std::size_t kind = 0;         // u32 4258
constexpr std::size_t mode = 4;         // u32 66
constexpr std::size_t buffer_size = 8;  // u32 2042
constexpr std::size_t reserved = 16;    // 8 bytes, 0
constexpr std::size_t size = 24;
constexpr unsigned kind_value = 4258;
constexpr unsigned mode_value = 66;
}  // namespace open_options

}  // namespace wk3::layout
