// CSV bytes through the reader, column inference and the engine into the
// stand-in, as wk3export drives them, under options the input picks: the
// delimiter, the header and names row, missing values, ragged rows, decimal
// comma, date order, --max-rows, --split, --columns, --exclude, --fix-names,
// the code page of labels and the input's encoding. The body may be repeated
// past a 64 KiB read block, and is handed out in reads of at most that much,
// as a file or a pipe gives it. Pass one is also made in blocks of a few
// records on threads, which must survey what one thread does. The dialect
// step may decide the delimiter, decimal comma, lines above the header and
// row names first, as the tool does without -d. The reader's 64-byte blocks
// must split the raw bytes as its byte loop does.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/encoding/text_encoding.h"
#include "core/run/engine_run.h"
#include "core/run/part_names.h"
#include "core/run/split_run.h"
#include "engine/host_calls.h"
#include "engine/methods.h"
#include "fuzz/fuzz_scratch.h"
#include "tests/support/pieces_source.h"
#include "tests/support/survey_description.h"
#include "tools/wk3export/cli/options.h"
#include "tools/wk3export/cli/resolve.h"
#include "tools/wk3export/convert/csv_rows.h"
#include "tools/wk3export/input/byte_source.h"
#include "tools/wk3export/input/csv_reader.h"
#include "tools/wk3export/input/dialect_sniffer.h"
#include "tools/wk3export/input/input_decoding.h"
#include "tools/wk3export/pipeline/cores.h"
#include "tools/wk3export/plan/csv_plan.h"
#include "tools/wk3export/plan/csv_survey.h"
#include "tools/wk3export/plan/host_settings.h"

