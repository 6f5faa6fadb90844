#include "tools/wk3export/many_inputs/batch_plan.h"

#include <filesystem>
#include <map>

#include "common/text.h"
#include "tools/wk3export/cli/resolve.h"

namespace wk3export {

namespace fs = std::filesystem;

namespace {

constexpr int symlink_hops = 40;  // as the system's own bound on a path's links

// Where a chain of symlinks at `p` ends, whether or not that file exists: the
// output is written through a link, so a dangling one stands for its target.
fs::path link_target(fs::path p) {
    for (int hop = 0; hop < symlink_hops; ++hop) {
        std::error_code ec;
        if (!fs::is_symlink(p, ec)) break;
        const fs::path link = fs::read_symlink(p, ec);
        if (ec) break;
        p = link.is_absolute() ? link : p.parent_path() / link;
    }
    return p;
}

// The file a name stands for, so that "out/a.WK3" and "./out/a.WK3" meet.
std::string file_key(const std::string& name) {
    std::error_code ec;
    const fs::path written = link_target(fs::absolute(name, ec));
    fs::path p = fs::weakly_canonical(written, ec);
    if (ec) p = written.lexically_normal();
#if defined(_WIN32)
    return common::upper(p.string());  // names that differ in case are one file there
#else
    return p.string();
#endif
}

// The name of the file `part_key` would be if it were a part from 2 on of a
// split output (".../NAME_k.WK3" gives ".../NAME.WK3"), or "".
std::string whole_of_part(const std::string& part_key) {
    const std::string::size_type dot = part_key.rfind('.');
    const std::string::size_type under = part_key.rfind('_', dot);
    if (dot == std::string::npos || under == std::string::npos || dot - under < 2) return {};
    const std::string k = part_key.substr(under + 1, dot - under - 1);
    if (k.find_first_not_of("0123456789") != std::string::npos || k[0] == '0' || k == "1")
        return {};
    return part_key.substr(0, under) + part_key.substr(dot);
}

}  // namespace

std::vector<BatchFile> plan_batch(const std::vector<std::string>& inputs,
                                  const std::string& directory, bool split) {
    std::vector<BatchFile> files;
    std::map<std::string, std::string> input_of;  // output's key -> the input written there
    std::map<std::string, std::string> inputs_by_key;
    for (const std::string& input : inputs) inputs_by_key.emplace(file_key(input), input);
    for (const std::string& input : inputs) {
        BatchFile f{input, output_in_directory(input, directory)};
        const std::string key = file_key(f.output);
        if (auto same = input_of.find(key); same != input_of.end())
            throw UsageError(same->second + " and " + input + " would both be written to " +
                             f.output + ": convert one of them on its own with INPUT OUTPUT");
        if (auto replaced = inputs_by_key.find(key); replaced != inputs_by_key.end())
            throw UsageError("the output " + f.output + " of " + input +
                             " would replace the input " + replaced->second +
                             ": give another -O DIR");
        input_of.emplace(key, input);
        files.push_back(std::move(f));
    }
    if (split)
        for (const BatchFile& f : files)
            if (auto whole = input_of.find(whole_of_part(file_key(f.output)));
                whole != input_of.end())
                throw UsageError("with --split, the output " + f.output + " of " + f.input +
                                 " may be a part of " + whole->second +
                                 "'s: convert one of them on its own");
    return files;
}

Options file_options(const Options& batch, const BatchFile& file) {
    Options o = batch;
    o.input = file.input;
    o.output = file.output;
    o.output_dir.reset();
    o.inputs.clear();
    if (!o.delimiter_given) o.delimiter = Options{}.delimiter;
    resolve_delimiter(o);
    return o;
}

}  // namespace wk3export
