// Formatting in the real controller: the command on the override CSS and on a copy of a
// minified theme with an embedded font, the offer a minified copy opens with and what the
// tab remembers of the answer across a restart, the located rule in sight, and the folded
// font in the view.

#include "app/EditorMenu.hpp"
#include "app/model/TokenFolds.hpp"
#include "app/widgets/ItemPicker.hpp"
#include "css/CSSDocument.hpp"
#include "css/CSSFormatting.hpp"
#include "css/Utf16.hpp"
#include "localization/CSSLocalization.hpp"
#include "platform/GUniquePtr.hpp"
#include "tests/app/TabTestSupport.hpp"

#include <gtk/gtk.h>
#include <gtkmm/infobar.h>
#include <gtkmm/label.h>
#include <gtksourceview/gtksource.h>

namespace quarnet {
namespace {

using testing::runUntil;

constexpr const char* deckPage = "/minified/page.html";
constexpr const char* heading = ".reveal h3";

class FormatTest : public testing::TabFixture {
protected:
    void SetUp() override {
        TabFixture::SetUp();
        server = std::make_unique<testing::TestHTTPServer>(std::filesystem::path(QUARNET_FIXTURES) /
                                                           "stylesheets");
    }

    [[nodiscard]] static std::string theme() {
        return testing::fileBytes(std::filesystem::path(QUARNET_FIXTURES) /
                                  "stylesheets/minified/theme.min.css")
            .value_or("");
    }

    [[nodiscard]] static std::string formatted(const std::string& text) {
        return toUtf8(CSSFormatting::format(toUtf16(text)).text);
    }

    [[nodiscard]] bool offerShown() {
        return app().editorViews.formatOffer && app().editorViews.formatOffer->get_visible();
    }

    // The user clicks a heading of the deck in edit mode, then its theme's rule in the match
    // list: the theme opens as a copy with that rule located.
    [[nodiscard]] bool openThemeAtHeading() {
        if (!openInActiveTab(server->url(deckPage)) || !selectInPage("#subtitle")) {
            return false;
        }
        for (const MatchRecord& match : app().matched) {
            if (match.selector == heading && match.context.empty() && match.key) {
                key = *match.key;
                app().openVirtual(*VirtualRecord::from(match));
                return runUntil([&] {
                    return app().tabState().activeSource == key && app().editorText() == theme();
                });
            }
        }
        ADD_FAILURE() << "no match for " << heading;
        return false;
    }

    void answerOffer(int button) { app().editorViews.formatOffer->response(button); }

    // The texts of the labels inside a widget, in the order a reader meets them.
    [[nodiscard]] static std::vector<std::string> texts(Gtk::Widget& widget) {
        std::vector<std::string> found;
        if (auto* label = dynamic_cast<Gtk::Label*>(&widget)) {
            found.emplace_back(label->get_text());
        }
        for (Gtk::Widget* child = widget.get_first_child(); child;
             child = child->get_next_sibling()) {
            for (std::string& text : texts(*child)) {
                found.push_back(std::move(text));
            }
        }
        return found;
    }

    [[nodiscard]] std::optional<CSSRule> locatedRule() { return app().targetRule(); }

