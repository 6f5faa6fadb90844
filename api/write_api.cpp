// The C entries: each turns the writer's refusals and any other exception into
// a status and this thread's last message, so nothing crosses the boundary.
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "api/cells_text.h"
#include "api/library_location.h"
#include "api/writer.h"
#include "include/kvlwk3/write.h"
#include "tools/wk3export/inference/calendar.h"

// The handle C callers hold from a successful open until finish or abandon deletes it.
struct kvlwk3_writer {
    kvlwk3api::Writer writer;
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

// Runs work and turns its outcome into a status. The Refusal handler comes first because Refusal
// is also a std::exception: placed later, it would lose its own status to KVLWK3_ENGINE_FAILED.
// Success clears what an earlier failure left.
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

// Returns from the entry that uses it, so it fits only functions giving an int status. The message
// takes the argument's own name, as in "writer is null".
#define KVLWK3_NEED(pointer) \
    if ((pointer) == nullptr) return fail(KVLWK3_BAD_ARGUMENT, #pointer " is null")

}  // namespace

extern "C" {

void kvlwk3_options_init(kvlwk3_options* options) {
    if (options == nullptr) return;
    *options = kvlwk3_options{nullptr, 1, 0, 1, 1, nullptr};
}

int kvlwk3_open(const char* output, const kvlwk3_options* options, kvlwk3_writer** writer) {
    // Checked before output so that the handle can be set to null first; a refused open then
    // leaves null behind.
    KVLWK3_NEED(writer);
    *writer = nullptr;
    KVLWK3_NEED(output);
    return guarded([&] {
        kvlwk3_options given;
        kvlwk3_options_init(&given);
        // A given struct replaces the defaults whole, so the caller sets every field, usually by
        // starting from kvlwk3_options_init.
        if (options != nullptr) given = *options;
        kvlwk3api::WriterOptions o;
        if (given.code_page != nullptr) o.code_page = given.code_page;
        o.names_row = given.names_row != 0;
        o.missing_as_na = given.missing_as_na != 0;
        o.announce_rows = given.announce_rows != 0;
        o.sync = given.sync != 0;
        // The path is only settled here; the engine is loaded in finish, so a wrong path goes
        // unnoticed until then.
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
    // Null with zero bytes is accepted and gives an empty label.
    if (utf8 == nullptr && bytes != 0) return fail(KVLWK3_BAD_ARGUMENT, "utf8 is null");
    return guarded([&] { writer->writer.put_text(std::string(utf8 ? utf8 : "", bytes)); });
}

int kvlwk3_put_date(kvlwk3_writer* writer, int year, int month, int day) {
    KVLWK3_NEED(writer);
    const wk3export::CivilDate date{year, month, day};
    // Neither test touches the writer, so after a refused date the same column still waits for its
    // value.
    if (!wk3export::real_date(date) || !wk3export::worksheet_date(date))
        return fail(KVLWK3_BAD_VALUE, ("the date " + std::to_string(year) + "-" +
                                       std::to_string(month) + "-" + std::to_string(day) +
                                       " is no day a worksheet holds (1900-01-01 to 2099-12-31)")
                                          .c_str());
    return guarded([&] {
        writer->writer.put_number(kvlwk3api::ValueKind::date,
                                  static_cast<double>(wk3export::host_days(date)));
    });
}

int kvlwk3_put_time(kvlwk3_writer* writer, double seconds) {
    KVLWK3_NEED(writer);
    return guarded([&] { writer->writer.put_number(kvlwk3api::ValueKind::time, seconds); });
}

int kvlwk3_put_datetime(kvlwk3_writer* writer, double seconds_since_1970) {
    KVLWK3_NEED(writer);
    // Moves the count from 1970 to the host's day zero. For 88200, which is 00:30 on 1970-01-02,
    // the result is the host's day number of 1970-01-01 plus one, times 86400, plus 1800.
    const double host_seconds =
        seconds_since_1970 + 86400.0 * static_cast<double>(wk3export::host_days({1970, 1, 1}));
    if (!wk3export::worksheet_moment(host_seconds))
        return fail(KVLWK3_BAD_VALUE,
                    "the datetime falls on no day a worksheet holds (1900-01-01 to 2099-12-31)");
    return guarded(
        [&] { writer->writer.put_number(kvlwk3api::ValueKind::datetime, host_seconds); });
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

int kvlwk3_put_missing(kvlwk3_writer* writer) {
    KVLWK3_NEED(writer);
    return guarded([&] { writer->writer.put_missing(); });
}

size_t kvlwk3_rows_left(const kvlwk3_writer* writer) {
    return writer == nullptr ? 0 : writer->writer.rows_left();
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
        // Taken from malloc because kvlwk3_free releases it with free. The extra byte holds a NUL
        // that *bytes doesn't count, and it keeps the request above zero when the text is empty.
        char* copy = static_cast<char*>(std::malloc(text.size() + 1));
        if (copy == nullptr) throw std::bad_alloc();
        std::memcpy(copy, text.data(), text.size());
        copy[text.size()] = '\0';
        *csv = copy;
        *bytes = text.size();
    });
}

void kvlwk3_free(char* text) { std::free(text); }

}  // extern "C"
