// The offer above the code editor to format a copy of a minified stylesheet, and what the
// tab remembers of the answer.

#include "app/App.hpp"
#include "app/CSSEditorView.hpp"
#include "css/CSSFormatting.hpp"
#include "localization/CSSLocalization.hpp"

#include <gtkmm/button.h>
#include <gtkmm/infobar.h>
#include <gtkmm/label.h>
#include <sigc++/adaptors/track_obj.h>

namespace quarnet {

namespace {

// Positive numbers keep these apart from GTK's predefined responses, which are all negative.
constexpr int formatResponse = 1;
constexpr int keepResponse = 2;

} // namespace

Gtk::Widget& AppDelegate::buildFormatOffer() {
    auto& bar = *Gtk::make_managed<Gtk::InfoBar>();
    bar.set_message_type(Gtk::MessageType::INFO);
    auto& message =
        *Gtk::make_managed<Gtk::Label>(L("このファイルは圧縮されています。整形して表示しますか？"));
    message.set_wrap(true);
    message.set_xalign(0);
    message.set_hexpand(true);
    bar.add_child(message);
    bar.add_button(L("整形"), formatResponse);
    bar.add_button(L("閉じる"), keepResponse);
    // sigc++ cannot see the this captured by a lambda; track_obj names it, so the connection ends
    // with the delegate. A response other than the two buttons' is ignored.
    bar.signal_response().connect(sigc::track_obj(
        [this](int response) {
            if (response == formatResponse) {
                answerFormatOffer(FormatAnswer::format);
            } else if (response == keepResponse) {
                answerFormatOffer(FormatAnswer::keep);
            }
        },
        *this));
    bar.set_visible(false);
    editorViews.formatOffer = &bar;
    return bar;
}

void AppDelegate::refreshFormatOffer() {
    if (!editorViews.formatOffer) {
        return;
    }
    const auto& source = tabState().activeSource;
    // Stays empty without an active source, which differs from any remembered copy, so leaving a
    // copy hides its offer.
    std::optional<std::pair<std::string, std::string>> subject;
    if (source) {
        subject.emplace(tabState().id, *source);
    }
    // Decided once for each copy shown; typing in it does not bring the offer back.
    if (subject == formatOfferSubject) {
        return;
    }
    formatOfferSubject = subject;
    // count() asks whether there is an answer, not which: a stored false stops the offer just as
    // true does. The text is examined last, after the cheap checks and the null check on code.
    const bool offer = source && !tabState().formatChoices.count(*source) && code &&
                       CSSFormatting::looksMinified(code->text16());
    editorViews.formatOffer->set_visible(offer);
}

void AppDelegate::answerFormatOffer(FormatAnswer answer) {
    if (editorViews.formatOffer) {
        editorViews.formatOffer->set_visible(false);
    }
    const auto& source = tabState().activeSource;
    if (!source) {
        return;
    }
    if (answer == FormatAnswer::format) {
        // formatCSS records the choice as true and saves the workspace itself when the text is
        // already formatted.
        formatCSS();
        return;
    }
    tabState().formatChoices[*source] = false;
    persistPreviewWorkspace();
    if (code) {
        // The button that was pressed is hidden by now, so the keyboard focus goes back to the
        // code.
        code->grabFocus();
    }
}

} // namespace quarnet
