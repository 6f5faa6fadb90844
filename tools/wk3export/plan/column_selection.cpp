#include "tools/wk3export/plan/column_selection.h"

#include <algorithm>
#include <optional>

#include "core/data_set/worksheet_limits.h"
#include "core/names/name_check.h"

namespace wk3export {
namespace {

bool all_digits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// The number a COL of digits gives, 0 for one too long to be any column's.
std::size_t number_of(const std::string& digits) {
    // Nine digits fit an unsigned long even where it has 32 bits, so stoul cannot overflow. The 0
    // for longer ones then fails the callers' test for 1 to width, as any number out of range
    // does.
    return digits.size() > 9 ? 0 : static_cast<std::size_t>(std::stoul(digits));
}

std::vector<std::string> items_of(const std::string& list, const std::string& context) {
    std::vector<std::string> items;
    std::string::size_type from = 0;
    for (;;) {
        const std::string::size_type comma = list.find(',', from);
        items.push_back(list.substr(from, comma == std::string::npos ? comma : comma - from));
        // A leading, doubled or trailing comma ends here, and so does an empty list: "2," gives 2
        // and then an empty item.
        if (items.back().empty())
            throw UsageError(context + ": an empty item (items are apart by one comma)");
        if (comma == std::string::npos) return items;
        from = comma + 1;
    }
}

// "2-5", or "7-" to the last column: the columns in order (descending when
// the first is the greater); nullopt for an item that is no range.
std::optional<std::vector<std::size_t>> range_of(const std::string& item, const InputColumns& input,
                                                 const std::string& context) {
    const std::string::size_type dash = item.find('-');
    // A leading dash makes no range: -5 goes on to be looked up as a name.
    if (dash == std::string::npos || dash == 0) return std::nullopt;
    const std::string first = item.substr(0, dash), last = item.substr(dash + 1);
    // Only the first dash splits: 2-5-7 leaves 5-7 as the end, which is not all digits, so the
    // whole item is tried as a COL.
    if (!all_digits(first) || (!last.empty() && !all_digits(last))) return std::nullopt;
    // A column named "2-5" would be the range's as well.
    for (std::size_t k = 0; k < input.width(); ++k)
        if (column_name_key(input.name(k)) == column_name_key(item))
            throw UsageError(context + ": " + item + " is both a range and the name of " +
                             input.described(k) + ": give " + std::to_string(k + 1) +
                             " for that column, or the range's numbers one by one");
    const std::size_t from = number_of(first), to = last.empty() ? input.width() : number_of(last);
    // Both ends must lie in 1 to width before the loops run: the descending one counts an unsigned
    // n down, and with `to` at 0 it would never end.
    for (const auto& [n, typed] : {std::pair(from, first), std::pair(to, last)})
        if (n < 1 || n > input.width())
            throw UsageError(context + ": no column " + typed + " in " + item + ": the input has " +
                             std::to_string(input.width()));
    std::vector<std::size_t> columns;
    // With six columns, 5- gives the indices 4, 5 and 5-2 gives 4, 3, 2, 1.
    if (from <= to)
        for (std::size_t n = from; n <= to; ++n) columns.push_back(n - 1);
    else
        for (std::size_t n = from; n >= to; --n) columns.push_back(n - 1);
    return columns;
}

std::vector<std::size_t> listed(const std::vector<std::string>& lists, const char* option,
                                const InputColumns& input) {
    // Repeated uses of an option add up in the order typed. Duplicates stay in, for select_columns
    // to refuse or ignore.
    std::vector<std::size_t> columns;
    for (const std::string& list : lists) {
        const std::string context = std::string(option) + " " + list;
        for (const std::string& item : items_of(list, context)) {
            if (auto range = range_of(item, input, context))
                columns.insert(columns.end(), range->begin(), range->end());
            else
                columns.push_back(input.find(item, context));
        }
    }
    return columns;
}

}  // namespace

// Names and renames are kept by reference and must outlive the object. The keys are made once,
// keys_[k] for names[k], because every lookup compares them.
InputColumns::InputColumns(const std::vector<std::string>& names, const Assignments& renames)
    : names_(names), renames_(renames) {
    keys_.reserve(names.size());
    for (const std::string& name : names) keys_.push_back(column_name_key(name));
}

std::string InputColumns::described(std::size_t k) const {
    return "column " + std::to_string(k + 1) + " (" + names_[k] + ")";
}

std::string InputColumns::col(std::size_t k) const {
    const std::string& name = names_[k];
    const std::size_t number = all_digits(name) ? number_of(name) : 0;
    // In an input of five, a third column named 2 would be taken for the second, so it is called
    // 3. A column whose name is its own number keeps it.
    const bool another_number = number >= 1 && number <= width() && number - 1 != k;
    // A name with a comma is not used either, since items_of would split it in a list.
    const bool clear =
        named(name).size() == 1 && !another_number && name.find(',') == std::string::npos;
    return clear && !name.empty() ? name : std::to_string(k + 1);
}

std::vector<std::size_t> InputColumns::named(const std::string& col) const {
    const std::string key = column_name_key(col);
    std::vector<std::size_t> found;
    // Two matches are enough to know that a name is ambiguous, and find names just those two in
    // its message.
    for (std::size_t k = 0; k < keys_.size() && found.size() < 2; ++k)
        if (keys_[k] == key) found.push_back(k);
    return found;
}

std::size_t InputColumns::find(const std::string& col, const std::string& context) const {
    const std::vector<std::size_t> by_name = named(col);
    if (by_name.size() > 1)
        throw UsageError(context + ": " + col + " is the name of more than one column (" +
                         std::to_string(by_name[0] + 1) + ", " + std::to_string(by_name[1] + 1) +
                         "): give the number of the one meant");
    const std::size_t number = all_digits(col) ? number_of(col) : 0;
    const bool numbered = number >= 1 && number <= width();
    // With five columns, the fourth of them named 2, a COL of 2 is refused; were the second named
    // 2, both readings would agree and it would pass.
    if (!by_name.empty() && numbered && number - 1 != by_name[0])
        throw UsageError(context + ": " + col + " is both the name of " + described(by_name[0]) +
                         " and the number of " + described(number - 1) + ": give " +
                         std::to_string(by_name[0] + 1) + " for the first, " + names_[number - 1] +
                         " for the second");
    if (!by_name.empty()) return by_name[0];
    if (numbered) return number - 1;
    // Digits that are neither a name nor a number in range get a message with the input's width
    // instead of the one about names.
    if (all_digits(col))
        throw UsageError(context + ": no column " + col + ": the input has " +
                         std::to_string(width()) + (width() == 1 ? " column" : " columns"));
    std::string why = context + ": no column is named " + col;
    for (const auto& [old_name, new_name] : renames_)
        if (column_name_key(new_name) == column_name_key(col))
            why += " (--rename " + old_name + "=" + new_name +
                   " names it so in the worksheet; COL is the input's name or number)";
    throw UsageError(why);
}

ColumnSelection select_columns(const Options& o, const InputColumns& input) {
    ColumnSelection s;
    s.input_width = input.width();
    // This returns ahead of the max_columns test below; for an input taken whole, column_names in
    // csv_survey.cpp makes that test.
    if (o.columns.empty() && o.excluded.empty()) {
        for (std::size_t k = 0; k < input.width(); ++k) s.fields.push_back(k);
        return s;
    }
    s.all = false;
    s.chosen_by = o.columns.empty() ? "--exclude" : "--columns";
    if (!o.columns.empty()) {
        s.fields = listed(o.columns, "--columns", input);
        // Sorting a copy brings duplicates together and leaves the order of the fields, which is
        // the worksheet's: 3,1,3 sorts to 0, 2, 2 and the third column is reported.
        std::vector<std::size_t> seen(s.fields);
        std::sort(seen.begin(), seen.end());
        const auto twice = std::adjacent_find(seen.begin(), seen.end());
        if (twice != seen.end())
            throw UsageError("--columns: " + input.described(*twice) +
                             " is kept twice, which would repeat its name: keep it once");
    } else {
        // Flags make a column excluded twice harmless and keep the rest in the input's order,
        // whatever the order of the items.
        std::vector<bool> dropped(input.width(), false);
        for (const std::size_t k : listed(o.excluded, "--exclude", input)) dropped[k] = true;
        for (std::size_t k = 0; k < input.width(); ++k)
            if (!dropped[k]) s.fields.push_back(k);
        if (s.fields.empty()) throw UsageError("--exclude leaves no column");
    }
    if (s.fields.size() > max_columns)
        throw UsageError(s.chosen_by + " keeps " + std::to_string(s.fields.size()) +
                         " columns: a worksheet has " + std::to_string(max_columns));
    return s;
}

std::vector<const std::string*> column_settings(const Assignments& list, const char* option,
                                                const InputColumns& input,
                                                const ColumnSelection& selection) {
    std::vector<const std::string*> values(selection.fields.size(), nullptr);
    const std::string* for_every = nullptr;  // the setting without COL=
    for (const auto& [col, value] : list) {
        const std::string context =
            std::string(option) + " " + (col.empty() ? value : col + "=" + value);
        // A second setting would silently replace the first.
        if (col.empty()) {
            if (for_every != nullptr)
                throw UsageError(context + ": every column has " + option + " " + *for_every +
                                 " already: give one");
            for_every = &value;
            continue;
        }
        const std::size_t k = input.find(col, context);
        const auto at = std::find(selection.fields.begin(), selection.fields.end(), k);
        if (at == selection.fields.end())
            throw UsageError(context + ": " + input.described(k) + " is left out by " +
                             selection.chosen_by);
        const std::string*& setting =
            values[static_cast<std::size_t>(at - selection.fields.begin())];
        if (setting != nullptr)
            throw UsageError(context + ": " + input.described(k) + " has " + option + " " +
                             *setting + " already: give one");
        setting = &value;
    }
    return values;
}

}  // namespace wk3export
