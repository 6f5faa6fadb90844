/* The header in a C program: one small file written, its cells read back. */
#include <kvlwk3/write.h>
#include <stdio.h>
#include <string.h>

/* Writes one row through the C API, reads the finished file back as CSV and compares the bytes.
   The arguments are the output name without its extension and the engine's path. It exits with 2
   on a wrong argument count, 1 on a failed call or a mismatch, and 0 otherwise. */
int main(int argc, char** argv) {
    kvlwk3_options options;
    kvlwk3_writer* writer = NULL;
    char* csv = NULL;
    size_t bytes = 0;
    char file[4096];
    int ok;
    if (argc != 3) return 2;
    kvlwk3_options_init(&options);
    options.engine = argv[2];
    options.sync = 0;
    ok = kvlwk3_open(argv[1], &options, &writer) == KVLWK3_OK &&
         kvlwk3_add_column(writer, "n", KVLWK3_NUMBER, 0, NULL) == KVLWK3_OK &&
         kvlwk3_add_column(writer, "t", KVLWK3_TEXT, 0, NULL) == KVLWK3_OK &&
         kvlwk3_put_number(writer, 42) == KVLWK3_OK && kvlwk3_put_text(writer, "hi", 2) == 0;
    if (!ok || kvlwk3_finish(writer) != KVLWK3_OK) {
        fprintf(stderr, "%s\n", kvlwk3_last_message());
        return 1;
    }
    snprintf(file, sizeof file, "%s.WK3", argv[1]);
    if (kvlwk3_read_cells(file, NULL, &csv, &bytes) != KVLWK3_OK) {
        fprintf(stderr, "%s\n", kvlwk3_last_message());
        return 1;
    }
    /* Lengths are compared first, so memcmp runs only when csv holds the expected 10 bytes. */
    ok = bytes == strlen("n,t\n42,hi\n") && memcmp(csv, "n,t\n42,hi\n", bytes) == 0;
    kvlwk3_free(csv);
    remove(file);
    return ok ? 0 : 1;
}
