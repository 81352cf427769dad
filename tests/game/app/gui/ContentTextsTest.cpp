// The demo content's texts: every "#{…}" tag of the layouts, every "IDS_"
// text of the screen rows and every grade text of the scenarios has its
// English text in one of the language files the language list names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;
const fs::path kBase = fs::path(VUX_CONTENT_DIR) / "Base";

std::string FileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::set<std::string> Matches(const std::string& text, const std::regex& pattern) {
    std::set<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern);
         it != std::sregex_iterator(); ++it)
        found.insert((*it)[1].str());
    return found;
}

// The tags of every source file of the language list.
std::set<std::string> EnglishTags() {
    const fs::path layouts = kBase / "Layout";
    std::set<std::string> tags;
    for (const std::string& source :
         Matches(FileText(layouts / "VUXKT_Language.xml"), std::regex("<Source>([^<]+)</Source>")))
        tags.merge(Matches(FileText(layouts / source), std::regex("<Tag name=\"([^\"]+)\"")));
    return tags;
}

// Every text of the content that the game shows through the language table,
// with the file it comes from.
std::set<std::pair<std::string, std::string>> ShownTags() {
    std::set<std::pair<std::string, std::string>> shown;
    const auto add = [&](const fs::path& file, const std::regex& pattern) {
        for (const std::string& tag : Matches(FileText(file), pattern))
            shown.insert({tag, file.filename().string()});
    };
    for (const auto& entry : fs::directory_iterator(kBase / "Layout"))
        if (entry.path().extension() == ".layout")
            add(entry.path(), std::regex("#\\{([A-Za-z0-9_]+)\\}"));
    for (const char* table : {"gscreens.csv", "mscreens.csv"})
        add(kBase / "Logistics" / table, std::regex("(IDS_[A-Za-z0-9_]+)"));
    for (const auto& entry : fs::recursive_directory_iterator(kBase / "Scenarios"))
        if (entry.path().filename() == "scenario.ini")
            add(entry.path(), std::regex("=(IDS_[A-Za-z0-9_]+)"));
    return shown;
}

TEST(ContentTextsTest, EveryTagTheContentShowsHasItsEnglishText) {
    const std::set<std::string> english = EnglishTags();
    ASSERT_FALSE(english.empty());
    const auto shown = ShownTags();
    EXPECT_GT(shown.size(), 20u) << "the layouts and screens were read";
    for (const auto& [tag, file] : shown)
        EXPECT_TRUE(english.contains(tag)) << tag << " of " << file;
}

} // namespace
