// quarnet-css: the CSS text model on the command line.

#include "CSSFile.hpp"
#include "Commands.hpp"
#include "Usage.hpp"

#include <iostream>
#include <string>
#include <variant>

namespace {

// badUsage also covers a file that could not be read, so status 1 is left to mean only that
// "braces" reported a problem.
enum ExitStatus { success = 0, braceProblem = 1, badUsage = 2 };

int usageError(const std::string& message) {
    std::cerr << "quarnet-css: " << message << "\n";
    std::cout << quarnet::tool::usage;
    return badUsage;
}

} // namespace

int main(int argc, char** argv) {
    // Help needs to be the sole argument: "--help x" falls through and is reported as an unknown
    // command.
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::cout << quarnet::tool::usage;
        return success;
    }
    if (argc < 2) {
        std::cout << quarnet::tool::usage;
        return badUsage;
    }
    const std::string command = argv[1];
    // Tested before the argument count, so a lone "foo" is called unknown rather than told it
    // lacks a FILE. A new command needs its name here and its own branch below, or it would run
    // the brace check.
    if (command != "rules" && command != "nested" && command != "braces" && command != "format") {
        return usageError("unknown command \"" + command + "\"");
    }
    if (argc != 3) {
        return usageError(command + " expects one FILE");
    }
    auto read = quarnet::tool::readCSSFile(argv[2]);
    if (const auto* failure = std::get_if<quarnet::tool::ReadFailure>(&read)) {
        std::cerr << "quarnet-css: " << failure->message << "\n";
        return badUsage;
    }
    // Refers into read without copying, so read must stay unchanged while a command runs.
    const std::u16string& text = std::get<std::u16string>(read);
    if (command == "rules") {
        quarnet::tool::printRules(text, std::cout);
        return success;
    }
    if (command == "nested") {
        quarnet::tool::printNestedRules(text, std::cout);
        return success;
    }
    if (command == "format") {
        quarnet::tool::printFormatted(text, std::cout);
        return success;
    }
    // Only "braces" gets this far; a true result becomes status 1.
    return quarnet::tool::printBraceProblem(text, std::cout) ? braceProblem : success;
}
