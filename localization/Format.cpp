/*
 * Expands the placeholders of a message in one pass from left to right, copying the plain text
 * between percent signs in whole stretches. Arguments go straight into the result and are not
 * scanned again, so a file name containing "%@" appears as written. Each turn of the loop moves
 * the position past what it consumed, so the pass ends even on malformed text.
 */
#include "localization/Format.hpp"

#include <charconv>

namespace quarnet {

namespace {

std::string_view argumentAt(std::span<const std::string> arguments, std::size_t index) {
    return index < arguments.size() ? std::string_view(arguments[index]) : std::string_view();
}

bool isDigit(char character) {
    return character >= '0' && character <= '9';
}

} // namespace

std::string formatMessage(std::string_view text, std::span<const std::string> arguments) {
    if (arguments.empty()) {
        return std::string(text);
    }
    std::string result;
    result.reserve(text.size() + 16 * arguments.size());
    std::size_t nextArgument = 0;
    std::size_t position = 0;
    while (position < text.size()) {
        const std::size_t percent = text.find('%', position);
        if (percent == std::string_view::npos) {
            result.append(text.substr(position));
            break;
        }
        result.append(text.substr(position, percent - position));
        const std::string_view rest = text.substr(percent + 1);
        if (rest.starts_with('%')) {
            result.push_back('%');
            position = percent + 2;
            continue;
        }
        if (rest.starts_with('@')) {
            // Only this form advances nextArgument; numbered ones leave it alone, so "%2$@ %@"
            // with a and b gives "b a".
            result.append(argumentAt(arguments, nextArgument++));
            position = percent + 2;
            continue;
        }
        std::size_t digits = 0;
        while (digits < rest.size() && isDigit(rest[digits])) {
            ++digits;
        }
        if (digits > 0 && rest.substr(digits).starts_with("$@")) {
            std::size_t number = 0;
            const auto [end, error] = std::from_chars(rest.data(), rest.data() + digits, number);
            // On overflow number stays 0, and without this branch the placeholder would be kept as
            // written instead of vanishing.
            if (error == std::errc::result_out_of_range) {
                // No message has that many arguments.
                position = percent + 1 + digits + 2;
                continue;
            }
            if (number > 0) {
                result.append(argumentAt(arguments, number - 1));
                position = percent + 1 + digits + 2;
                continue;
            }
        }
        // Also reached by "%0$@", since numbers start at 1: only the percent is copied here, and
        // the next turn copies the rest as plain text.
        result.push_back('%');
        position = percent + 1;
    }
    return result;
}

} // namespace quarnet
