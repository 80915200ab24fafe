// Every expectation below is written in Japanese, the program's source language: pin the
// language before the first lookup so that a translated catalogue in the build tree or the
// user's locale cannot change what the texts read.

#include <glib.h>
#include <gtest/gtest.h>

namespace {

class JapaneseTexts : public testing::Environment {
public:
    void SetUp() override { g_setenv("LANGUAGE", "ja", TRUE); }
};

const auto* const environment = testing::AddGlobalTestEnvironment(new JapaneseTexts);

} // namespace
