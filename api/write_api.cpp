// The C entries: each turns the writer's refusals and any other exception into
// a status and this thread's last message, so nothing crosses the boundary.
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "api/cells_text.h"
#include "api/library_location.h"
#include "api/typed_cells.h"
#include "api/writer.h"
#include "core/run/part_names.h"
#include "include/kvlwk3/write.h"

// The handle C callers hold from a successful open until finish or abandon deletes it.
struct kvlwk3_writer {
    kvlwk3api::Writer writer;
};

struct kvlwk3_cells {
    std::vector<kvlwk3api::TypedCell> cells;
    std::size_t next = 0;
};

namespace {

// Kept per thread, so a call on one thread can't overwrite the failure another is about to read.
thread_local std::string last_message;
thread_local std::int32_t last_engine_status = 0;

int fail(int status, const char* what, std::int32_t engine_status = 0) {
    // The message is kept before the status is given; if even that fails, the
    // status still says what happened.
    try {
        last_message = what;
    } catch (...) {
        last_message.clear();
    }
    last_engine_status = engine_status;
    return status;
}

template <typename Work>
int guarded(Work work) {
    try {
        work();
        last_message.clear();
        last_engine_status = 0;
        return KVLWK3_OK;
    } catch (const kvlwk3api::Refusal& r) {
        return fail(r.status, r.what(), r.engine_status);
    } catch (const std::bad_alloc&) {
        return fail(KVLWK3_NO_MEMORY, "out of memory");
    } catch (const std::exception& e) {
        return fail(KVLWK3_ENGINE_FAILED, e.what());
    } catch (...) {
        return fail(KVLWK3_ENGINE_FAILED, "an unknown failure");
    }
}

// A copy the caller frees with kvlwk3_free.
char* copied(const std::string& text) {
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy == nullptr) throw std::bad_alloc();
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    return copy;
}

#define KVLWK3_NEED(pointer) \
    if ((pointer) == nullptr) return fail(KVLWK3_BAD_ARGUMENT, #pointer " is null")

}  // namespace

