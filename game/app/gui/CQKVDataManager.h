// The GUI's data manager: every file the GUI reads (core and resource files,
// layouts, skins, fonts, pictures, language files, cursors) is looked up in
// the layout folder first and then in the "Layout" folder of each add-on and
// active mod, in source order; the last match wins, so add-ons and mods can
// replace GUI files. Names are bare file names or wildcard patterns: a name
// with a folder part, "..", an absolute path or a drive letter finds
// nothing, and scans never follow folder links.
#pragma once

#include <MyGUI_DataManager.h>
#include <MyGUI_Types.h>
#include <MyGUI_Version.h>
#include <MyGUI_XmlDocument.h>

#include <cstdint>
#include <string>
#include <vector>

class CQKVDataManager : public MyGUI::DataManager {
public:
    CQKVDataManager() = default;

    // Takes over the GUI's "List" entries of resource files: a listed name
    // holding ".xml" is loaded once for every match, in collection order, so
    // add-ons and mods add to the base resources; any other once.
    void initialise();
    void shutdown();

    void addResourceLocation(const std::string& folder, bool recursive);

    // The full path of a data file, empty when nothing holds it. Without
    // `index` the last match; with it the match at *index (negative counts
    // as 0), and *index moves on, becoming -1 past the last match. The
    // result is valid until the next call.
    const std::string& DataPath(const std::string& name, int32_t* index);
    // Whether any resource location or content source (anywhere in its
    // folder) holds the name.
    bool DataExists(const std::string& name) const;
    // The names (without folders) matching the pattern in the resource
    // locations; valid until the next call.
    const MyGUI::VectorString& ListDataNames(const std::string& pattern) const;

    // --- MyGUI::DataManager ---
    MyGUI::IDataStream* getData(const std::string& name) const override;
    void freeData(MyGUI::IDataStream* data) override;
    bool isDataExist(const std::string& name) const override { return DataExists(name); }
    const MyGUI::VectorString& getDataListNames(const std::string& pattern) const override {
        return ListDataNames(pattern);
    }
    const std::string& getDataPath(const std::string& name) const override;

private:
    struct Location {
        std::string folder;
        bool recursive;
    };

    // Every match in collection order: the locations, then the add-on and
    // mod sources' "Layout" folders.
    std::vector<std::string> Collect(const std::string& name) const;
    void LoadList(MyGUI::xml::ElementPtr node, const std::string& file, MyGUI::Version version);
    // Loads the resource file `name` from the full path of one of its matches.
    void LoadResourceFile(const std::string& path, const std::string& name);

    std::vector<Location> locations_;
    mutable std::string result_;
    mutable MyGUI::VectorString names_;
    bool listTaken_ = false;
    // The one match the next opening of forcedName_ reads.
    mutable std::string forcedName_;
    std::string forcedPath_;
};

// One scan of a folder: the files whose names match `pattern` (Windows
// wildcards, any case), with full paths, files of a folder before its
// sub-folders, each level in name order; folder links are not entered.
// Empty for a pattern with a folder part, "..", an absolute path or a drive
// letter.
std::vector<std::string> ScanFolder(const std::string& folder, const std::string& pattern,
                                    bool recursive);
// The name the GUI asks for, as the data manager searches it: with all three
// add-on folders present, "menu_main.png" (any case) is "menu_maincoll.png".
std::string DataFileName(const std::string& name);
