// The demo content's texts: every "#{…}" tag of the layouts, every "IDS_"
// text of the screen rows and every grade text of the scenarios has its
// English text in one of the language files the language list names. And its
// files: every picture, font, layout, screen, map and order of battle that
// the layouts, the GUI's resource lists, the screen rows, the defines and the
// scenarios name is in the built game folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <strings.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
// The build passes the content folder in as a macro, so the tests don't depend on the working
// directory.
const fs::path kBase = fs::path(VUX_CONTENT_DIR) / "Base";

// Reads in binary, so carriage returns stay in the text and the patterns below have to stop at
// them. A file that can't be opened gives an empty string, not an error, which is why both tests
// also check that enough was found.
std::string FileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Collects what the first group of the pattern caught, so a pattern needs at least one group. The
// set drops repeats within one text.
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
    // The list names its source files, and each of those is then searched for tags. The matches
    // are copies, so they outlive the temporary text and pattern they came from.
    for (const std::string& source :
         Matches(FileText(layouts / "VUXKT_Language.xml"), std::regex("<Source>([^<]+)</Source>")))
        tags.merge(Matches(FileText(layouts / source), std::regex("<Tag name=\"([^\"]+)\"")));
    return tags;
}

// Every text of the content that the game shows through the language table,
// with the file it comes from.
std::set<std::pair<std::string, std::string>> ShownTags() {
    // Pairs keep a tag once for each file name that shows it, so a failure points at every such
    // file.
    std::set<std::pair<std::string, std::string>> shown;
    const auto add = [&](const fs::path& file, const std::regex& pattern) {
        for (const std::string& tag : Matches(FileText(file), pattern))
            shown.insert({tag, file.filename().string()});
    };
    // In a layout a tag counts only inside its braces: "#{IDS_No}" gives "IDS_No".
    for (const auto& entry : fs::directory_iterator(kBase / "Layout"))
        if (entry.path().extension() == ".layout")
            add(entry.path(), std::regex("#\\{([A-Za-z0-9_]+)\\}"));
    for (const char* table : {"gscreens.csv", "mscreens.csv"})
        add(kBase / "Logistics" / table, std::regex("(IDS_[A-Za-z0-9_]+)"));
    // In a scenario the tag must directly follow the equals sign, as the start of a value.
    for (const auto& entry : fs::recursive_directory_iterator(kBase / "Scenarios"))
        if (entry.path().filename() == "scenario.ini")
            add(entry.path(), std::regex("=(IDS_[A-Za-z0-9_]+)"));
    return shown;
}

TEST(ContentTextsTest, EveryTagTheContentShowsHasItsEnglishText) {
    const std::set<std::string> english = EnglishTags();
    // Stops here, since without any English tags every shown tag would fail below.
    ASSERT_FALSE(english.empty());
    const auto shown = ShownTags();
    // Guards against a hollow pass: files that could not be read would leave the loop with nothing
    // to check.
    EXPECT_GT(shown.size(), 20u) << "the layouts and screens were read";
    for (const auto& [tag, file] : shown)
        EXPECT_TRUE(english.contains(tag)) << tag << " of " << file;
}

// Whether the folder holds the file, in any case (the game's paths match
// without regard to case).
bool Holds(const fs::path& folder, const std::string& name) {
    // With the error code a missing folder yields an empty walk and so false. Found relies on this
    // for a scenario whose folder does not exist.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (strcasecmp(entry.path().filename().string().c_str(), name.c_str()) == 0)
            return true;
    return false;
}

// Splits at every comma and knows no quoting. "a,,b" gives three fields with an empty one in the
// middle, but "a,b," gives only two, so callers check the count before they index.
std::vector<std::string> Fields(const std::string& row) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(row);
    while (std::getline(in, field, ','))
        fields.push_back(field);
    return fields;
}

// What the content names and where: a kind ("layout", "screen", ...), the
// name and the file naming it.
struct Named {
    std::string kind;
    std::string name;
    std::string from;
};

