/* A program built against an installed tree: the header's version is the
 * library's, a file is written with the defaults (the engine found beside
 * the library) and read back typed. */
#include <kvlwk3/write.h>
#include <stdio.h>
#include <string.h>

int main(int argc, char** argv) {
    kvlwk3_writer* writer = NULL;
    kvlwk3_cells* cells = NULL;
    kvlwk3_cell cell;
    char file[4096];
    int ok;
    if (argc != 2) return 2;
    if (strcmp(kvlwk3_version(), KVLWK3_VERSION) != 0) {
        fprintf(stderr, "header %s, library %s\n", KVLWK3_VERSION, kvlwk3_version());
        return 1;
    }
    ok = kvlwk3_open(argv[1], NULL, &writer) == KVLWK3_OK &&
         kvlwk3_add_column(writer, "day", KVLWK3_NUMBER, 0, "date") == KVLWK3_OK &&
         kvlwk3_put_date(writer, 2024, 2, 29) == KVLWK3_OK;
    if (!ok || kvlwk3_finish(writer) != KVLWK3_OK) {
        fprintf(stderr, "%s\n", kvlwk3_last_message());
        return 1;
    }
    snprintf(file, sizeof file, "%s.WK3", argv[1]);
    if (kvlwk3_open_cells(file, NULL, &cells) != KVLWK3_OK) {
        fprintf(stderr, "%s\n", kvlwk3_last_message());
        return 1;
    }
    ok = kvlwk3_cell_count(cells) == 2 && kvlwk3_next_cell(cells, &cell) == KVLWK3_OK &&
         cell.kind == KVLWK3_CELL_LABEL && strcmp(cell.text, "day") == 0 &&
         kvlwk3_next_cell(cells, &cell) == KVLWK3_OK && cell.kind == KVLWK3_CELL_DATE &&
         cell.row == 1 && cell.number == 19782 && kvlwk3_next_cell(cells, &cell) == KVLWK3_END;
    kvlwk3_close_cells(cells);
    printf("%s %s\n", ok ? "written and read by" : "misread by", kvlwk3_status_name(KVLWK3_OK));
    return ok ? 0 : 1;
}
