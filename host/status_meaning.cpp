/*
 * Turns a status number into a sentence for messages. status_in_words adds the number in
 * hexadecimal to what status_meaning finds, and status_meaning tries success and the full
 * worksheet before it searches a constant table. Engine and host statuses share that table, so a
 * new one of either kind needs a row there to be described.
 */
#include "host/status_meaning.h"

#include "common/text.h"
#include "engine/status.h"
#include "host/host.h"
#include "wk3/limits.h"

namespace standin {

namespace {

// text points at a string literal, so it stays valid for the whole run and the table needs no
// construction at start-up.
struct Sentence {
    std::int32_t status;
    const char* text;
};

// Searched from the top, so if two constants ever had the same value the earlier row would win.
// worksheet_full has no row because its sentence is put together from the limits.
constexpr Sentence fixed_sentences[] = {
    {wk3::status::no_memory, "the host is out of memory"},
    {wk3::status::bad_state, "the output is in no state for this request (internal state)"},
    {wk3::status::bad_name, "the output name is empty or not a usable file name"},
    {wk3::status::wildcard, "wildcards (* or ?) are not allowed in the output name"},
    {wk3::status::path_build_failed, "the output path could not be built: it is too long"},
    {wk3::status::request_refused, "the request was refused"},
    {wk3::status::date_out_of_range,
     "a date or time lies outside 1900-01-01 to 2099-12-31 and cannot be written"},
    {status_no_value, "the host option is not set"},
    {status_no_fileref, "no such fileref, or not a usable fileref name"},
    {status_empty_path, "the path to assign is empty"},
    {status_open_failed, "the output file could not be created"},
    {status_write_failed, "writing to the output file failed"},
    {status_bad_handle, "the handle is not one the host opened"},
    {status_out_of_order, "the output file was ended out of order or wrongly called"},
    {status_rename_failed, "the finished output could not be moved into its place"},
    {status_no_directory, "the directory cannot be opened"},
    {status_too_long, "a part of the path is too long for its buffer"},
    {status_bad_pool, "the service was called without the host's current pool"},
    {status_bad_selector, "the information item is not known"},
    {status_nul_in_path, "the path holds a NUL byte, which no file name can"},
    {injected_status, "an injected failure"},
    {wk3::status::bad_extension, "the output's extension is not WK3: only WK3 files are written"},
    {wk3::status::no_directory, "the output's directory cannot be opened"},
    {wk3::status::output_refused, "the host will not write the output file there"},
};

}  // namespace

// Always returns a sentence: a status that matches nothing gets the last one instead of an empty
// string or an error, so callers can print the result unchecked.
std::string status_meaning(std::int32_t status) {
    if (status == 0) return "no error";
    if (status == wk3::status::worksheet_full)
        return "the worksheet is full: " + std::to_string(wk3::limits::rows) + " rows or " +
               std::to_string(wk3::limits::columns) + " columns";
    for (const Sentence& s : fixed_sentences)
        if (s.status == status) return s.text;
    return "a status neither the engine nor the host defines";
}

std::string status_in_words(std::int32_t status) {
    return status_meaning(status) + " (status " + common::hex_status(status) + ")";
}

}  // namespace standin
