// The Host object: builds the service vector and its records, makes itself the
// active host, and keeps the call record and the fault plan.

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "engine/bytes.h"
#include "host/impl.h"

namespace standin {

namespace {

Host* active = nullptr;

namespace services = wk3::services;

template <typename Fn>
void install(std::vector<unsigned char>& table, wk3::services::service_slot s, Fn fn) {
    wk3::store_fn<Fn>(table.data(), 8u * s.entry, fn);
}

}  // namespace

Host* active_host() { return active; }

Host::Impl* active_state = nullptr;

void no_active_host() {
    std::fputs("host stand-in: a service was called with no active host\n", stderr);
    std::abort();
}

void Host::Impl::build_vector() {
    using wk3::store_ptr;
    store_ptr(tables.data(), 0, table0.data());
    store_ptr(tables.data(), 8, table1.data());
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

    for (MemoryTable* t : {&call_memory, &wide_memory}) {
        wk3::store_fn<services::alloc_fn>(t->entries.data(), layout::memory_table::alloc,
                                          memory_alloc);
        wk3::store_fn<services::free_fn>(t->entries.data(), layout::memory_table::free,
                                         memory_free);
    }
    call_memory.name = "per-call";
    call_memory.alloc_flags = layout::call_alloc_flags;
    call_memory.free_flags = layout::call_free_flags;
    call_memory.free_passes_size = true;
    wide_memory.name = "host-wide";
    wide_memory.alloc_flags = layout::wide_alloc_flags;
    wide_memory.free_flags = layout::wide_free_flags;
    wide_memory.alloc_service = Service::wide_alloc;
    wide_memory.free_service = Service::wide_free;

    for (unsigned c = 0; c < upcase_table.size(); ++c)
        upcase_table[c] = static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 32 : c);

    store_ptr(main_object.data(), layout::main_object::pool, pool.data());
    store_ptr(vector.data(), layout::vector::tables, tables.data());
    store_ptr(vector.data(), layout::vector::usage_flags, usage_flags.data());
    store_ptr(vector.data(), layout::vector::main_object, main_object.data());
    store_ptr(vector.data(), layout::vector::wide_memory, wide_memory.entries.data());
    store_ptr(vector.data(), layout::vector::upcase_table, upcase_table.data());
    store_ptr(vector.data(), layout::vector::locale_object, locale.data());
    store_ptr(vector.data(), layout::vector::alt_mode, nullptr);
}

Host::Host() {
    if (active != nullptr) throw std::logic_error("host stand-in: another Host is active");
    impl_ = std::make_unique<Impl>();
    impl_->build_vector();
    active = this;
    active_state = impl_.get();
}

Host::~Host() {
    impl_->free_all_blocks();
    discard_open_files();
    impl_->dirs.clear();
    active = nullptr;
    active_state = nullptr;
}

void* Host::vector() { return impl_->vector.data(); }
void* Host::call_memory_table() { return impl_->call_memory.entries.data(); }

void Host::set_charset(bool present, std::uint8_t dbcs_byte) {
    impl_->charset[layout::charset::dbcs] = dbcs_byte;
    wk3::store_ptr(impl_->locale.data(), layout::locale_object::charset,
                   present ? impl_->charset.data() : nullptr);
}

std::uint8_t Host::usage_flag(unsigned table) const {
    return table < impl_->usage_flags.size() ? impl_->usage_flags[table] : 0;
}
void Host::clear_usage_flags() { impl_->usage_flags.fill(0); }

void Host::set_scratch_size(std::int32_t size) { impl_->scratch_size = size; }
void Host::refuse_empty_allocations(bool on) { impl_->refuse_empty_allocations = on; }
void Host::set_info_fill(std::size_t bytes) { impl_->info_fill = bytes; }

void Host::use_own_write_table(bool on) { impl_->own_write_table = on; }
void Host::sync_output(bool on) { impl_->sync_output = on; }
void Host::hold_finished_files(bool on) { impl_->hold_finished = on; }

bool Host::commit_held(const std::vector<std::filesystem::path>& removed, std::string& error,
                       bool& in_place) {
    std::vector<OutputFile*> files;
    for (auto& f : impl_->held) files.push_back(f.get());
    const bool done =
        OutputFile::commit_together(files, removed, impl_->sync_output, error, in_place);
    impl_->held.clear();
    return done;
}

bool Host::send_held_to_standard_output(std::string& error) {
    if (impl_->held.size() != 1) {
        error = "not one finished file";
        return false;
    }
    const bool sent = impl_->held[0]->send_to_standard_output(impl_->sync_output, error);
    impl_->held.clear();
    return sent;
}

void Host::discard_held() { impl_->held.clear(); }
std::size_t Host::held_count() const { return impl_->held.size(); }
void Host::use_named_temporary(bool on) {
    impl_->temporary_kind = on ? TemporaryKind::named : TemporaryKind::unnamed_where_possible;
}
void Host::record_write_bytes(bool on) { impl_->record_write_bytes = on; }

std::vector<std::string> Host::memory_errors() const { return impl_->errors; }

}  // namespace standin