// Reads all the content first and judges it afterwards. The constructor gathers the names that are
// needed and the screens, skins and fonts that are defined; Missing then compares them. The two
// can't be merged, because a row may name a screen that only a later row or table defines.
class ContentFiles {
public:
    ContentFiles() {
        for (const char* table : {"gscreens.csv", "mscreens.csv"})
            ReadScreenRows(kBase / "Logistics" / table);
        std::istringstream fonts(FileText(kBase / "Logistics" / "gamefonts.csv"));
        std::string row;
        // Drops the heading row, which would otherwise count as a font.
        std::getline(fonts, row);
        while (std::getline(fonts, row))
            if (const auto fields = Fields(row); fields.size() > 2) {
                // The second column defines the font's name for other files to use, and the third
                // is the file it needs.
                gameFonts_.insert(fields[1]);
                Need("game font file", fields[2], "gamefonts.csv");
            }
        for (const auto& entry : fs::directory_iterator(kBase / "Layout"))
            ReadGuiFile(entry.path());
        ReadDefines();
        // Every .ini file below the scenarios is read, not only scenario.ini, along with each
        // scenario.csv.
        for (const auto& entry : fs::recursive_directory_iterator(kBase / "Scenarios"))
            if (entry.path().extension() == ".ini" || entry.path().filename() == "scenario.csv")
                ReadScenarioFile(entry.path());
    }

    // The names whose file or definition is not there.
    std::vector<Named> Missing() const {
        std::vector<Named> missing;
        for (const Named& need : needs_)
            if (!Found(need))
                missing.push_back(need);
        return missing;
    }

    // Counts each naming, so a font used by three files counts three times.
    size_t Count() const { return needs_.size(); }

private:
    void Need(const std::string& kind, const std::string& name, const fs::path& from) {
        // Only the bare file name is kept, for the failure message.
        needs_.push_back({kind, name, from.filename().string()});
    }

    // The screens the command names ("loadscreen:X", "popscreen:X") and the
    // layouts and scenarios it loads.
    void ReadCommands(const std::string& text, const fs::path& from) {
        // "popscreen:Main Menu" needs "Main Menu" as a screen or a layout. Blanks belong to the
        // name, which ends at the first other character outside letters, digits and underscores.
        for (const auto& [verb, kind] : {std::pair{"loadlayout", "layout"},
                                         {"loadscreen", "screen or layout"},
                                         {"popscreen", "screen or layout"},
                                         {"loadscen", "scenario"}})
            for (const std::string& name :
                 Matches(text, std::regex(std::string(verb) + ":([A-Za-z0-9_ ]+)")))
                Need(kind, name, from);
    }

    void ReadScreenRows(const fs::path& table) {
        // The text is kept whole because it is used twice: row by row for the columns, then in one
        // piece for pictures and commands, which may stand in any column.
        const std::string text = FileText(table);
        std::istringstream rows(text);
        std::string row;
        while (std::getline(rows, row)) {
            const auto fields = Fields(row);
            // Short rows are skipped before the fourth field is read, so a NEW row also needs four
            // fields to define its screen.
            if (fields.size() < 4 || fields[0] == "Keyword")
                continue;
            if (fields[0] == "NEW")
                screens_.insert(fields[1]);
            // The font's name ends at the first hyphen: "Small-2" needs "Small". Without a hyphen
            // the whole field is the name.
            if (!fields[3].empty())
                Need("game font", fields[3].substr(0, fields[3].find('-')), table);
        }
        // The ending counts in all lower or all upper case only, so a new picture type has to be
        // added in both forms.
        for (const std::string& picture :
             Matches(text, std::regex("([A-Za-z0-9_]+\\.(?:dds|DDS|tga|TGA|bmp|BMP))")))
            Need("screen picture", picture, table);
        ReadCommands(text, table);
    }

    // A layout only uses skins and fonts, while an .xml file can define them and name files of its
    // own. Other files in the folder are ignored.
    void ReadGuiFile(const fs::path& file) {
        const std::string text = FileText(file);
        if (file.extension() == ".layout") {
            for (const std::string& skin : Matches(text, std::regex("skin=\"([^\"]+)\"")))
                Need("skin", skin, file);
            for (const std::string& font :
                 Matches(text, std::regex("key=\"FontName\" value=\"([^\"]+)\"")))
                Need("GUI font", font, file);
            ReadCommands(text, file);
        } else if (file.extension() == ".xml") {
            // The pattern wants the type attribute directly followed by the name, in that order
            // and one blank apart. A resource written otherwise would not count as defined.
            skins_.merge(
                Matches(text, std::regex("type=\"Resource(?:Skin|Layout)\" name=\"([^\"]+)\"")));
            guiFonts_.merge(
                Matches(text, std::regex("type=\"ResourceTrueTypeFont\" name=\"([^\"]+)\"")));
            for (const std::string& name : Matches(
                     text,
                     std::regex("(?:texture|file)=\"([^\"]+)\"|key=\"Source\" value=\"([^\"]+)\"")))
                if (!name.empty())
                    Need("GUI file", name, file);
        }
    }

