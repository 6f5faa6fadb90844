/* Writing a WK3 worksheet from a program: a writer takes an output name and
 * options, its columns, then its rows value by value or in blocks, and finish
 * puts the finished file at the output (abandon leaves nothing there). The
 * bytes are the engine's, driven with the host stand-in as wk3export drives
 * them. The typed read at the end gives a file's cells back.
 *
 * Every call returns a status (KVLWK3_OK or one below); kvlwk3_last_message
 * says the last failure of the calling thread in words. No call aborts the
 * process. A writer keeps its rows until finish, where the engine writes the
 * file: writers may be open side by side, and their finishes take turns; a
 * fork() while another thread is inside finish waits for it to end, so the
 * child finishes its own writers as any process does.
 * Plain C: this header compiles as C99 and as C++. */
#ifndef KVLWK3_WRITE_H
#define KVLWK3_WRITE_H

#include <stddef.h>
#include <stdint.h>

#include <kvlwk3/version.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#define KVLWK3_API __declspec(dllimport)
#elif defined(__GNUC__)
#define KVLWK3_API __attribute__((visibility("default")))
#else
#define KVLWK3_API
#endif

/* Statuses. */
#define KVLWK3_OK 0
#define KVLWK3_BAD_ARGUMENT 1 /* a null pointer, an unknown type or option value */
#define KVLWK3_BAD_STATE 2    /* a column after the first value, a value before any column */
#define KVLWK3_BAD_NAME 3     /* a column name: too long, twice, or not in the code page */
#define KVLWK3_BAD_FORMAT 4   /* a display format that is unknown or does not fit the column */
#define KVLWK3_BAD_VALUE 5    /* a value of the wrong kind for its column, or out of range */
#define KVLWK3_TOO_MANY_COLUMNS 6
#define KVLWK3_TOO_MANY_ROWS 7 /* a worksheet is full: finish it and write the next file */
#define KVLWK3_NO_ENGINE 8     /* the engine library cannot be loaded */
#define KVLWK3_ENGINE_FAILED 9 /* the engine or the host refused; see kvlwk3_engine_status */
#define KVLWK3_NO_MEMORY 10
#define KVLWK3_NOT_READABLE 11 /* reading: no such file, or no well-formed WK3 file */
#define KVLWK3_END 12          /* kvlwk3_next_cell: no cell is left */

/* Column types. */
#define KVLWK3_NUMBER 0
#define KVLWK3_TEXT 1

/* The worksheet's limits: columns, and rows with the names row among them. */
#define KVLWK3_MAX_COLUMNS 256
#define KVLWK3_MAX_ROWS 8192

/* A writer's options. Fields are only ever added at the end: size says how
 * much of the struct the caller's header knew, and the library reads only the
 * fields that lie wholly inside it, taking its defaults for the others (bytes
 * beyond the library's own struct must be zero: an option it does not know is
 * refused; so a field added later has 0 as its default). Set size, and the
 * defaults, with kvlwk3_options_init. */
typedef struct kvlwk3_options {
    size_t size;           /* sizeof(kvlwk3_options) as the caller was compiled */
    const char* code_page; /* of the labels: "CP850" (null), "none", or a name iconv knows */
    int names_row;         /* nonzero (default): the column names as the first row */
    int missing_as_na;     /* nonzero: missing numbers as NA; zero (default): empty cells */
    int announce_rows;     /* nonzero (default): the engine is told the row count first */
    int sync;              /* nonzero (default): the file reaches the disk before finish returns */
    const char* engine;    /* the engine library's path; null: beside this library */
    int split;             /* nonzero: rows beyond a worksheet go to further files, below */
} kvlwk3_options;

typedef struct kvlwk3_writer kvlwk3_writer;

/* The defaults above, written into the first `size` bytes of *options (none
 * beyond), and size itself. For callers that cannot use the inline below. */
KVLWK3_API void kvlwk3_options_init_size(kvlwk3_options* options, size_t size);
static inline void kvlwk3_options_init(kvlwk3_options* options) {
    kvlwk3_options_init_size(options, sizeof *options);
}

