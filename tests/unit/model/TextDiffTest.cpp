/*
 * Checks the unified diffs, the three-way merge and the conflict excerpts on small texts with
 * known results. Diffs are searched for the pieces that matter, while merges and excerpts are
 * compared whole. The merged text is also what conflictExcerpts reads, so its conflict markers tie
 * the two functions together.
 */
#include "changes/model/TextDiff.hpp"

#include <gtest/gtest.h>

namespace quarnet {
namespace {

const MergeLabels labels{"base", "mine", "site"};

TEST(TextDiffTest, GitSectionWithThreeLinesOfContextAndExactLineEnds) {
    const std::string before = "a {\r\n  color: red;\r\n}\r\nb {}\r\nc {}\r\nd {}\r\ne {}\r\nf";
    const std::string after = "a {\r\n  color: blue;\r\n}\r\nb {}\r\nc {}\r\nd {}\r\ne {}\r\nF";
    const auto diff = unifiedDiff(before, after, "css/a.css");
    ASSERT_TRUE(diff);
    EXPECT_TRUE(diff->starts_with("diff --git a/css/a.css b/css/a.css\n")) << *diff;
    EXPECT_NE(diff->find("--- a/css/a.css\n+++ b/css/a.css\n"), std::string::npos);
    EXPECT_NE(diff->find("@@ -1,8 +1,8 @@\n a {\r\n-  color: red;\r\n+  color: blue;\r\n"),
              std::string::npos)
        << *diff;
    EXPECT_NE(diff->find("-f\n\\ No newline at end of file\n+F\n\\ No newline at end of file\n"),
              std::string::npos)
        << *diff;
    EXPECT_EQ(countDiffLines(*diff), (DiffCount{2, 2}));
}

// An absent old text means a new file, whereas equal texts give an empty diff, which is still a
// value.
TEST(TextDiffTest, NewFileAndEqualTexts) {
    const auto created = unifiedDiff(std::nullopt, "p {}\n", "quarnet-override.css");
    ASSERT_TRUE(created);
    EXPECT_NE(created->find("new file mode 100644\n"), std::string::npos);
    EXPECT_NE(created->find("--- /dev/null\n+++ b/quarnet-override.css\n@@ -0,0 +1 @@\n+p {}\n"),
              std::string::npos)
        << *created;
    EXPECT_EQ(unifiedDiff(std::string_view("same"), "same", "a.css"), std::string());
}

TEST(TextDiffTest, ChangesApartMergeCleanly) {
    const auto merged = mergeTexts("a\nb\nc\nd\ne\nf\ng\n", "a\nB\nc\nd\ne\nf\ng\n",
                                   "a\nb\nc\nd\ne\nf\nG\n", labels);
    ASSERT_TRUE(merged);
    EXPECT_TRUE(merged->clean);
    EXPECT_EQ(merged->text, "a\nB\nc\nd\ne\nf\nG\n");
}

TEST(TextDiffTest, OverlappingChangesConflictAndTheExcerptShowsBothSides) {
    const auto merged = mergeTexts("1\n2\n3\n4\n5\n6\n7\n8\n9\n", "1\n2\n3\n4\nmine\n6\n7\n8\n9\n",
                                   "1\n2\n3\n4\nsite\n6\n7\n8\n9\n", labels);
    ASSERT_TRUE(merged);
    EXPECT_FALSE(merged->clean);
    EXPECT_EQ(conflictExcerpts(merged->text, 1),
              "…\n4\n<<<<<<< mine\nmine\n=======\nsite\n>>>>>>> site\n6\n…\n");
}

TEST(TextDiffTest, ExcerptsOfSeparateConflictsStandApart) {
    const std::string merged = "<<<<<<< a\nx\n=======\ny\n>>>>>>> b\n1\n2\n3\n<<<<<<< a\nz\n"
                               "=======\nw\n>>>>>>> b";
    EXPECT_EQ(conflictExcerpts(merged, 0),
              "<<<<<<< a\nx\n=======\ny\n>>>>>>> b\n…\n<<<<<<< a\nz\n=======\nw\n>>>>>>> b\n");
    EXPECT_EQ(conflictExcerpts("no conflict\n"), "");
}

} // namespace
} // namespace quarnet
