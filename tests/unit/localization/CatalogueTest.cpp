#include "QuarnetConfig.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace quarnet {
namespace {

const std::filesystem::path sourceRoot =
    std::filesystem::path(config::sourceResources).parent_path();

struct CatalogueEntry {
    std::string key;
    std::string translation;
    int line = 0;
};

std::string readFile(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream contents;
    contents << stream.rdbuf();
    return contents.str();
}

// The text of a quoted literal starting at text[position] == '"', with the escapes that both
// C++ and PO files write; position ends after the closing quote.
std::string readQuoted(std::string_view text, std::size_t& position) {
    std::string value;
    for (++position; position < text.size() && text[position] != '"'; ++position) {
        if (text[position] != '\\' || position + 1 == text.size()) {
            value.push_back(text[position]);
            continue;
        }
        switch (const char escaped = text[++position]) {
        case 'n':
            value.push_back('\n');
            break;
        case 't':
            value.push_back('\t');
            break;
        case 'r':
            value.push_back('\r');
            break;
        default:
            value.push_back(escaped);
            break;
        }
    }
    ++position;
    return value;
}

// The msgid/msgstr pairs of a PO file without plural forms or contexts, header included.
std::vector<CatalogueEntry> readCatalogue(const std::filesystem::path& path) {
    std::vector<CatalogueEntry> entries;
    std::istringstream lines(readFile(path));
    std::string line;
    std::string* continued = nullptr;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (line.starts_with("msgid \"")) {
            entries.push_back({.key = {}, .translation = {}, .line = number});
            continued = &entries.back().key;
        } else if (line.starts_with("msgstr \"") && !entries.empty()) {
            continued = &entries.back().translation;
        } else if (!line.starts_with('"') || !continued) {
            EXPECT_TRUE(line.empty() || line.starts_with('#'))
                << path << ":" << number << ": unexpected line: " << line;
            continued = nullptr;
            continue;
        }
        std::size_t position = line.find('"');
        *continued += readQuoted(line, position);
    }
    return entries;
}

// The argument numbers a message's placeholders take, in order of appearance.
std::vector<int> placeholderArguments(std::string_view text) {
    std::vector<int> arguments;
    int next = 1;
    for (std::size_t position = 0; (position = text.find('%', position)) != std::string::npos;) {
        const std::string_view rest = text.substr(position + 1);
        if (rest.starts_with('%')) {
            position += 2;
        } else if (rest.starts_with('@')) {
            arguments.push_back(next++);
            position += 2;
        } else {
            const std::size_t digits = rest.find_first_not_of("0123456789");
            if (digits != 0 && digits != std::string_view::npos &&
                rest.substr(digits).starts_with("$@")) {
                arguments.push_back(std::stoi(std::string(rest.substr(0, digits))));
                position += 1 + digits + 2;
            } else {
                ++position;
            }
        }
    }
    std::sort(arguments.begin(), arguments.end());
    return arguments;
}

std::vector<std::filesystem::path> shippedCatalogues() {
    std::vector<std::filesystem::path> catalogues;
    for (const auto& entry : std::filesystem::directory_iterator(sourceRoot / "po")) {
        if (entry.path().extension() == ".po") {
            catalogues.push_back(entry.path());
        }
    }
    return catalogues;
}

TEST(Catalogue, englishShips) {
    EXPECT_TRUE(std::filesystem::is_regular_file(sourceRoot / "po" / "en.po"));
}

TEST(Catalogue, everyEntryIsTranslatedWithTheSamePlaceholders) {
    for (const auto& path : shippedCatalogues()) {
        SCOPED_TRACE(path.string());
        const std::vector<CatalogueEntry> entries = readCatalogue(path);
        ASSERT_FALSE(entries.empty());
        ASSERT_EQ(entries.front().key, "");
        EXPECT_NE(entries.front().translation.find("charset=UTF-8"), std::string::npos);
        std::map<std::string, int> seen;
        for (auto entry = entries.begin() + 1; entry != entries.end(); ++entry) {
            SCOPED_TRACE("line " + std::to_string(entry->line) + ": " + entry->key);
            EXPECT_FALSE(entry->key.empty());
            EXPECT_FALSE(entry->translation.empty());
            EXPECT_EQ(placeholderArguments(entry->translation), placeholderArguments(entry->key));
            EXPECT_TRUE(seen.emplace(entry->key, entry->line).second) << "duplicate msgid";
        }
    }
}

TEST(Catalogue, placeholderArgumentsCountPositionalOnes) {
    EXPECT_EQ(placeholderArguments("%@ — %@ 100%%"), (std::vector<int>{1, 2}));
    EXPECT_EQ(placeholderArguments("%2$@ then %1$@"), (std::vector<int>{1, 2}));
    EXPECT_EQ(placeholderArguments("%1$@ and %1$@"), (std::vector<int>{1, 1}));
    EXPECT_EQ(placeholderArguments("50% off"), std::vector<int>{});
}

// Keys written as L("…") in the program, each with the file that uses it.
std::multimap<std::string, std::filesystem::path> keysUsedInSources() {
    std::multimap<std::string, std::filesystem::path> keys;
    const auto isIdentifier = [](char character) {
        return std::isalnum(static_cast<unsigned char>(character)) || character == '_';
    };
    for (const char* folder :
         {"app", "css", "localization", "platform", "preview", "stylesheets", "tabs", "tools"}) {
        const std::filesystem::path root = sourceRoot / folder;
        if (!std::filesystem::is_directory(root)) {
            continue;
        }
        for (const auto& file : std::filesystem::recursive_directory_iterator(root)) {
            const std::string extension = file.path().extension().string();
            if (extension != ".cpp" && extension != ".hpp") {
                continue;
            }
            const std::string text = readFile(file.path());
            for (std::size_t call = text.find("L("); call != std::string::npos;
                 call = text.find("L(", call + 2)) {
                if (call > 0 && isIdentifier(text[call - 1])) {
                    continue;
                }
                const std::size_t lineStart = text.rfind('\n', call) + 1;
                if (text.substr(lineStart, call - lineStart).find("//") != std::string::npos) {
                    continue;
                }
                // Adjacent literals join into one key, as the compiler joins them.
                std::string key;
                bool literal = false;
                std::size_t position = text.find_first_not_of(" \t\n", call + 2);
                while (position != std::string::npos && text[position] == '"') {
                    key += readQuoted(text, position);
                    literal = true;
                    position = text.find_first_not_of(" \t\n", position);
                }
                if (literal && position != std::string::npos &&
                    (text[position] == ',' || text[position] == ')')) {
                    keys.emplace(key, file.path());
                }
            }
        }
    }
    return keys;
}

TEST(Catalogue, everyKeyTheProgramLooksUpIsInEveryCatalogue) {
    const auto used = keysUsedInSources();
    // The bridge messages at least are looked up in the program.
    EXPECT_TRUE(used.contains("CSS ソースが見つかりません。ページを再選択してください。"));
    for (const auto& path : shippedCatalogues()) {
        SCOPED_TRACE(path.string());
        std::map<std::string, int> translated;
        for (const CatalogueEntry& entry : readCatalogue(path)) {
            translated.emplace(entry.key, entry.line);
        }
        for (const auto& [key, file] : used) {
            EXPECT_TRUE(translated.contains(key))
                << "no entry for \"" << key << "\" used in " << file;
        }
    }
}

} // namespace
} // namespace quarnet