/* A writer for `output` (the engine adds .WK3 when it has no extension; the
 * extension alone, ".WK3", is refused); options may be null for the defaults,
 * else its size must be set (kvlwk3_options_init). Nothing is written before
 * finish. */
KVLWK3_API int kvlwk3_open(const char* output, const kvlwk3_options* options,
                           kvlwk3_writer** writer);

/* A column, before the first value. name: UTF-8. type: KVLWK3_NUMBER or
 * KVLWK3_TEXT. length: a text column's label width in bytes of the code page,
 * 0 for the widest value written (numbers ignore it). format: null for the
 * type's own, or a display format word as wk3export --format takes it (date,
 * time, datetime, fixed.2, percent, ...); a date, time or datetime format
 * makes a number column take values of that kind. */
KVLWK3_API int kvlwk3_add_column(kvlwk3_writer* writer, const char* name, int type, size_t length,
                                 const char* format);

/* The next value of the row, column by column; the row is complete after its
 * last column's value. A number column takes numbers; one with a date format
 * dates, with a time format seconds of the day, with a datetime format
 * seconds since 1970-01-01 00:00:00; a text column takes UTF-8 text; any
 * column takes missing. Refused (KVLWK3_BAD_VALUE, the message naming the
 * column, the row and the value): an infinity, a time outside 0 <= s < 86400
 * (a longer duration is a number, a moment a datetime), a text holding NUL. */
KVLWK3_API int kvlwk3_put_number(kvlwk3_writer* writer, double value);
KVLWK3_API int kvlwk3_put_text(kvlwk3_writer* writer, const char* utf8, size_t bytes);
KVLWK3_API int kvlwk3_put_date(kvlwk3_writer* writer, int year, int month, int day);
KVLWK3_API int kvlwk3_put_time(kvlwk3_writer* writer, double seconds);
KVLWK3_API int kvlwk3_put_datetime(kvlwk3_writer* writer, double seconds_since_1970);
KVLWK3_API int kvlwk3_put_missing(kvlwk3_writer* writer);
/* `count` values at once, each into the next column, across rows: each column
 * must be a number column without a date, time or datetime format; NaN is
 * missing. A refusal keeps the values before the refused one. */
KVLWK3_API int kvlwk3_put_numbers(kvlwk3_writer* writer, const double* values, size_t count);
/* `count` texts at once, the same way, each column a text column: value k is
 * the UTF-8 bytes from text + offsets[k] up to text + offsets[k + 1] (offsets
 * holds count + 1 entries); missing is null, or one byte per value, nonzero
 * for a missing one. A refusal keeps the values before the refused one. */
KVLWK3_API int kvlwk3_put_texts(kvlwk3_writer* writer, const char* text, const size_t* offsets,
                                const unsigned char* missing, size_t count);

/* One column's values for kvlwk3_put_rows, one per row. A text column reads
 * text and offsets as kvlwk3_put_texts does; any other column numbers: plain
 * numbers, days since 1970-01-01 for a date format (whole days), seconds of
 * the day for a time format, seconds since 1970-01-01 00:00:00 for a datetime
 * format, NaN missing. missing: null, or one byte per row, nonzero for a
 * missing value (the others are not read for it). */
typedef struct kvlwk3_column_values {
    const double* numbers;
    const char* text;
    const size_t* offsets;
    const unsigned char* missing;
} kvlwk3_column_values;
/* `rows` whole rows, given column by column (columns holds one entry per
 * declared column), at the start of a row. All of them are kept or, refused,
 * none. */
KVLWK3_API int kvlwk3_put_rows(kvlwk3_writer* writer, size_t rows,
                               const kvlwk3_column_values* columns);

/* The data rows the writer still takes before the worksheet is full (a file
 * holds 8191 below its names row, 8192 without it): when it reaches 0, finish
 * and open the next writer for the next file, or open with split.
 *
 * With the option split, one writer takes any number of rows, and finish
 * writes them as wk3export --split does: a worksheet of rows a file, named
 * NAME.WK3, NAME_2.WK3, NAME_3.WK3, ... (kvlwk3_part_name), each with the
 * columns and names row; all are put in place together or none is, and the
 * parts of an earlier, longer run at those names are removed. Then
 * kvlwk3_rows_left gives the rows until the current part is full (a new part
 * begins after it) and kvlwk3_parts the files finish writes. */
