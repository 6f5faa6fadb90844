// The service vector and its records, with every service entry installed.
#include "host/service_vector.h"

#include "engine/bytes.h"
#include "host/filerefs.h"
#include "host/impl.h"
#include "host/messages.h"
#include "host/open_files.h"
#include "host/options.h"
#include "host/paths.h"

namespace standin {

namespace {

namespace services = wk3::services;

// An entry is 8 bytes wide, so entry 3 lies at byte 24 of its table. The callers name Fn
// explicitly, which makes the compiler check each host function against the engine's type for that
// slot.
template <typename Fn>
void install(std::vector<unsigned char>& table, services::service_slot s, Fn fn) {
    wk3::store_fn<Fn>(table.data(), 8u * s.entry, fn);
}

}  // namespace

// Links the records by raw address: the vector points at tables, which points at the numbered
// tables. After this the object must not be copied or moved, nor its tables resized, or the stored
// pointers would still lead to the old storage.
void ServiceVector::build(void* wide_memory) {
    using wk3::store_ptr;
    store_ptr(tables.data(), 0, table0.data());
    store_ptr(tables.data(), 8, table1.data());
    // Table n has its pointer at byte 8n, so table 39 is found at byte 312. Table numbers not
    // stored here keep the null pointer of the zeroed array.
    store_ptr(tables.data(), 8u * 39, table39.data());

    install<services::file_open_fn>(table39, services::file_open, file_open);
    install<services::file_close_fn>(table39, services::file_close, file_close);
    install<services::fileref_assign_fn>(table39, services::fileref_assign, fileref_assign);
    install<services::fileref_clear_fn>(table39, services::fileref_clear, fileref_clear);
    install<services::fileref_check_fn>(table39, services::fileref_check, fileref_check);
    install<services::fileref_info_fn>(table39, services::fileref_info, fileref_info);
    install<services::fileref_probe_fn>(table39, services::fileref_probe, fileref_probe);
    install<services::dir_open_fn>(table39, services::dir_open, dir_open);
    install<services::dir_close_fn>(table39, services::dir_close, dir_close);
    install<services::option_get_fn>(table0, services::option_get, option_get);
    install<services::upcase_fn>(table0, services::upcase, upcase);
    install<services::message_arg_fn>(table0, services::message_arg, standin::message_arg);
    install<services::path_split_fn>(table1, services::path_split, path_split);
    install<services::path_build_fn>(table1, services::path_build, path_build);
    install<services::text_equal_fn>(table1, services::text_equal, text_equal);

    // Only ASCII letters change: 'a' (97) becomes 'A' (65), and bytes from 128 up map to
    // themselves whatever the character set.
    for (unsigned c = 0; c < upcase_table.size(); ++c)
        upcase_table[c] = static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 32 : c);

    store_ptr(main_object.data(), layout::main_object::pool, pool.data());
    store_ptr(vector.data(), layout::vector::tables, tables.data());
    store_ptr(vector.data(), layout::vector::usage_flags, usage_flags.data());
    store_ptr(vector.data(), layout::vector::main_object, main_object.data());
    store_ptr(vector.data(), layout::vector::wide_memory, wide_memory);
    store_ptr(vector.data(), layout::vector::upcase_table, upcase_table.data());
    store_ptr(vector.data(), layout::vector::locale_object, locale.data());
    store_ptr(vector.data(), layout::vector::alt_mode, nullptr);
}

// Compares the address alone and never reads through p, so a stray pointer does no harm here. A
// mismatch is noted under the service's name; the caller turns false into its own status.
bool Host::Impl::check_pool(const void* p, const char* service) {
    if (p == vector.pool.data()) return true;
    calls.misuse(std::string(service) +
                 " was called with a pool that is not the host's current pool");
    return false;
}

void* Host::vector() { return impl_->vector.vector.data(); }

void Host::set_charset(bool present, std::uint8_t dbcs_byte) {
    ServiceVector& v = impl_->vector;
    // Stored even when present is false; the engine's view depends on the locale's pointer, which
    // is set to the character set or to null below.
    v.charset[layout::charset::dbcs] = dbcs_byte;
    wk3::store_ptr(v.locale.data(), layout::locale_object::charset,
                   present ? v.charset.data() : nullptr);
}

// A table number out of range reads as 0, the same as a flag that is not set.
std::uint8_t Host::usage_flag(unsigned table) const {
    const ServiceVector& v = impl_->vector;
    return table < v.usage_flags.size() ? v.usage_flags[table] : 0;
}
void Host::clear_usage_flags() { impl_->vector.usage_flags.fill(0); }

}  // namespace standin