    // The located rule's selector in the upper third of the editor's view and its closing
    // brace in sight.
    [[nodiscard]] bool locatedRuleInSight() {
        const auto rule = locatedRule();
        if (!rule) {
            return false;
        }
        CSSEditorView& editor = *app().code;
        GtkTextView* view = GTK_TEXT_VIEW(editor.sourceView());
        const std::u16string text = editor.text16();
        const TextRange range = CSSDocument(text).editingRange(*rule);
        const auto location = [&](std::int64_t position) {
            GtkTextIter iter;
            gtk_text_buffer_get_iter_at_offset(GTK_TEXT_BUFFER(editor.buffer()), &iter,
                                               static_cast<int>(codePointOffset(text, position)));
            GdkRectangle rectangle;
            gtk_text_view_get_iter_location(view, &iter, &rectangle);
            return rectangle;
        };
        GdkRectangle visible;
        gtk_text_view_get_visible_rect(view, &visible);
        const GdkRectangle selector = location(range.location);
        const GdkRectangle close = location(range.end() - 1);
        lastSight = "visible " + std::to_string(visible.y) + "+" + std::to_string(visible.height) +
                    ", selector " + std::to_string(selector.y) + "+" +
                    std::to_string(selector.height) + ", closing brace " + std::to_string(close.y) +
                    "+" + std::to_string(close.height);
        return visible.height > 0 && selector.y >= visible.y &&
               selector.y + selector.height <= visible.y + visible.height / 3 &&
               close.y + close.height <= visible.y + visible.height;
    }

    // What the last check saw, for a failure message.
    std::string lastSight;

