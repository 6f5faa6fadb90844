// The method-call context with its name record and descriptors, and the row
// values put into it.
#include <algorithm>
#include <cstring>

#include "engine/bytes.h"
#include "engine/host_layout.h"
#include "host/context.h"

namespace standin {

namespace layout = wk3::layout;

namespace {

namespace ctx = layout::context;

// Blanks the whole field first, so a short text is padded: "AGE" in a width of 8 is followed by
// five blanks. A text longer than the field is cut without notice, and no NUL is added.
void put_padded(unsigned char* field, std::size_t width, const std::string& text) {
    std::memset(field, ' ', width);
    std::memcpy(field, text.data(), std::min(width, text.size()));
}

void put_descriptor(unsigned char* d, const Column& c) {
    namespace desc = layout::descriptor;
    put_padded(d + desc::name, desc::name_width, c.name);
    put_padded(d + desc::format, desc::format_width, c.format);
    wk3::store_u8(d, desc::type, static_cast<std::uint8_t>(c.type));
    wk3::store_i16(d, desc::length, c.length);
    wk3::store_u16(d, desc::decimals, c.decimals);
    wk3::store_i16(d, desc::selected, c.selected);
    wk3::store_i16(d, desc::format_type, c.format_type);
    wk3::store_u16(d, desc::special, c.special);
}

}  // namespace

// The context block holds raw pointers into the name record and descriptor buffers, so those must
// stay where they are while the context is in use. Room for one descriptor is kept even without
// columns, so the stored pointer still has storage behind it.
Context::Context(Host& host, const std::string& physical_name, const std::vector<Column>& columns)
    : context_(ctx::size),
      name_record_(layout::name_record::size),
      descriptors_(std::max<std::size_t>(1, columns.size()) * layout::descriptor::size) {
    std::int32_t selected = 0;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        put_descriptor(descriptor(static_cast<int>(i)), columns[i]);
        // Only a value of exactly 1 counts. Columns selected as 1, 0, 1 give an output count of 2
        // beside a descriptor count of 3.
        selected += columns[i].selected == 1;
    }
    set_physical_name(physical_name);
    unsigned char* c = context_.data();
    wk3::store_i32(c, ctx::descriptor_count, static_cast<std::int32_t>(columns.size()));
    wk3::store_i32(c, ctx::output_count, selected);
    wk3::store_ptr(c, ctx::name_record, name_record_.data());
    wk3::store_ptr(c, ctx::descriptors, descriptors_.data());
    // Only the pointer is kept, so the host's table must outlive the use of this context.
    wk3::store_ptr(c, ctx::call_memory, host.call_memory_table());
    wk3::store_i32(c, ctx::rows_expected, -1);
    wk3::store_u32(c, ctx::row_cap, 0);
    wk3::store_u32(c, ctx::header_row, 0);
}

void* Context::get() { return context_.data(); }

void Context::set_header_row(bool on) { wk3::store_u32(context_.data(), ctx::header_row, on); }
void Context::set_rows_expected(std::int32_t rows) {
    wk3::store_i32(context_.data(), ctx::rows_expected, rows);
}
void Context::set_row_cap(std::uint32_t cap) { wk3::store_u32(context_.data(), ctx::row_cap, cap); }
void Context::set_request(std::int32_t code) {
    wk3::store_i32(context_.data(), ctx::request, code);
}
void Context::set_output_count(std::int32_t count) {
    wk3::store_i32(context_.data(), ctx::output_count, count);
}
void Context::set_physical_name(const std::string& name) {
    put_padded(name_record_.data() + layout::name_record::text, layout::name_record::width, name);
}

template <bool copied>
void Context::put_row(const std::vector<Value>& values) {
    // The same storage row after row: no allocation once it has grown. A
    // number has its own 8 bytes in one block; a copied text its own vector.
    const std::size_t n = values.size();
    if (value_pointers_.size() != n) {
        value_storage_.resize(n);
        value_pointers_.resize(n);
        value_lengths_.resize(n);
        number_slots_.resize(8 * n);
    }
    // Held apart, so that no store is taken to change the vectors themselves.
    const Value* const in = values.data();
    void** const pointers = value_pointers_.data();
    std::int32_t* const lengths = value_lengths_.data();
    unsigned char* const slots = number_slots_.data();
    for (std::size_t k = 0; k < n; ++k) {
        const Value& v = in[k];
        if (v.is_text) {
            if constexpr (copied) {
                auto& storage = value_storage_[k];
                // As bytes of the vector's own type, so that the copy is one move
                // rather than a loop converting each char.
                const auto* text = reinterpret_cast<const unsigned char*>(v.bytes.data());
                storage.assign(text, text + v.bytes.size());
                if (storage.empty()) storage.push_back(0);  // a pointer to something, even for ""
                pointers[k] = storage.data();
            } else {
                // The engine only reads a text; an empty string's data is its NUL.
                pointers[k] = const_cast<char*>(v.bytes.data());
            }
        } else {
            std::memcpy(slots + 8 * k, &v.num, sizeof v.num);
            pointers[k] = slots + 8 * k;
        }
        lengths[k] = v.length;
    }
    wk3::store_ptr(context_.data(), ctx::values, value_pointers_.data());
    wk3::store_ptr(context_.data(), ctx::lengths, value_lengths_.data());
}

void Context::set_row(const std::vector<Value>& values) { put_row<true>(values); }
void Context::lend_row(const std::vector<Value>& values) { put_row<false>(values); }

double Context::number_value(std::size_t k) const {
    double v = 0;
    // A pointer to the column's own slot marks a number. A text points into its own vector
    // instead, so it gives 0, as does an index beyond the row.
    if (k < value_pointers_.size() && value_pointers_[k] == number_slots_.data() + 8 * k)
        std::memcpy(&v, value_pointers_[k], sizeof v);
    return v;
}

// Gives the full field width, trailing blanks included; a caller comparing it with a plain name
// must trim it first.
std::string Context::physical_name() const {
    return std::string(
        reinterpret_cast<const char*>(name_record_.data()) + layout::name_record::text,
        layout::name_record::width);
}

std::string Context::file_name() const {
    const char* field = reinterpret_cast<const char*>(context_.data()) + ctx::file_name;
    // The search for a NUL stops at the field width, so a name that fills the field is returned
    // whole.
    return std::string(field, strnlen(field, ctx::file_name_width));
}

void* Context::control_block() const { return wk3::load_ptr(context_.data(), ctx::control_block); }
std::uint32_t Context::option_flags() const {
    return wk3::load_u32(context_.data(), ctx::option_flags);
}
unsigned char* Context::bytes() { return context_.data(); }
// The index is not checked: it must be at least 0 and below the number of columns given to the
// constructor.
unsigned char* Context::descriptor(int i) {
    return descriptors_.data() + static_cast<std::size_t>(i) * layout::descriptor::size;
}

}  // namespace standin