extern "C" {

void kvlwk3_options_init_size(kvlwk3_options* options, size_t size) {
    if (options == nullptr || size < sizeof options->size) return;
    const kvlwk3_options defaults{sizeof defaults, nullptr, 1, 0, 1, 1, nullptr, 0};
    std::memset(options, 0, size);
    std::memcpy(options, &defaults, std::min(size, sizeof defaults));
    options->size = size;
}

int kvlwk3_open(const char* output, const kvlwk3_options* options, kvlwk3_writer** writer) {
    KVLWK3_NEED(writer);
    *writer = nullptr;
    KVLWK3_NEED(output);
    kvlwk3_options given;
    kvlwk3_options_init(&given);
    if (options != nullptr) {
        const std::size_t size = options->size;
        if (size < sizeof options->size)
            return fail(KVLWK3_BAD_ARGUMENT,
                        ("options->size is " + std::to_string(size) +
                         ": set it, and the defaults, with kvlwk3_options_init")
                            .c_str());
        const auto* bytes = reinterpret_cast<const unsigned char*>(options);
        for (std::size_t k = sizeof given; k < size; ++k)
            if (bytes[k] != 0)
                return fail(KVLWK3_BAD_ARGUMENT,
                            "the options set a field this library (" KVLWK3_VERSION
                            ") does not know: write with a newer one, or leave it zero");
                // Only the fields wholly inside the caller's struct are its own.
#define KVLWK3_TAKE(field) \
    if (offsetof(kvlwk3_options, field) + sizeof given.field <= size) given.field = options->field
        KVLWK3_TAKE(code_page);
        KVLWK3_TAKE(names_row);
        KVLWK3_TAKE(missing_as_na);
        KVLWK3_TAKE(announce_rows);
        KVLWK3_TAKE(sync);
        KVLWK3_TAKE(engine);
        KVLWK3_TAKE(split);
#undef KVLWK3_TAKE
    }
    return guarded([&] {
        kvlwk3api::WriterOptions o;
        if (given.code_page != nullptr) o.code_page = given.code_page;
        o.names_row = given.names_row != 0;
        o.missing_as_na = given.missing_as_na != 0;
        o.announce_rows = given.announce_rows != 0;
        o.sync = given.sync != 0;
        o.split = given.split != 0;
        o.engine = given.engine != nullptr ? given.engine : kvlwk3api::engine_beside_library();
        *writer = new kvlwk3_writer{kvlwk3api::Writer(output, o)};
    });
}

int kvlwk3_add_column(kvlwk3_writer* writer, const char* name, int type, size_t length,
                      const char* format) {
    KVLWK3_NEED(writer);
    KVLWK3_NEED(name);
    if (type != KVLWK3_NUMBER && type != KVLWK3_TEXT)
        return fail(KVLWK3_BAD_ARGUMENT, "a column's type is KVLWK3_NUMBER or KVLWK3_TEXT");
    return guarded([&] {
        // A null format means the column's default display, while an empty string is looked up as
        // a format name.
        const std::string word = format != nullptr ? format : "";
        writer->writer.add_column(name, type == KVLWK3_TEXT, length,
                                  format != nullptr ? &word : nullptr);
    });
}

int kvlwk3_put_number(kvlwk3_writer* writer, double value) {
    KVLWK3_NEED(writer);
    return guarded([&] { writer->writer.put_number(kvlwk3api::ValueKind::number, value); });
}

int kvlwk3_put_text(kvlwk3_writer* writer, const char* utf8, size_t bytes) {
    KVLWK3_NEED(writer);
    if (utf8 == nullptr && bytes != 0) return fail(KVLWK3_BAD_ARGUMENT, "utf8 is null");
    return guarded([&] { writer->writer.put_text(std::string_view(utf8 ? utf8 : "", bytes)); });
}

int kvlwk3_put_date(kvlwk3_writer* writer, int year, int month, int day) {
    KVLWK3_NEED(writer);
    return guarded([&] { writer->writer.put_date(year, month, day); });
}

int kvlwk3_put_time(kvlwk3_writer* writer, double seconds) {
    KVLWK3_NEED(writer);
    return guarded([&] { writer->writer.put_number(kvlwk3api::ValueKind::time, seconds); });
}

int kvlwk3_put_datetime(kvlwk3_writer* writer, double seconds_since_1970) {
    KVLWK3_NEED(writer);
    return guarded([&] { writer->writer.put_datetime(seconds_since_1970); });
}

int kvlwk3_put_numbers(kvlwk3_writer* writer, const double* values, size_t count) {
    KVLWK3_NEED(writer);
    if (values == nullptr && count != 0) return fail(KVLWK3_BAD_ARGUMENT, "values is null");
    // Values before a refused one stay in the writer: with a number column and then a text column,
    // {1, 2} keeps the 1 and refuses the 2.
    return guarded([&] {
        for (std::size_t k = 0; k < count; ++k)
            writer->writer.put_number(kvlwk3api::ValueKind::number, values[k]);
    });
}

int kvlwk3_put_texts(kvlwk3_writer* writer, const char* text, const size_t* offsets,
                     const unsigned char* missing, size_t count) {
    KVLWK3_NEED(writer);
    if (count == 0) return guarded([] {});
    KVLWK3_NEED(offsets);
    if (text == nullptr && offsets[count] != offsets[0])
        return fail(KVLWK3_BAD_ARGUMENT, "text is null");
    return guarded([&] {
        for (std::size_t k = 0; k < count; ++k) {
            if (missing != nullptr && missing[k] != 0)
                writer->writer.put_missing();
            else if (offsets[k + 1] < offsets[k])
                throw kvlwk3api::Refusal(KVLWK3_BAD_ARGUMENT, "offsets[" + std::to_string(k + 1) +
                                                                  "] is before offsets[" +
                                                                  std::to_string(k) + "]");
            else
                writer->writer.put_text(
                    std::string_view(text + offsets[k], offsets[k + 1] - offsets[k]));
        }
    });
}

int kvlwk3_put_rows(kvlwk3_writer* writer, size_t rows, const kvlwk3_column_values* columns) {
    KVLWK3_NEED(writer);
    KVLWK3_NEED(columns);
    return guarded([&] {
        std::vector<kvlwk3api::Writer::ColumnValues> given;
        const std::size_t width = writer->writer.columns();
        given.reserve(width);
        for (std::size_t c = 0; c < width; ++c)
            given.push_back(
                {columns[c].numbers, columns[c].text, columns[c].offsets, columns[c].missing});
        writer->writer.put_rows(rows, given.data());
    });
}

int kvlwk3_put_missing(kvlwk3_writer* writer) {
    KVLWK3_NEED(writer);
    return guarded([&] { writer->writer.put_missing(); });
}

size_t kvlwk3_rows_left(const kvlwk3_writer* writer) {
    return writer == nullptr ? 0 : writer->writer.rows_left();
}

size_t kvlwk3_parts(const kvlwk3_writer* writer) {
    return writer == nullptr ? 0 : writer->writer.parts();
}

int kvlwk3_part_name(const char* output, size_t part, char** name) {
    KVLWK3_NEED(name);
    *name = nullptr;
    KVLWK3_NEED(output);
    if (part == 0 || part > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return fail(KVLWK3_BAD_ARGUMENT, "parts are counted from 1");
    return guarded([&] {
        std::string text;
        try {
            text = wk3export::part_name(output, static_cast<int>(part));
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception& e) {
            throw kvlwk3api::Refusal(KVLWK3_BAD_ARGUMENT, e.what());
        }
        *name = copied(text);
    });
}

int kvlwk3_finish(kvlwk3_writer* writer) {
    KVLWK3_NEED(writer);
    // The writer is deleted whatever the status, even when an incomplete last row was refused, so
    // the handle must not be used again. The message outlives it in this thread's storage.
    const int status = guarded([&] { writer->writer.finish(); });
    delete writer;
    return status;
}

// Nothing reaches the disk, since values stay in memory until finish. Null is harmless to delete.
void kvlwk3_abandon(kvlwk3_writer* writer) { delete writer; }

// The pointer is good only until a later call on this thread changes the message.
const char* kvlwk3_last_message(void) { return last_message.c_str(); }

int32_t kvlwk3_engine_status(void) { return last_engine_status; }

int kvlwk3_read_cells(const char* path, const char* code_page, char** csv, size_t* bytes) {
    KVLWK3_NEED(csv);
    *csv = nullptr;
    KVLWK3_NEED(bytes);
    *bytes = 0;
    KVLWK3_NEED(path);
    return guarded([&] {
        const std::string text = kvlwk3api::cells_text(path, code_page ? code_page : "");
        *csv = copied(text);
        *bytes = text.size();
    });
}

void kvlwk3_free(char* text) { std::free(text); }

int kvlwk3_open_cells(const char* path, const char* code_page, kvlwk3_cells** cells) {
    KVLWK3_NEED(cells);
    *cells = nullptr;
    KVLWK3_NEED(path);
    return guarded([&] {
        *cells = new kvlwk3_cells{kvlwk3api::typed_cells(path, code_page ? code_page : ""), 0};
    });
}

int kvlwk3_next_cell(kvlwk3_cells* cells, kvlwk3_cell* cell) {
    KVLWK3_NEED(cells);
    KVLWK3_NEED(cell);
    if (cells->next == cells->cells.size()) return fail(KVLWK3_END, "no cell is left");
    static_assert(static_cast<int>(kvlwk3api::CellKind::na) == KVLWK3_CELL_NA);
    const kvlwk3api::TypedCell& c = cells->cells[cells->next++];
    *cell = kvlwk3_cell{static_cast<int>(c.kind), c.row,        c.column, c.value, c.serial,
                        c.text.c_str(),           c.text.size()};
    return guarded([] {});
}

size_t kvlwk3_cell_count(const kvlwk3_cells* cells) {
    return cells == nullptr ? 0 : cells->cells.size();
}

void kvlwk3_close_cells(kvlwk3_cells* cells) { delete cells; }

}  // extern "C"
