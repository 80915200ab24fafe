#include "app/model/ScannedText.hpp"

#include <algorithm>

namespace quarnet {

namespace {

// Older changes than this are not kept: a reader that far behind reads the rules whole.
constexpr std::size_t keptSteps = 32;

} // namespace

void ScannedText::insert(std::int64_t codePoint, std::string_view utf8) {
    if (text) {
        const TextRange inserted = text->insert(codePoint, utf8);
        noteEdit(inserted.location, 0, inserted.length);
    }
}

void ScannedText::erase(std::int64_t from, std::int64_t to) {
    if (text) {
        const TextRange removed = text->erase(from, to);
        noteEdit(removed.location, removed.length, 0);
    }
}

void ScannedText::forget() {
    text.reset();
    reading.reset();
    unread.reset();
    steps.clear();
}

void ScannedText::take(std::string_view utf8) {
    forget();
    text.emplace(utf8);
}

void ScannedText::noteEdit(std::int64_t location, std::int64_t removed, std::int64_t inserted) {
    if (!reading || (removed == 0 && inserted == 0)) {
        return;
    }
    if (!unread) {
        unread = Span{location, location + inserted, inserted - removed};
        return;
    }
    // Positions before the span and after it stand for the text the reading read; the edit
    // widens the span to take itself in.
    unread->low = std::min(unread->low, location);
    unread->high = std::max(unread->high, location + removed) + inserted - removed;
    unread->growth += inserted - removed;
}

const CSSTextScan& ScannedText::scan(std::uint64_t revision) {
    if (!reading) {
        reading.emplace(text->text());
        unread.reset();
        steps.clear();
        readRevision = revision;
        return *reading;
    }
    if (revision == readRevision && !unread) {
        return *reading;
    }
    RuleTableChange change;
    const bool plainBefore = !reading->mayHoldNestedRules();
    if (unread) {
        change =
            reading->edit(text->text(), unread->low, unread->high - unread->growth - unread->low,
                          unread->high - unread->low);
        unread.reset();
    }
    steps.push_back(
        Step{readRevision, revision, change, plainBefore && !reading->mayHoldNestedRules()});
    if (steps.size() > keptSteps) {
        steps.erase(steps.begin());
    }
    readRevision = revision;
    return *reading;
}

std::optional<RuleTableChange> ScannedText::ruleChangeSince(std::uint64_t revision) const {
    if (revision == readRevision) {
        return RuleTableChange{};
    }
    const auto first = std::find_if(steps.begin(), steps.end(),
                                    [&](const Step& step) { return step.from == revision; });
    if (first == steps.end() ||
        !std::all_of(first, steps.end(), [](const Step& step) { return step.plain; })) {
        return std::nullopt;
    }
    RuleTableChange change = first->change;
    for (auto step = std::next(first); step != steps.end(); ++step) {
        change = merged(change, step->change);
    }
    return change;
}

} // namespace quarnet
