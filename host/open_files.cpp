// Output files: a handle with its operation tables, buffered writes into a
// temporary file (host/output_file.h), and the end operations that let the
// close put the finished file in the target's place.
#include "host/open_files.h"

#include <algorithm>
#include <filesystem>

#include "engine/bytes.h"
#include "host/filerefs.h"
#include "host/impl.h"

namespace standin {

namespace fs = std::filesystem;

namespace {

// The longest write the plain path takes: room for it is kept past the write
// buffer's limit, so that it asks nothing of the buffer's size.
constexpr std::size_t plain_room = 4096;

// Beyond so many, held files give up their handles (and so get names).
constexpr std::size_t held_open_limit = 200;  // well below the usual 1024 descriptors

bool flush(Host::Impl& h, OpenFile& f) {
    if (f.output == nullptr) return false;
    if (!f.buffer.empty() && !f.output->write(f.buffer.data(), f.buffer.size(), f.error)) {
        f.failed = true;
        h.find_plain_file();
    }
    f.buffer.clear();
    return !f.failed;
}

// Leaves the target and the system's words in io_detail, from which Host::message completes its
// sentence. The error is empty when the file failed without a system error, as after an injected
// fault, and "not written" takes its place.
std::int32_t write_failure(Host::Impl& h, const OpenFile& f) {
    h.messages.io_detail =
        f.target.generic_string() + ": " + (f.error.empty() ? "not written" : f.error);
    return status_write_failed;
}

// A write with its checks, its faults and its record; out of line, and
// called last, so that the plain path below sets up no frame.
[[gnu::noinline]] std::int32_t checked_write(Host::Impl& h, OpenFile* f, const void* bytes,
                                             std::int64_t count, std::int32_t mode,
                                             const char* table) {
    std::int32_t status = h.next_call(Service::file_write);
    if (f == nullptr) {
        h.calls.misuse(std::string("a write through the ") + table +
                       " table named no file the host has open");
        if (status == 0) status = status_bad_handle;
    } else if (mode != layout::write_mode || count < 0) {
        h.calls.misuse("a write was called with mode " + std::to_string(mode) + " and count " +
                       std::to_string(count));
        if (status == 0) status = status_out_of_order;
    } else if (f->completed) {
        h.calls.misuse("a write came after the end of the file was completed");
    }
    const std::size_t n = count > 0 ? static_cast<std::size_t>(count) : 0;
    if (status == 0 && f->failed) status = write_failure(h, *f);
    if (status == 0) {
        const char* p = static_cast<const char*>(bytes);
        f->buffer.append(p, n);
        if (f->buffer.size() >= WriteBuffer::limit && !flush(h, *f)) status = write_failure(h, *f);
    }
    if (status != 0 && f != nullptr) {
        f->failed = true;
        h.find_plain_file();
    }
    if (!h.calls.recording) {
        h.calls.count(Service::file_write);
        return status;
    }
    std::string text;
    if (h.calls.record_write_bytes && bytes != nullptr)
        text.assign(static_cast<const char*>(bytes), n);
    h.calls.record(Service::file_write, std::move(text), count, status, table);
    return status;
}

// The gathered bytes of a full buffer to the file; out of line as above.
[[gnu::noinline]] std::int32_t flush_full(Host::Impl& h, OpenFile& f) {
    if (flush(h, f)) return 0;
    return write_failure(h, f);
}

// A plain write too long to be copied in line; out of line as above.
[[gnu::noinline]] std::int32_t large_write(Host::Impl& h, OpenFile& f, const void* bytes,
                                           std::size_t n) {
    f.buffer.append_large(bytes, n);
    return f.buffer.size() < WriteBuffer::limit ? 0 : flush_full(h, f);
}

// The path of every record of a long run, kept apart so that it stays short:
// one question of the host's state (the file is the plain one, see
// OpenFiles::plain), the write well formed and no longer than the room the
// plain file keeps past its limit. The usage flag on entry matters to a kept
// call alone, so it is left as the last call left it. Inlined into the write
// entries.
[[gnu::always_inline]] inline std::int32_t plain_write(Host::Impl& h, OpenFile* f,
                                                       const void* bytes, std::int64_t count) {
    constexpr int service = static_cast<int>(Service::file_write);
    ++h.calls.call_numbers[service];
    ++h.calls.call_counts[service];
    const auto n = static_cast<std::size_t>(count);
    if (n > WriteBuffer::small_piece) [[unlikely]]
        return large_write(h, *f, bytes, n);
    f->buffer.append_small(bytes, n);
    return f->buffer.size() < WriteBuffer::limit ? 0 : flush_full(h, *f);
}

// Whether a write of `count` bytes in `mode` to the plain file is well formed
// and sure to fit: a negative count, as an unsigned one, is too long.
inline bool plain_fits(std::int64_t count, std::int32_t mode) {
    return mode == layout::write_mode && static_cast<std::uint64_t>(count) <= plain_room;
}

// The other writes, the file searched for; out of line, with the arguments
// as they came, so that the plain path saves nothing to call them.
[[gnu::noinline]] std::int32_t searched_operations_write(void* private_data, const void* bytes,
                                                         std::int64_t count, std::int32_t mode) {
    Host::Impl& h = active_impl();
    return checked_write(h, h.files.of_private(private_data), bytes, count, mode, "operations");
}

[[gnu::noinline]] std::int32_t searched_own_write(void* handle, const void* bytes,
                                                  std::int64_t count, std::int32_t mode) {
    Host::Impl& h = active_impl();
    return checked_write(h, h.files.of_handle(handle), bytes, count, mode, "own");
}

std::int32_t write_operations(void* private_data, const void* bytes, std::int64_t count,
                              std::int32_t mode) {
    Host::Impl& h = active_impl();
    OpenFile* const f = h.files.plain;
    if (f != nullptr && f == private_data && plain_fits(count, mode))
        return plain_write(h, f, bytes, count);
    return searched_operations_write(private_data, bytes, count, mode);
}

std::int32_t write_own(void* handle, const void* bytes, std::int64_t count, std::int32_t mode) {
    Host::Impl& h = active_impl();
    OpenFile* const f = h.files.plain;
    if (f != nullptr && f->handle.data() == handle && plain_fits(count, mode))
        return plain_write(h, f, bytes, count);
    return searched_own_write(handle, bytes, count, mode);
}

// Shared checks of the two end operations; returns the status so far.
std::int32_t end_checks(Host::Impl& h, Service s, OpenFile* f, const void* scratch) {
    std::int32_t status = h.next_call(s);
    if (f == nullptr) {
        h.calls.misuse(std::string(service_name(s)) + " named no file the host has open");
        return status != 0 ? status : status_bad_handle;
    }
    // With a scratch size of 0 a null block is accepted. Otherwise the file is marked
    // out_of_order, which keeps file_close from committing or holding it even if later calls
    // succeed.
    if (scratch == nullptr && h.files.scratch_size > 0) {
        h.calls.misuse(std::string(service_name(s)) + " was called without a scratch block");
        f->out_of_order = true;
        return status != 0 ? status : status_out_of_order;
    }
    return status;
}

std::int32_t end_prepare(void* private_data, void* scratch) {
    Host::Impl& h = active_impl();
    OpenFile* f = h.files.of_private(private_data);
    std::int32_t status = end_checks(h, Service::file_end_prepare, f, scratch);
    // The status is tested first because end_checks returns nonzero for a null f; past that test f
    // can be followed.
    if (status == 0 && (f->prepared || f->completed)) {
        h.calls.misuse("the end of the file was prepared twice");
        f->out_of_order = true;
        status = status_out_of_order;
    }
    if (status == 0) f->prepared = true;
    h.calls.record(Service::file_end_prepare, {}, 0, status);
    return status;
}

std::int32_t end_complete(void* private_data, void* scratch) {
    Host::Impl& h = active_impl();
    OpenFile* f = h.files.of_private(private_data);
    std::int32_t status = end_checks(h, Service::file_end_complete, f, scratch);
    if (status == 0 && (!f->prepared || f->completed)) {
        h.calls.misuse("the end of the file was completed without being prepared first");
        f->out_of_order = true;
        status = status_out_of_order;
    }
    // The data must be on disk before the end counts as complete.
    if (status == 0 && !flush(h, *f)) status = write_failure(h, *f);
    if (status == 0) f->completed = true;
    h.find_plain_file();
    h.calls.record(Service::file_end_complete, {}, 0, status);
    return status;
}

// Copies the block by its fixed size and not as a C string, so zero bytes inside it reach the
// record. The caller's block must be at least that long.
std::string options_text(const void* options) {
    if (options == nullptr) return {};
    return std::string(static_cast<const char*>(options), layout::open_options::size);
}

}  // namespace

// Matches the address of the handle array inside each OpenFile, the value file_open gave out,
// without reading through the argument. Null or a closed handle gives null.
OpenFile* OpenFiles::of_handle(const void* handle) {
    for (auto& f : files)
        if (f->handle.data() == handle) return f.get();
    return nullptr;
}

OpenFile* OpenFiles::of_private(const void* private_data) {
    for (auto& f : files)
        if (f.get() == private_data) return f.get();
    return nullptr;
}

// Destroys the OpenFile along with its handle and tables, so each pointer to them is dead
// afterwards. A pointer not in the list removes nothing.
void OpenFiles::erase(OpenFile* file) {
    files.erase(std::remove_if(files.begin(), files.end(),
                               [file](const auto& f) { return f.get() == file; }),
                files.end());
}

std::int32_t file_open(void** handle, const char* fileref, void* pool, const void* options) {
    Host::Impl& h = active_impl();
    const std::string name = fileref_name_of(fileref);
    std::int32_t status = h.next_call(Service::file_open);
    if (status == 0 && !h.check_pool(pool, "host_file_open")) status = status_bad_pool;
    if (status == 0 && options != nullptr &&
        (wk3::load_u32(options, layout::open_options::kind) != layout::open_options::kind_value ||
         wk3::load_u32(options, layout::open_options::mode) != layout::open_options::mode_value))
        h.calls.misuse("host_file_open was given open options of another kind or mode");
    const auto path = h.filerefs.paths.find(name);
    if (status == 0 && path == h.filerefs.paths.end()) status = status_no_fileref;
    if (status == 0) {
        auto f = std::make_unique<OpenFile>();
        f->target = fs::path(*path->second);
        std::string error;
        f->output =
            OutputFile::create(f->target, h.files.temporary_kind, error, h.files.sweep_stale);
        if (f->output == nullptr) {
            h.messages.io_detail = f->target.generic_string() + ": " + error;
            status = status_open_failed;
        } else {
            OpenFile* raw = f.get();
            wk3::store_fn<wk3::services::file_write_fn>(
                raw->operations.data(), layout::operations::write, write_operations);
            wk3::store_fn<wk3::services::file_end_fn>(raw->operations.data(),
                                                      layout::operations::end_prepare, end_prepare);
            wk3::store_fn<wk3::services::file_end_fn>(
                raw->operations.data(), layout::operations::end_complete, end_complete);
            wk3::store_fn<wk3::services::file_write_fn>(raw->own_table.data(),
                                                        layout::own_table::write, write_own);
            wk3::store_ptr(raw->handle.data(), layout::output_handle::operations,
                           raw->operations.data());
            wk3::store_ptr(raw->handle.data(), layout::output_handle::private_data, raw);
            wk3::store_ptr(raw->handle.data(), layout::output_handle::own_table,
                           h.files.own_write_table ? raw->own_table.data() : nullptr);
            h.files.files.push_back(std::move(f));
            h.find_plain_file();
            *handle = raw->handle.data();
        }
    }
    h.calls.record(Service::file_open, name, 0, status, options_text(options));
    return status;
}

std::int32_t file_close(void* handle) {
    Host::Impl& h = active_impl();
    std::int32_t status = h.next_call(Service::file_close);
    OpenFile* f = h.files.of_handle(handle);
    if (f == nullptr) {
        h.calls.misuse("host_file_close was called with a handle the host did not open");
        if (status == 0) status = status_bad_handle;
        h.calls.record(Service::file_close, {}, 0, status);
        return status;
    }
    const bool finished =
        status == 0 && f->prepared && f->completed && !f->out_of_order && !f->failed;
    if (finished && !flush(h, *f)) status = write_failure(h, *f);
    std::string error;
    if (status == 0 && finished && h.files.hold_finished) {
        if (h.files.held.size() >= held_open_limit && !f->output->park(error)) {
            h.messages.io_detail = f->target.generic_string() + ": " + error;
            status = status_rename_failed;
        } else {
            h.files.held.push_back(std::move(f->output));
        }
    } else if (status == 0 && finished && !f->output->commit(h.files.sync_output, error)) {
        h.messages.io_detail = f->target.generic_string() + ": " + error;
        status = status_rename_failed;
    }
    h.files.erase(f);
    h.find_plain_file();
    h.calls.record(Service::file_close, {}, 0, status);
    return status;
}

void Host::discard_open_files() {
    impl_->files.files.clear();
    impl_->find_plain_file();
}

void Host::Impl::find_plain_file() {
    OpenFile* f = files.files.size() == 1 ? files.files[0].get() : nullptr;
    const bool plain = f != nullptr && calls.faults.empty() && !calls.recording && !f->completed &&
                       !f->failed && f->output != nullptr && f->buffer.size() < WriteBuffer::limit;
    // The room a plain write is sure of: below the limit on every entry, as
    // a write that reaches it is flushed or fails, and past it plain_room.
    if (plain) f->buffer.reserve(WriteBuffer::limit + plain_room);
    files.plain = plain ? f : nullptr;
}

int Host::open_file_count() const { return static_cast<int>(impl_->files.files.size()); }

void Host::set_scratch_size(std::int32_t size) { impl_->files.scratch_size = size; }
void Host::use_own_write_table(bool on) { impl_->files.own_write_table = on; }
void Host::sync_output(bool on) { impl_->files.sync_output = on; }
void Host::use_named_temporary(bool on) {
    impl_->files.temporary_kind = on ? TemporaryKind::named : TemporaryKind::unnamed_where_possible;
}
void Host::hold_finished_files(bool on) { impl_->files.hold_finished = on; }
void Host::sweep_stale_temporaries(bool on) { impl_->files.sweep_stale = on; }

bool Host::commit_held(const std::vector<std::filesystem::path>& removed, std::string& error,
                       bool& in_place) {
    // Plain pointers in the order the files were closed; held keeps ownership until
    // commit_together has returned.
    std::vector<OutputFile*> files;
    for (auto& f : impl_->files.held) files.push_back(f.get());
    const bool done =
        OutputFile::commit_together(files, removed, impl_->files.sync_output, error, in_place);
    // Emptied after a failure too, so a failed commit cannot be tried again with the same files.
    impl_->files.held.clear();
    return done;
}

bool Host::send_held_to_standard_output(std::string& error) {
    // With none or several held, nothing is sent and the list is left as it was, so the files can
    // still be committed or discarded.
    if (impl_->files.held.size() != 1) {
        error = "not one finished file";
        return false;
    }
    const bool sent =
        impl_->files.held[0]->send_to_standard_output(impl_->files.sync_output, error);
    // The output is given up whether or not it was sent in full.
    impl_->files.held.clear();
    return sent;
}

void Host::discard_held() { impl_->files.held.clear(); }
std::size_t Host::held_count() const { return impl_->files.held.size(); }

}  // namespace standin
