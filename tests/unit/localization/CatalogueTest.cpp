/*
 * Checks the shipped PO catalogues against themselves and against the program's own sources,
 * without calling the lookup code. A small PO reader turns a catalogue into entries, while two
 * scanners walk the source folders: one collects literals passed to L(, the other collects
 * literals that hold Japanese. Both scanners return multimaps from text to file, which
 * expectInEveryCatalogue compares with the msgids. readQuoted serves the PO reader and both
 * scanners, so a key is unescaped in the same way on either side and can be compared byte for
 * byte. The source tree is read at run time and must be present.
 */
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

// parent_path drops the last path component, so the configured folder must have no trailing slash:
// with one, only the slash would go.
const std::filesystem::path sourceRoot =
    std::filesystem::path(config::sourceResources).parent_path();

// Key and translation are held unescaped, with continuation lines already joined.
struct CatalogueEntry {
    std::string key;
    std::string translation;
    // The 1-based line of the msgid, so that a failure can point into the PO file.
    int line = 0;
};

// A file that cannot be opened gives an empty string, not an error; for a catalogue this shows up
// later as a list without entries.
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
    // The first increment steps over the opening quote. A literal without a closing quote ends
    // with the text.
    for (++position; position < text.size() && text[position] != '"'; ++position) {
        // A backslash that is the last character has nothing to escape and is kept, which also
        // keeps the read below within the text.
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
        // An escaped quote or backslash stands for itself.
        default:
            value.push_back(escaped);
            break;
        }
    }
    // After an unterminated literal this is one past text.size(), so callers must compare with <
    // or pass it to a find function, which then returns npos.
    ++position;
    return value;
}

// The msgid/msgstr pairs of a PO file without plural forms or contexts, header included.
std::vector<CatalogueEntry> readCatalogue(const std::filesystem::path& path) {
    std::vector<CatalogueEntry> entries;
    std::istringstream lines(readFile(path));
    std::string line;
    // Points into the last entry, at the string that continuation lines extend. push_back may move
    // the entries, so the pointer is set again after each one.
    std::string* continued = nullptr;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (line.starts_with("msgid \"")) {
            entries.push_back({.key = {}, .translation = {}, .line = number});
            continued = &entries.back().key;
        } else if (line.starts_with("msgstr \"") && !entries.empty()) {
            continued = &entries.back().translation;
        } else if (!line.starts_with('"') || !continued) {
            // A blank line or a comment, obsolete #~ entries included, ends the current entry.
            // Anything else, such as msgid_plural or msgctxt, fails the test here.
            EXPECT_TRUE(line.empty() || line.starts_with('#'))
                << path << ":" << number << ": unexpected line: " << line;
            continued = nullptr;
            continue;
        }
        // In the accepted line forms the first quote opens the literal. Appending makes msgid ""
        // followed by the lines "ab" and "cd" the key abcd.
        std::size_t position = line.find('"');
        *continued += readQuoted(line, position);
    }
    return entries;
}

// The argument numbers a message's placeholders take, in order of appearance.
std::vector<int> placeholderArguments(std::string_view text) {
    std::vector<int> arguments;
    // Counts only plain %@ placeholders; numbered ones leave it alone.
    int next = 1;
    for (std::size_t position = 0; (position = text.find('%', position)) != std::string::npos;) {
        const std::string_view rest = text.substr(position + 1);
        // Both characters are passed together, otherwise the second % of "%%@" would be read as
        // the start of a placeholder.
        if (rest.starts_with('%')) {
            position += 2;
        } else if (rest.starts_with('@')) {
            arguments.push_back(next++);
            position += 2;
        } else {
            // Zero means no digit follows the %, npos means that nothing but digits follows;
            // neither is a numbered placeholder.
            const std::size_t digits = rest.find_first_not_of("0123456789");
            if (digits != 0 && digits != std::string_view::npos &&
                rest.substr(digits).starts_with("$@")) {
                arguments.push_back(std::stoi(std::string(rest.substr(0, digits))));
                // Passes the %, the digits and "$@": five characters for "%12$@".
                position += 1 + digits + 2;
            } else {
                // A lone % is plain text. Only it is passed, so a placeholder right after it is
                // still found.
                ++position;
            }
        }
    }
    // Sorting lets a translation reorder its arguments: "%2$@ then %1$@" gives 2, 1 and then 1, 2,
    // the same as "%@ %@". Repeats stay, so using an argument once instead of twice still differs.
    std::sort(arguments.begin(), arguments.end());
    return arguments;
}