namespace {

const std::string old_contents = "an older file";
constexpr std::size_t read_block = 64u << 10;

// The first three bytes pick the options; the rest is the CSV.
struct Picked {
    wk3export::Options options;
    const wk3export::TextEncoder* encoder;
    const char* input_encoding;
    bool repeat;
    bool sniff;  // the dialect step decides what it may
};

Picked pick(std::string& bytes) {
    static const auto cp850 = wk3export::make_encoder(wk3export::default_encoding);
    static const auto none = wk3export::make_encoder("none");
    Picked p{{}, cp850.get(), "UTF-8", false, false};
    wk3export::Options& o = p.options;
    const auto byte = [&](std::size_t k) {
        return k < bytes.size() ? static_cast<unsigned char>(bytes[k]) : 0u;
    };
    const unsigned first = byte(0), second = byte(1);
    o.delimiter = ",;\t|"[first & 3];
    o.na = (first & 4) != 0;
    o.names_row = (first & 8) == 0;
    o.announce_rows = (first & 16) == 0;
    o.split = (first & 32) != 0;
    p.repeat = (first & 64) != 0;
    o.ragged = (first & 128) != 0;
    o.input_header = (second & 1) == 0;
    if (second & 2) o.decimal = wk3export::DecimalSeparator::comma;
    o.date_order = (second & 12) == 4   ? wk3export::DateOrder::dmy
                   : (second & 12) == 8 ? wk3export::DateOrder::mdy
                                        : wk3export::DateOrder::ymd;
    if (second & 16) o.row_limit = (second >> 5) * 3;  // 0 to 21
    if (second & 32 && second & 64) p.encoder = none.get();
    if ((second & 128) != 0) p.input_encoding = "ISO-8859-1";
    // And the forms the values are read in: a marker list, a named date form
    // for every column that matches it.
    const unsigned third = byte(2);
    if (third & 1) o.missing = wk3export::MissingMarkers::from_list("-,?,''");
    if (third & 2) o.date_formats = {{"", "%Y%m%d %H:%M%z"}};
    // Columns chosen, which lifts the reader's limit on fields, and names fixed.
    if (third & 4) o.columns = {(third & 8) ? "3,1" : "2-"};
    if ((third & 12) == 8) o.excluded = {"1"};
    if (third & 16) o.fix_names = true;
    p.sniff = (third & 32) != 0;
    if (third & 64) o.skip = third >> 7;
    bytes.erase(0, std::min<std::size_t>(3, bytes.size()));
    return p;
}

std::unique_ptr<wk3export::ByteSource> source_of(std::string bytes, const Picked& p) {
    return wk3export::decoded_source(std::make_unique<wk3test::PiecesSource>(
                                         std::move(bytes), [](std::size_t) { return read_block; }),
                                     p.input_encoding);
}

// Pass one alone, as wk3test::surveyed gives it.
std::string surveyed(const std::string& bytes, const Picked& p,
                     const std::optional<wk3export::BlockPlan>& blocks) {
    const std::unique_ptr<wk3export::ByteSource> source = source_of(bytes, p);
    return wk3test::surveyed(*source, p.options, *p.encoder, blocks);
}

// The records as the reader hands them out, split in its 64-byte blocks or a
// byte at a time, and the refusal that ends them.
std::string split_records(const std::string& bytes, char delimiter, bool bytewise) {
    wk3test::PiecesSource source(bytes, [](std::size_t k) { return 1 + k * 61 % 200; });
    wk3export::CsvReader reader(source, delimiter, 5 + bytes.size() % 300);
    if (bytewise) reader.split_bytewise();
    std::string out;
    try {
        while (const wk3export::Record* r = reader.next()) {
            out += std::to_string(r->at) + " " + std::to_string(r->start.line) + "\n";
            for (const wk3export::FieldView& f : r->fields)
                out += std::to_string(f.raw_offset) + (f.quoted ? "q[" : "[") +
                       std::string(f.text) + "]\n";
        }
    } catch (const wk3export::InputError& e) {
        out += std::to_string(e.where.line) + ":" + std::to_string(e.where.column) + " " +
               e.field_name + " " + e.what();
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const wk3fuzz::Scratch scratch;
    scratch.reset("out.WK3", old_contents);
    std::string bytes(reinterpret_cast<const char*>(data), size);
    Picked p = pick(bytes);
    const wk3export::Options& options = p.options;
    if (split_records(bytes, options.delimiter, false) !=
        split_records(bytes, options.delimiter, true))
        wk3fuzz::broken("the reader's blocks split otherwise than its byte loop");
    if (p.repeat && !bytes.empty()) {
        const std::string body = bytes;
        while (bytes.size() <= read_block) bytes += body;
    }
    // Blocks of 64 bytes to 2 KiB, so that even a short input has several;
    // a repeated body is left to the rest, for three passes over it would
    // take most of the fuzzer's time.
    if (p.sniff) {
        const std::unique_ptr<wk3export::ByteSource> sample_source = source_of(bytes, p);
        wk3export::Dialect dialect;
        std::string sample;
        try {
            bool whole = false;
            sample = wk3export::dialect_sample(*sample_source, whole);
            dialect = wk3export::sniff_dialect(sample, whole, wk3export::dialect_given(p.options));
        } catch (const wk3export::DecodingError&) {
            return 0;
        }
        if (dialect.ambiguous[0]) return 0;  // refused, naming both
        const std::uint64_t at = dialect.preamble.bytes;
        if (at > sample.size() ||
            (at > 0 && at < sample.size() && sample[at - 1] != '\n' && sample[at - 1] != '\r'))
            wk3fuzz::broken("the lines above the header end elsewhere than at a line's end");
        if (std::string_view(",;\t| ").find(dialect.delimiter) == std::string_view::npos)
            wk3fuzz::broken("a delimiter found that is none of the candidates");
        wk3export::set_dialect(dialect, p.options);
    }
    const wk3export::BlockPlan few_records{2, std::size_t{64} << size % 6};
    if (!p.repeat && surveyed(bytes, p, std::nullopt) != surveyed(bytes, p, few_records))
        wk3fuzz::broken("pass one in blocks surveyed otherwise than one thread");
    std::unique_ptr<wk3export::ByteSource> source = source_of(std::move(bytes), p);
    const wk3export::ThreadPlan threads = wk3export::thread_plan(wk3export::cores_available());
    wk3export::CsvPlan plan;
    try {
        plan = wk3export::survey_csv(*source, options, *p.encoder, threads);
    } catch (const wk3export::InputError&) {
        return 0;  // refused with a position: the tool's exit 2
    } catch (const wk3export::DecodingError&) {
        return 0;  // not text of the input's encoding: exit 2
    } catch (const wk3export::UsageError&) {
        return 0;  // the options do not fit the file: exit 2
    }
    plan.data_set.name = "out";
    wk3export::set_host_settings(options, plan.rows, plan.data_set);
    standin::Host host;
    wk3::host_vector = host.vector();
    const std::vector<std::string> filerefs = host.assigned_filerefs();
    const standin::Methods engine{&wk3::wk3_open, &wk3::wk3_assign, &wk3::wk3_io};
    bool succeeded = false;
    std::vector<std::string> written{"out.WK3"};
    bool refused_midway = false;
    try {
        wk3export::CsvRows rows(
            *source, plan.conversions(), plan.rows, options, threads, *p.encoder,
            [](const wk3export::InputError&) {}, plan.input_fields, plan.spool.get());
        const standin::NextRow next = [&](std::vector<standin::Value>& row) {
            return rows.next(row);
        };
        if (options.split) {
            const wk3export::SplitOutcome outcome = wk3export::run_split(
                plan.data_set, plan.rows, wk3export::sheet_rows(options.names_row), next, "out",
                host, engine);
            succeeded = outcome.status == 0;
            for (std::size_t k = 2; k <= outcome.parts.size(); ++k)
                written.push_back(wk3export::part_name("out", static_cast<int>(k)));
        } else {
            succeeded = wk3export::run(plan.data_set, next, host, engine).status == 0;
        }
    } catch (const wk3export::InputError&) {
        refused_midway = true;  // the second pass found what the first did not
    } catch (const wk3export::DecodingError&) {
        refused_midway = true;
    }
    if (refused_midway) wk3fuzz::broken("the second pass refused what the first accepted");
    wk3::host_vector = nullptr;
    wk3fuzz::check_host(host, filerefs);
    wk3fuzz::check_target(scratch.work() / "out.WK3", succeeded, old_contents);
    for (std::size_t k = 1; k < written.size(); ++k)
        wk3fuzz::check_target(scratch.work() / written[k], true, old_contents);
    wk3fuzz::check_entries(scratch.work(), written);
    scratch.check_contained();
    return 0;
}
