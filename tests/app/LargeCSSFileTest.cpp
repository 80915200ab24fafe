// A large CSS file loads while the main loop keeps answering: reading and checking happen on a
// worker thread, and the file asks first because of its size.

#include "app/CSSFileTransfers.hpp"
#include "localization/CSSLocalization.hpp"
#include "tests/support/AppFixture.hpp"
#include "tests/support/MainLoop.hpp"

#include <fstream>
#include <glib.h>
#include <gtest/gtest.h>
#include <gtkmm/label.h>
#include <gtkmm/messagedialog.h>

namespace quarnet {
namespace {

using testing::runUntil;

class LargeCSSFileTest : public testing::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        launch();
    }

    // A stylesheet of about `megabytes` MB of ordinary rules.
    std::filesystem::path writeStylesheet(std::size_t megabytes) {
        const std::filesystem::path file = temporaryFolder() / "large.css";
        std::ofstream stream(file, std::ios::binary);
        const std::size_t size = megabytes << 20;
        for (std::size_t written = 0, rule = 0; written < size; ++rule) {
            const std::string text = ".rule-" + std::to_string(rule) +
                                     " > a:hover { color: #123456; margin: 2px 4px; }\n";
            stream << text;
            written += text.size();
        }
        return file;
    }
};

// Counts the timer's firings while the file is being read: the completion that puts the text
// into the editor ends the transfer, so these are all firings before it.
gboolean countTickWhileReading(gpointer data) {
    if (cssFileTransfersRunning()) {
        ++*static_cast<int*>(data);
    }
    return G_SOURCE_CONTINUE;
}

TEST_F(LargeCSSFileTest, AFiftyMegabyteFileAsksFirstAndLoadsWhileTheMainLoopAnswers) {
    const std::filesystem::path file = writeStylesheet(50);
    controller().readCSS(file);
    Gtk::MessageDialog* question = openDialog();
    ASSERT_NE(question, nullptr) << "a file this large asks first";
    EXPECT_EQ(std::string(question->property_text().get_value()),
              L("「%@」は %@ MB あります。読み込みますか？", "large.css", 50));

    int ticksWhileReading = 0;
    const guint timer = g_timeout_add(1, countTickWhileReading, &ticksWhileReading);
    ASSERT_TRUE(respondToDialog(Gtk::ResponseType::ACCEPT));
    ASSERT_TRUE(cssFileTransfersRunning());
    ASSERT_TRUE(
        runUntil([&] { return controller().cssFile() == file; }, std::chrono::seconds(120)));
    g_source_remove(timer);

    EXPECT_GT(ticksWhileReading, 0) << "the main loop kept answering while the file was read";
    EXPECT_EQ(controller().editorText().size(), std::filesystem::file_size(file));
    EXPECT_FALSE(controller().tabState().dirty);
    // Highlighting the whole text would go on in idle time long after the test.
    controller().replaceCode("", Undo::discardHistory);
}

} // namespace
} // namespace quarnet
