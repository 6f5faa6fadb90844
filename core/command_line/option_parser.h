// The words of a command line through a tool's option table: "--name VALUE",
// "--name=VALUE", "-x VALUE", "-xVALUE", flags, and "--" before operands that
// start with '-'.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/command_line/option_entry.h"
#include "core/usage_error.h"

namespace wk3export::command_line {

// The entry named by "--name" or "-x", or nullptr.
template <typename Options>
const OptionEntry<Options>* find_option(std::span<const OptionEntry<Options>> table,
                                        const std::string& name) {
    for (const OptionEntry<Options>& entry : table) {
        const bool short_form =
            entry.short_name && name.size() == 2 && name[0] == '-' && name[1] == entry.short_name;
        if (name == entry.name || short_form) return &entry;
    }
    return nullptr;
}

// Applies each option's effect in the order given and returns the operands.
// An unknown option is refused as "unknown option WORD" and `unknown_hint`.
template <typename Options>
std::vector<std::string> parse_words(std::span<const OptionEntry<Options>> table,
                                     const std::vector<std::string>& args, Options& options,
                                     const std::string& unknown_hint = "") {
    std::vector<std::string> operands;
    bool options_end = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (options_end || word.size() < 2 || word[0] != '-') {
            operands.push_back(word);
            continue;
        }
        if (word == "--") {
            options_end = true;
            continue;
        }
        std::string name = word;
        std::optional<std::string> inline_value;
        if (word.rfind("--", 0) == 0) {
            const std::string::size_type eq = word.find('=');
            if (eq != std::string::npos)
                name = word.substr(0, eq), inline_value = word.substr(eq + 1);
        } else if (word.size() > 2) {
            name = word.substr(0, 2), inline_value = word.substr(2);
        }
        const OptionEntry<Options>* entry = find_option(table, name);
        if (!entry || (!entry->value_name && inline_value))
            throw UsageError("unknown option " + word + unknown_hint);
        std::string value;
        if (entry->value_name) {
            if (!inline_value && i + 1 == args.size()) throw UsageError(name + " needs a value");
            value = inline_value ? *inline_value : args[++i];
        }
        entry->effect(options, value);
    }
    return operands;
}

}  // namespace wk3export::command_line