    void ReadDefines() {
        const fs::path defines = kBase / "Logistics" / "defines.ini";
        const std::string text = FileText(defines);
        // The line break in front ties the key to the start of a line, so a longer key that merely
        // ends in "DefaultFont" does not match. It also means that the very first line of the file
        // can't match.
        for (const char* key : {"DefaultFont", "VersionFont"})
            for (const std::string& font :
                 Matches(text, std::regex(std::string("\n") + key + "=([^\r\n]+)")))
                Need("game font", font, defines);
        for (const char* key : {"SplashScreen", "PasswordScreen", "EndScreen"})
            for (const std::string& screen :
                 Matches(text, std::regex(std::string("\n") + key + "=([^\r\n]+)")))
                Need("screen or layout", screen, defines);
    }

    void ReadScenarioFile(const fs::path& file) {
        const std::string text = FileText(file);
        for (const std::string& layout : Matches(text, std::regex("\nscreen=([^\r\n]+)")))
            Need("layout", layout, file);
        // Follows a map one step further: "Map=X" needs X.ini, and that file's own entries are
        // needed as well. If X.ini is missing its text is empty, so only X.ini itself is reported.
        for (const std::string& map : Matches(text, std::regex("\nMap=([^\r\n]+)"))) {
            Need("map", map + ".ini", file);
            const std::string ini = FileText(kBase / "Maps" / (map + ".ini"));
            for (const std::string& mapFile :
                 Matches(ini, std::regex("\n(?:VDLFile|CSVFile|Grayscale|Minimap)=([^\r\n]+)")))
                Need("map file", mapFile, map + ".ini");
        }
        // The name runs from the comma after MASTER to the next comma or line end and must include
        // the file's extension, since Found adds none.
        for (const std::string& master : Matches(text, std::regex("MASTER,([^,\r\n]+)")))
            Need("order of battle", master, file);
    }

    // Chooses the place to look by the kind that Need was given. Names found in the sets must
    // match in case, while those looked up in folders need not.
    bool Found(const Named& need) const {
        const std::string& name = need.name;
        if (need.kind == "layout")
            return Holds(kBase / "Layout", name + ".layout");
        // Commands and defines don't say which of the two they mean, so either one satisfies the
        // need.
        if (need.kind == "screen or layout")
            return screens_.contains(name) || Holds(kBase / "Layout", name + ".layout");
        if (need.kind == "scenario")
            return Holds(kBase / "Scenarios" / name, "scenario.ini");
        if (need.kind == "screen picture")
            return Holds(kBase / "Graphics" / "Screens", name);
        if (need.kind == "game font")
            return gameFonts_.contains(name);
        if (need.kind == "game font file")
            return Holds(kBase / "Graphics" / "Fonts", name);
        if (need.kind == "skin")
            return skins_.contains(name);
        if (need.kind == "GUI font")
            return guiFonts_.contains(name);
        if (need.kind == "GUI file")
            return Holds(kBase / "Layout", name);
        if (need.kind == "map" || need.kind == "map file")
            return Holds(kBase / "Maps", name);
        // What remains is the order of battle. A new kind without its own branch would end up here
        // and be searched for in the wrong folder.
        return Holds(kBase / "OOBs", name);
    }

    // One entry for each naming, in reading order; the sets below hold what the content itself
    // defines.
    std::vector<Named> needs_;
    std::set<std::string> screens_;
    std::set<std::string> gameFonts_;
    std::set<std::string> skins_;
    std::set<std::string> guiFonts_;
};

TEST(ContentTextsTest, EveryFileTheContentNamesIsInTheGameFolder) {
    const ContentFiles content;
    EXPECT_GT(content.Count(), 40u) << "the content was read";
    // Adds a failure for each missing name and goes on, so one run lists them all.
    for (const auto& [kind, name, from] : content.Missing())
        ADD_FAILURE() << kind << " " << name << " named by " << from;
}

} // namespace
