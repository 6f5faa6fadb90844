// The output files the engine has open: each one's handle and operation
// tables, its write buffer and the temporary file beside its target, and the
// host's habits in opening, ending and replacing them.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/output_file.h"
#include "host/write_buffer.h"

namespace standin {

// An output file: the handle the engine holds and the temporary file beside
// the target that becomes the target only on a complete, clean close.
struct OpenFile {
    // Not the first member: the handle and the private data (this object)
    // must differ, or a write through the wrong table would go unnoticed.
    std::array<unsigned char, 24> operations{};
    std::array<unsigned char, 8> own_table{};
    std::array<unsigned char, 24> handle{};
    std::unique_ptr<OutputFile> output;  // null once discarded
    std::filesystem::path target;
    WriteBuffer buffer;
    bool failed = false;
    bool prepared = false;
    bool completed = false;
    bool out_of_order = false;
    std::string error;  // what the system said when a write or flush failed
};

struct OpenFiles {
    std::vector<std::unique_ptr<OpenFile>> files;
    bool own_write_table = false;
    std::int32_t scratch_size = 4096;
    bool sync_output = true;
    TemporaryKind temporary_kind = TemporaryKind::unnamed_where_possible;
    bool sweep_stale = true;  // each output's directory swept first (host/stale_temporaries.h)
    bool hold_finished = false;
    std::vector<std::unique_ptr<OutputFile>> held;  // finished, not yet in place
    // The file whose writes take the plain path, or null: the one file open,
    // neither ended nor failed, with no fault planned and no call kept. Found
    // again by Host::Impl::find_plain_file whenever one of those changes, so
    // that a record's write asks one question of the host's state.
    OpenFile* plain = nullptr;

    OpenFile* of_handle(const void* handle);
    OpenFile* of_private(const void* private_data);
    // Removes the file from the list; its temporary goes unless committed.
    void erase(OpenFile* file);
};

std::int32_t file_open(void** handle, const char* fileref, void* pool, const void* options);
std::int32_t file_close(void* handle);

}  // namespace standin
