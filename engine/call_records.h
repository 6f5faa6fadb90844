// Reading the method-call context and the column descriptors it points to.
#pragma once

#include <cstdint>

#include "engine/bytes.h"
#include "engine/host_layout.h"

namespace wk3 {

namespace ctx = layout::context;
namespace desc = layout::descriptor;

inline std::int32_t ctx_i32(const void* context, std::size_t offset) {
    return load_i32(context, offset);
}
inline std::uint32_t ctx_u32(const void* context, std::size_t offset) {
    return load_u32(context, offset);
}

inline void* ctx_call_memory(const void* context) { return load_ptr(context, ctx::call_memory); }

// Skips the record's 4-byte prefix. The text is padded with blanks to 256 bytes and need not hold
// a NUL, so callers go by width.
inline char* ctx_name_text(const void* context) {
    return load_ptr<char>(context, ctx::name_record) + layout::name_record::text;
}

// Index 3 lies 300 bytes into the array. Nothing checks the index, so it must stay from 0 to below
// descriptor_count.
inline const unsigned char* ctx_descriptor(const void* context, std::int32_t index) {
    return load_ptr<const unsigned char>(context, ctx::descriptors) +
           static_cast<std::size_t>(index) * desc::size;
}

inline bool ctx_header_row(const void* context) { return ctx_u32(context, ctx::header_row) != 0; }

// Just the value 1 selects a column; unlike with the header_row flag, another nonzero value does
// not count.
inline bool descriptor_selected(const unsigned char* d) { return load_i16(d, desc::selected) == 1; }

}  // namespace wk3
