// The preview window's word about the address the user asked for: a path that is no page, a
// load that failed. It belongs to the page on screen, so the next load or another tab ends it.

#include "app/App.hpp"
#include "app/widgets/ViewHelpers.hpp"

#include <gtkmm/button.h>
#include <gtkmm/infobar.h>
#include <gtkmm/label.h>
#include <utility>

namespace quarnet {

namespace {

constexpr int actionResponse = 1;

} // namespace

Gtk::Widget& AppDelegate::buildPageNotice() {
    const NoticeBar notice = makeNoticeBar();
    Gtk::InfoBar& bar = notice.bar;
    Gtk::Label& text = notice.text;
    bar.set_margin_top(6);
    Gtk::Button* button = bar.add_button("", actionResponse);
    button->set_visible(false);
    bar.signal_response().connect(sigc::track_obj(
        [this](int response) {
            // The action may show another notice; it runs once the bar is out of the way.
            std::function<void()> action =
                response == actionResponse ? std::move(pageNoticeAction) : nullptr;
            hidePageNotice();
            if (action) {
                action();
            }
        },
        *this));
    previewViews.pageNotice = &bar;
    previewViews.pageNoticeText = &text;
    previewViews.pageNoticeButton = button;
    return bar;
}

void AppDelegate::showPageNotice(const std::string& text, std::optional<PageNoticeAction> action) {
    hidePageNotice();
    if (!previewViews.pageNotice || !previewViews.pageNoticeText ||
        !previewViews.pageNoticeButton) {
        return;
    }
    previewViews.pageNoticeText->set_text(text);
    if (action) {
        previewViews.pageNoticeButton->set_label(action->title);
        previewViews.pageNoticeButton->set_visible(true);
        pageNoticeAction = std::move(action->perform);
    }
    previewViews.pageNotice->set_visible(true);
}

void AppDelegate::hidePageNotice() {
    pageNoticeAction = nullptr;
    if (!previewViews.pageNotice) {
        return;
    }
    previewViews.pageNotice->set_visible(false);
    if (previewViews.pageNoticeButton) {
        previewViews.pageNoticeButton->set_visible(false);
    }
}

} // namespace quarnet