// The order is whatever the file system gives, so callers must not depend on it. A missing po
// folder throws.
std::vector<std::filesystem::path> shippedCatalogues() {
    std::vector<std::filesystem::path> catalogues;
    for (const auto& entry : std::filesystem::directory_iterator(sourceRoot / "po")) {
        if (entry.path().extension() == ".po") {
            catalogues.push_back(entry.path());
        }
    }
    return catalogues;
}

// The other catalogue tests loop over the files they find and would pass with none, so one
// catalogue is required by name.
TEST(Catalogue, englishShips) {
    EXPECT_TRUE(std::filesystem::is_regular_file(sourceRoot / "po" / "en.po"));
}

TEST(Catalogue, everyEntryIsTranslatedWithTheSamePlaceholders) {
    for (const auto& path : shippedCatalogues()) {
        SCOPED_TRACE(path.string());
        const std::vector<CatalogueEntry> entries = readCatalogue(path);
        // Fatal, because front() and begin() + 1 below need at least one entry.
        ASSERT_FALSE(entries.empty());
        // The header is the entry with the empty msgid. It must come first, as the loop below
        // skips exactly one entry and rejects empty keys.
        ASSERT_EQ(entries.front().key, "");
        EXPECT_NE(entries.front().translation.find("charset=UTF-8"), std::string::npos);
        std::map<std::string, int> seen;
        for (auto entry = entries.begin() + 1; entry != entries.end(); ++entry) {
            SCOPED_TRACE("line " + std::to_string(entry->line) + ": " + entry->key);
            EXPECT_FALSE(entry->key.empty());
            EXPECT_FALSE(entry->translation.empty());
            EXPECT_EQ(placeholderArguments(entry->translation), placeholderArguments(entry->key));
            // emplace reports false when the key is already there.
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

// Calls visit(path, text) for every C++ source of the program.
template <typename Visit> void forEachProgramSource(Visit visit) {
    // Texts in a folder that is not listed here go unchecked, so a new source folder has to be
    // added.
    for (const char* folder : {"app", "changes", "css", "localization", "platform", "preview",
                               "stylesheets", "tabs", "tools"}) {
        const std::filesystem::path root = sourceRoot / folder;
        // Iterating over a folder that does not exist would throw.
        if (!std::filesystem::is_directory(root)) {
            continue;
        }
        for (const auto& file : std::filesystem::recursive_directory_iterator(root)) {
            const std::string extension = file.path().extension().string();
            if (extension == ".cpp" || extension == ".hpp") {
                visit(file.path(), readFile(file.path()));
            }
        }
    }
}

// Every text must be a key of every shipped catalogue.
void expectInEveryCatalogue(const std::multimap<std::string, std::filesystem::path>& texts) {
    for (const auto& path : shippedCatalogues()) {
        SCOPED_TRACE(path.string());
        std::map<std::string, int> translated;
        // The header comes along with its empty key, so an empty text counts as present.
        for (const CatalogueEntry& entry : readCatalogue(path)) {
            translated.emplace(entry.key, entry.line);
        }
        for (const auto& [text, file] : texts) {
            EXPECT_TRUE(translated.contains(text))
                << "no entry for \"" << text << "\" written in " << file;
        }
    }
}

// Keys written as L("…") in the program, each with the file that uses it.
std::multimap<std::string, std::filesystem::path> keysUsedInSources() {
    std::multimap<std::string, std::filesystem::path> keys;
    // The cast matters because the sources hold UTF-8: a negative char passed to isalnum is
    // undefined behaviour.
    const auto isIdentifier = [](char character) {
        return std::isalnum(static_cast<unsigned char>(character)) || character == '_';
    };
    forEachProgramSource([&](const std::filesystem::path& file, const std::string& text) {
        for (std::size_t call = text.find("L("); call != std::string::npos;
             call = text.find("L(", call + 2)) {
            // Skips longer names that end in L, such as demoURL(.
            if (call > 0 && isIdentifier(text[call - 1])) {
                continue;
            }
            // On the first line rfind returns npos, and adding 1 wraps it to 0, the start of the
            // text.
            const std::size_t lineStart = text.rfind('\n', call) + 1;
            if (text.substr(lineStart, call - lineStart).find("//") != std::string::npos) {
                continue;
            }
            // Adjacent literals join into one key, as the compiler joins them.
            std::string key;
            // Tells L("") from L(variable): both leave the key empty, but only the first passed a
            // literal.
            bool literal = false;
            std::size_t position = text.find_first_not_of(" \t\n", call + 2);
            while (position != std::string::npos && text[position] == '"') {
                key += readQuoted(text, position);
                literal = true;
                position = text.find_first_not_of(" \t\n", position);
            }
            // The literal must be the whole first argument. In something like L("a" + name) the
            // key is not known from the text, so it is left out.
            if (literal && position != std::string::npos &&
                (text[position] == ',' || text[position] == ')')) {
                keys.emplace(key, file);
            }
        }
    });
    return keys;
}

// An empty map would satisfy expectInEveryCatalogue, so one known key must be found first to show
// that the scan works.
TEST(Catalogue, everyKeyTheProgramLooksUpIsInEveryCatalogue) {
    const auto used = keysUsedInSources();
    // The bridge messages at least are looked up in the program.
    EXPECT_TRUE(used.contains("CSS ソースが見つかりません。ページを再選択してください。"));
    expectInEveryCatalogue(used);
}

// Whether the UTF-8 text holds kana, kanji or full-width forms: the program's own Japanese.
bool holdsJapanese(std::string_view text) {
    for (std::size_t position = 0; position + 2 < text.size(); ++position) {
        const auto lead = static_cast<unsigned char>(text[position]);
        // Only a lead byte 1110xxxx starts a three-byte sequence. Continuation bytes fail this
        // test, so moving on byte by byte cannot start in the middle of a character.
        if ((lead & 0xF0) != 0xE0) {
            continue;
        }
        // For 外, the bytes E5 A4 96 give 0x5000 | 0x900 | 0x16 = 0x5916, which lies in the second
        // range. A bullet, U+2022, also takes three bytes but is in none of them.
        const char32_t codePoint = ((lead & 0x0F) << 12) |
                                   ((static_cast<unsigned char>(text[position + 1]) & 0x3F) << 6) |
                                   (static_cast<unsigned char>(text[position + 2]) & 0x3F);
        if ((codePoint >= 0x3000 && codePoint <= 0x30FF) ||
            (codePoint >= 0x4E00 && codePoint <= 0x9FFF) ||
            (codePoint >= 0xFF00 && codePoint <= 0xFFEF)) {
            return true;
        }
    }
    return false;
}

// Every string literal of the program that holds Japanese, adjacent literals joined as the
// compiler joins them; comments and character literals are skipped. Texts in tables (menu
// titles, control items) reach L through a variable, so only this finds them.
std::multimap<std::string, std::filesystem::path> japaneseTextsInSources() {
    std::multimap<std::string, std::filesystem::path> texts;
    forEachProgramSource([&](const std::filesystem::path& file, const std::string& text) {
        std::string joined;
        bool inLiteral = false;
        // Ends a run of adjacent literals, keeping it if it holds Japanese. The reset happens
        // either way, so unrelated literals do not join.
        const auto finish = [&] {
            if (inLiteral && holdsJapanese(joined)) {
                texts.emplace(joined, file);
            }
            joined.clear();
            inLiteral = false;
        };
        for (std::size_t position = 0; position < text.size();) {
            const std::string_view rest = std::string_view(text).substr(position);
            // Comments are tested before quotes, so a quote inside a comment opens nothing. They
            // do not call finish, so literals with a comment between them still join.
            if (rest.starts_with("//")) {
                position = std::min(text.find('\n', position), text.size());
            } else if (rest.starts_with("/*")) {
                const std::size_t end = text.find("*/", position + 2);
                position = end == std::string::npos ? text.size() : end + 2;
            } else if (rest.front() == '\'') {
                // A character literal, escapes included.
                position += rest.size() > 1 && rest[1] == '\\' ? 4 : 3;
                // The character literal is passed as a whole because the quote in '"' would
                // otherwise open a string.
                finish();
            } else if (rest.front() == '"') {
                joined += readQuoted(text, position);
                inLiteral = true;
            } else {
                // White space keeps the run open; any other character, such as a comma, ends it.
                if (!std::isspace(static_cast<unsigned char>(rest.front()))) {
                    finish();
                }
                ++position;
            }
        }
        // Keeps a literal that is the last thing in the file.
        finish();
    });
    return texts;
}

TEST(Catalogue, everyJapaneseTextOfTheProgramIsInEveryCatalogue) {
    const auto texts = japaneseTextsInSources();
    // A text that reaches L only through a table is found too.
    EXPECT_TRUE(texts.contains("取り消す"));
    expectInEveryCatalogue(texts);
}

} // namespace
} // namespace quarnet