    std::string key;
};

TEST_F(FormatTest, TheOverrideCSSFormatsInOneUndoStepAndKeepsItsLocatedRule) {
    start();
    const std::string minified = "a{color:red}@media (min-width:1px){b{margin:0}b{padding:0}}";
    edit(minified);
    // The caret in the second b, inside the media block.
    const std::u16string text = toUtf16(minified);
    app().code->grabFocus();
    app().code->select(TextRange{static_cast<std::int64_t>(text.rfind(u"padding")), 0});
    ASSERT_TRUE(runUntil([&] { return locatedRule() && locatedRule()->selector == u"b"; }));
    ASSERT_EQ(app().tabState().occurrence, 1);

    g_action_group_activate_action(G_ACTION_GROUP(app().window->gobj()), "format-css", nullptr);

    EXPECT_EQ(app().editorText(), "a {\n  color: red\n}\n@media (min-width:1px) {\n  b {\n"
                                  "    margin: 0\n  }\n  b {\n    padding: 0\n  }\n}");
    const auto rule = locatedRule();
    ASSERT_TRUE(rule);
    EXPECT_EQ(rule->context, std::vector<std::u16string>{u"@media (min-width:1px)"});
    EXPECT_EQ(app().code->selection(), CSSDocument(app().code->text16()).editingRange(*rule))
        << "the second b, as before";
    EXPECT_TRUE(runUntil([&] { return app().tabState().overrideCSS == app().editorText(); }));
    EXPECT_FALSE(offerShown()) << "the override CSS is never offered formatting";

    app().code->undo();
    EXPECT_EQ(app().editorText(), minified) << "one undo step";
}

TEST_F(FormatTest, ALocatedRuleComesIntoTheUpperThirdWithItsBodyInSight) {
    start();
    // A readable stylesheet of some 300 lines, with one rule taller than the view.
    std::string css;
    for (int index = 0; index < 100; ++index) {
        css += ".rule-" + std::to_string(index) + " {\n  color: red;\n}\n";
    }
    css += ".tall {\n";
    for (int index = 0; index < 200; ++index) {
        css += "  --line-" + std::to_string(index) + ": 1;\n";
    }
    css += "}\n";
    app().replaceCode(css, Undo::discardHistory);
    app().refreshNavigator();
    const auto& rules = app().code->allRules();
    ASSERT_EQ(rules.size(), 101u);

    // Picked in the navigator, as the user does: the middle rule, then the tall one.
    app().editorViews.navigator->selectIndex(61);
    app().pickRule();
    ASSERT_EQ(locatedRule()->selector, u".rule-60");
    EXPECT_TRUE(runUntil([&] { return locatedRuleInSight(); })) << lastSight;

    app().editorViews.navigator->selectIndex(101);
    app().pickRule();
    ASSERT_EQ(locatedRule()->selector, u".tall");
    // Taller than the view: its selector comes to the top and the body fills the view.
    EXPECT_TRUE(runUntil([&] {
        GdkRectangle visible;
        GtkTextView* view = GTK_TEXT_VIEW(app().code->sourceView());
        gtk_text_view_get_visible_rect(view, &visible);
        GtkTextIter iter;
        const TextRange range = CSSDocument(app().code->text16()).editingRange(*locatedRule());
        gtk_text_buffer_get_iter_at_offset(GTK_TEXT_BUFFER(app().code->buffer()), &iter,
                                           static_cast<int>(range.location));
        GdkRectangle selector;
        gtk_text_view_get_iter_location(view, &iter, &selector);
        return selector.y >= visible.y && selector.y <= visible.y + visible.height / 3;
    }));
}

TEST_F(FormatTest, TheEditorsContextMenuAndTheStylesMenuOfferIt) {
    launch();
    GMenuModel* extra = gtk_text_view_get_extra_menu(GTK_TEXT_VIEW(app().code->sourceView()));
    ASSERT_EQ(extra, editorContextMenu());
    GMenuModel* section = g_menu_model_get_item_link(extra, 0, G_MENU_LINK_SECTION);
    ASSERT_NE(section, nullptr);
    GUniquePtr<char> action;
    GUniquePtr<char> label;
    {
        char* text = nullptr;
        g_menu_model_get_item_attribute(section, 0, G_MENU_ATTRIBUTE_ACTION, "s", &text);
        action.reset(text);
        g_menu_model_get_item_attribute(section, 0, G_MENU_ATTRIBUTE_LABEL, "s", &text);
        label.reset(text);
    }
    g_object_unref(section);
    EXPECT_STREQ(action.get(), formatCSSAction);
    EXPECT_EQ(std::string(label.get()), L("整形"));
}

TEST_F(FormatTest, AMinifiedThemeFormatsFromTheOfferWithTheClickedRuleInSightAndStaysSo) {
    start();
    ASSERT_TRUE(openThemeAtHeading());
    const std::string before = computedStyle(app().web, "#subtitle", "font-size") + " " +
                               computedStyle(app().web, "#subtitle", "color");
    ASSERT_TRUE(offerShown());

    answerOffer(1); // 整形
    EXPECT_EQ(app().editorText(), formatted(theme()));
    EXPECT_FALSE(offerShown());
    EXPECT_EQ(app().tabState().formatChoices.at(key), true);
    const auto rule = locatedRule();
    ASSERT_TRUE(rule);
    EXPECT_EQ(rule->selector, toUtf16(heading));
    EXPECT_EQ(app().code->selection(), CSSDocument(app().code->text16()).editingRange(*rule));
    EXPECT_TRUE(runUntil([&] { return locatedRuleInSight(); })) << lastSight;
    // The source line names the line as the editor shows it, at once and still once the page
    // has answered (its reports rebuild the line from the editor text).
    const std::string line = std::to_string(CSSDocument(app().code->text16()).selectorLine(*rule));
    ASSERT_NE(line, "1");
    const auto namesTheLine = [&] {
        return std::string(app().editorViews.sourceInfo->get_text())
                   .find(L(" • %@ 行付近", line)) != std::string::npos;
    };
    EXPECT_TRUE(namesTheLine()) << std::string(app().editorViews.sourceInfo->get_text());
    EXPECT_TRUE(runUntil([&] {
        return computedStyle(app().web, "#subtitle", "font-size") + " " +
                   computedStyle(app().web, "#subtitle", "color") ==
               before;
    }));
    EXPECT_TRUE(namesTheLine()) << std::string(app().editorViews.sourceInfo->get_text());
    // Editable: an inspector edit lands in the located rule.
    app().applyProperty("letter-spacing", std::string("2px"));
    EXPECT_TRUE(waitForStyle(app().web, "#subtitle", "letter-spacing", "2px"));

    // Leaving the copy and opening it again, and a restart, show it formatted without asking.
    const std::string edited = app().editorText();
    app().showOverrides();
    app().openVirtual(VirtualRecord{key, std::nullopt, std::string(heading), {}, 0});
    ASSERT_TRUE(runUntil([&] { return app().tabState().activeSource == key; }));
    EXPECT_EQ(app().editorText(), edited);
    EXPECT_FALSE(offerShown());
    restart();
    ASSERT_TRUE(waitForPage(*app().activeTab));
    EXPECT_TRUE(runUntil([&] { return app().tabState().activeSource == key; }));
    EXPECT_EQ(app().editorText(), edited);
    EXPECT_EQ(app().tabState().formatChoices.at(key), true);
    EXPECT_FALSE(offerShown());
}

TEST_F(FormatTest, ClosingTheOfferKeepsTheCopyAsItIsAndItIsNotAskedAgain) {
    start();
    ASSERT_TRUE(openThemeAtHeading());
    ASSERT_TRUE(offerShown());
    EXPECT_EQ(texts(*app().editorViews.formatOffer),
              (std::vector<std::string>{L("このファイルは圧縮されています。整形して表示しますか？"),
                                        L("整形"), L("閉じる")}));

    answerOffer(2); // 閉じる
    EXPECT_FALSE(offerShown());
    EXPECT_EQ(app().editorText(), theme());
    EXPECT_EQ(app().tabState().formatChoices.at(key), false);

    app().showOverrides();
    app().openVirtual(VirtualRecord{key, std::nullopt, std::nullopt, {}, 0});
    ASSERT_TRUE(runUntil([&] { return app().tabState().activeSource == key; }));
    EXPECT_FALSE(offerShown());
    EXPECT_EQ(savedWorkspace().value().tabs.at(0).formatChoices.at(key), false);
}

TEST_F(FormatTest, TheEmbeddedFontIsFoldedInTheViewOnlyAndTheViewKeepsItsHighlighting) {
    start();
    ASSERT_TRUE(openThemeAtHeading());
    answerOffer(1);
    CSSEditorView& editor = *app().code;
    GtkTextBuffer* buffer = GTK_TEXT_BUFFER(editor.buffer());
    const std::u16string text = editor.text16();
    const auto folds = tokenFolds(text);
    ASSERT_EQ(folds.size(), 1u);
    const TextRange font = folds[0].token;
    EXPECT_TRUE(text.substr(font.location).starts_with(u"data:font/woff2;base64,"));

    // What the view shows lacks the font's middle; the text, the page and a copy keep it.
    GtkTextIter start;
    GtkTextIter end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    const GUniquePtr<char> shown(gtk_text_buffer_get_text(buffer, &start, &end, FALSE));
    const std::string hidden = toUtf8(text.substr(folds[0].hidden.location, 200));
    EXPECT_EQ(std::string(shown.get()).find(hidden), std::string::npos);
    EXPECT_EQ(app().editorText(), formatted(theme()));
    EXPECT_TRUE(
        runUntil([&] { return app().tabState().virtualCache.at(key) == app().editorText(); }));

    editor.select(TextRange{0, editor.length()});
    g_signal_emit_by_name(editor.sourceView(), "copy-clipboard");
    auto copied = std::make_shared<std::optional<std::string>>();
    gdk_clipboard_read_text_async(
        gtk_widget_get_clipboard(GTK_WIDGET(editor.sourceView())), nullptr,
        [](GObject* clipboard, GAsyncResult* result, gpointer data) {
            auto& answer = *static_cast<std::shared_ptr<std::optional<std::string>>*>(data);
            const GUniquePtr<char> read(
                gdk_clipboard_read_text_finish(GDK_CLIPBOARD(clipboard), result, nullptr));
            *answer = read ? read.get() : "";
            delete &answer;
        },
        new std::shared_ptr<std::optional<std::string>>(copied));
    ASSERT_TRUE(runUntil([&] { return copied->has_value(); }));
    EXPECT_EQ(**copied, app().editorText());

    // A key press next to the fold cannot take hidden units one by one.
    editor.select(TextRange{folds[0].hidden.end(), 0});
    g_signal_emit_by_name(editor.sourceView(), "backspace");
    EXPECT_EQ(app().editorText(), formatted(theme()));

    // The last rule of the sheet, far after the font, is still highlighted.
    const std::int64_t last = static_cast<std::int64_t>(text.rfind(u"border-radius"));
    GtkTextIter from;
    GtkTextIter to;
    gtk_text_buffer_get_iter_at_offset(buffer, &from,
                                       static_cast<int>(codePointOffset(text, last)));
    to = from;
    gtk_text_iter_forward_chars(&to, 3);
    gtk_source_buffer_ensure_highlight(editor.buffer(), &start, &end);
    GSList* tags = gtk_text_iter_get_tags(&from);
    EXPECT_NE(tags, nullptr) << "the property name after the font carries a highlighting tag";
    g_slist_free(tags);
}

TEST_F(FormatTest, AHalfMegabyteThemeIsShownPlainUntilFormattedAndThenHighlighted) {
    // The deck's theme with a font of half a megabyte and tens of kilobytes of rules, as real
    // decks ship one.
    std::string theme = this->theme();
    const std::size_t font = theme.find("base64,") + 7;
    std::string payload;
    for (std::size_t index = 0; payload.size() < 500 * 1024; ++index) {
        payload += "AZaz09+/"[index % 8];
    }
    theme.insert(font, payload);
    // And some hundred rules more, on the same line.
    for (int index = 0; index < 600; ++index) {
        theme += ".reveal .step-" + std::to_string(index) + "{opacity:0;transition:all .2s}";
    }
    server->setBody("/minified/big.css", "text/css", theme);
    std::string page = testing::fileBytes(std::filesystem::path(QUARNET_FIXTURES) /
                                          "stylesheets/minified/page.html")
                           .value_or("");
    page.replace(page.find("theme.min.css"), 13, "big.css");
    server->setBody(deckPage, "text/html; charset=utf-8", page);
    start();
    ASSERT_TRUE(openInActiveTab(server->url(deckPage)));
    ASSERT_TRUE(selectInPage("#subtitle"));
    std::optional<VirtualRecord> record;
    for (const MatchRecord& match : app().matched) {
        if (match.selector == heading && match.context.empty()) {
            record = VirtualRecord::from(match);
        }
    }
    ASSERT_TRUE(record);
    app().openVirtual(*record);
    ASSERT_TRUE(runUntil([&] { return app().editorText() == theme; }));
    GtkSourceBuffer* buffer = app().code->buffer();
    // GtkSourceView would give up on the whole buffer over the one minified line.
    EXPECT_EQ(gtk_source_buffer_get_language(buffer), nullptr);
    ASSERT_TRUE(offerShown());

    answerOffer(1);
    ASSERT_EQ(app().editorText(), formatted(theme));
    ASSERT_NE(gtk_source_buffer_get_language(buffer), nullptr);
    EXPECT_TRUE(runUntil([&] { return locatedRuleInSight(); })) << lastSight;
    const std::u16string text = app().code->text16();
    GtkTextIter start;
    GtkTextIter end;
    gtk_text_buffer_get_bounds(GTK_TEXT_BUFFER(buffer), &start, &end);
    gtk_source_buffer_ensure_highlight(buffer, &start, &end);
    GtkTextIter last;
    gtk_text_buffer_get_iter_at_offset(
        GTK_TEXT_BUFFER(buffer), &last,
        static_cast<int>(codePointOffset(text, static_cast<std::int64_t>(text.rfind(u"padding")))));
    GSList* tags = gtk_text_iter_get_tags(&last);
    EXPECT_NE(tags, nullptr) << "the last rule is highlighted";
    g_slist_free(tags);
}

} // namespace
} // namespace quarnet