KVLWK3_API size_t kvlwk3_rows_left(const kvlwk3_writer* writer);
KVLWK3_API size_t kvlwk3_parts(const kvlwk3_writer* writer);
/* The name of file `part` (from 1) of `output`, as the writer names it: ".WK3"
 * added when it has no extension, "_K" before it from part 2 on. *name is
 * freed with kvlwk3_free. Another extension than WK3 is refused. */
KVLWK3_API int kvlwk3_part_name(const char* output, size_t part, char** name);

/* Writes the file and frees the writer, whatever the status. A row left
 * incomplete is refused (KVLWK3_BAD_STATE) and nothing is written. */
KVLWK3_API int kvlwk3_finish(kvlwk3_writer* writer);
/* Frees the writer; nothing is written. A null writer is ignored. */
KVLWK3_API void kvlwk3_abandon(kvlwk3_writer* writer);

/* The last failure of this thread in words ("" when none), and for
 * KVLWK3_ENGINE_FAILED the engine's or host's own status (else 0). */
KVLWK3_API const char* kvlwk3_last_message(void);
KVLWK3_API int32_t kvlwk3_engine_status(void);

/* The library's release, "MAJOR.MINOR.PATCH" (KVLWK3_VERSION is the header's);
 * a status's name ("KVLWK3_BAD_FORMAT") and what it means in words. Never
 * null: an unknown status has the name KVLWK3_UNKNOWN_STATUS. */
KVLWK3_API const char* kvlwk3_version(void);
KVLWK3_API const char* kvlwk3_status_name(int status);
KVLWK3_API const char* kvlwk3_status_text(int status);

/* The cell grid of a WK3 file as wk3dump --cells gives it: CSV text in UTF-8,
 * labels decoded from code_page (null: CP850), dates and times as ISO text.
 * *csv is freed with kvlwk3_free. */
KVLWK3_API int kvlwk3_read_cells(const char* path, const char* code_page, char** csv,
                                 size_t* bytes);
KVLWK3_API void kvlwk3_free(char* text);

/* Cell kinds of the typed read. */
#define KVLWK3_CELL_NUMBER 0
#define KVLWK3_CELL_LABEL 1
#define KVLWK3_CELL_DATE 2
#define KVLWK3_CELL_DATETIME 3
#define KVLWK3_CELL_TIME 4
#define KVLWK3_CELL_NA 5

/* One cell. row and column count from 0 (row 0 holds the names when the file
 * has a names row). number: a NUMBER's value; a DATE's days since
 * 1970-01-01; a DATETIME's seconds since 1970-01-01 00:00:00; a TIME's
 * seconds of the day (all to the millisecond); else 0. A number in a date
 * format is a DATE when it falls on midnight, else a DATETIME; outside
 * 1900-01-01 to 9999-12-31 it is a NUMBER. serial: the number as the
 * worksheet stores it. text: a LABEL's UTF-8 text, NUL-terminated, else "";
 * it lasts until kvlwk3_close_cells. */
typedef struct kvlwk3_cell {
    int kind;
    uint32_t row;
    uint32_t column;
    double number;
    double serial;
    const char* text;
    size_t bytes;
} kvlwk3_cell;

typedef struct kvlwk3_cells kvlwk3_cells;

/* The cells of a WK3 file, labels decoded from code_page (null: CP850), row
 * by row and in a row column by column (a later cell at a place replaces an
 * earlier one), as kvlwk3_read_cells shows them. kvlwk3_next_cell gives the
 * next one, or KVLWK3_END after the last; kvlwk3_cell_count how many there
 * are in all; kvlwk3_close_cells frees them (null is ignored). */
KVLWK3_API int kvlwk3_open_cells(const char* path, const char* code_page, kvlwk3_cells** cells);
KVLWK3_API int kvlwk3_next_cell(kvlwk3_cells* cells, kvlwk3_cell* cell);
KVLWK3_API size_t kvlwk3_cell_count(const kvlwk3_cells* cells);
KVLWK3_API void kvlwk3_close_cells(kvlwk3_cells* cells);

#ifdef __cplusplus
}
#endif

#endif
