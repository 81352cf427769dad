/*
 * Checks the engine's file layer, from the choice of a loader by extension to reading archives and
 * writing single values. Reads through QVFile are served by the shared QV.fileSystem: from its
 * library while one is open, otherwise from disk. Tests that need no such reads mostly use a
 * QVFileSystem of their own. InFolder is created first and LibraryScope after it, so the library
 * is closed before the old working folder comes back. FatalErrors collects reported errors where a
 * test wants to check them.
 */
#include "FatalErrors.h"

#include "engine/core/QVEngine.h"
#include "engine/core/files/QVFile.h"
#include "engine/core/files/QVLibraryWriter.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using Quorvane::QVFile;
using Quorvane::QVFileSystem;
using Quorvane::QVLibraryWriter;

namespace {

// Holds a tag and the library name for each open, which shows which registration was used. It
// outlives a test, so tests that compare it clear it first.
std::vector<std::string> gOpened;

bool TestOpen(const std::string& name) {
    gOpened.push_back("test:" + name);
    return true;
}
bool LateOpen(const std::string& name) {
    gOpened.push_back("late:" + name);
    return true;
}
// This and the stubs below only fill the remaining places of a registration; the tests using them
// open libraries but read nothing from them.
int32_t NoSize(const std::string&) {
    return 0;
}
void* NoRead(const std::string&) {
    return nullptr;
}
void NoClose() {}
int32_t NoCount() {
    return 0;
}
void NoName(int32_t, std::string& out) {
    out.clear();
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<uint8_t> Data(const std::string& text) {
    return {text.begin(), text.end()};
}

// Reads a file through QVFile as the engine's loaders do.
std::optional<std::string> EngineRead(const std::string& name) {
    QVFile file;
    if (!file.fopen(name)) {
        // A failed open gives nullopt, which keeps it apart from an empty file, whose result is an
        // empty string.
        return std::nullopt;
    }
    // The explicit length keeps zero bytes in the data and makes the result independent of a
    // terminator.
    std::string text(reinterpret_cast<const char*>(file.GetBuffer()),
                     static_cast<size_t>(file.GetSize()));
    file.fclose();
    return text;
}

// Runs a test inside a fresh folder and comes back afterwards.
class InFolder {
public:
    InFolder() {
        char previous[1024];
        // getcwd fails when the path does not fit the buffer; the destructor then returns to the
        // root folder instead.
        previous_ = ::getcwd(previous, sizeof(previous)) ? previous : "/";
        EXPECT_EQ(::chdir(dir.path().c_str()), 0);
        // The engine's names resolve against the working folder only while it has none.
        engineFolder_ = QV.fileSystem.GetCurrentFolder();
        QV.fileSystem.SetCurrentFolder("");
    }
    ~InFolder() {
        QV.fileSystem.SetCurrentFolder(engineFolder_);
        EXPECT_EQ(::chdir(previous_.c_str()), 0);
    }

    // As a member it is built before the constructor's body and destroyed after the destructor's,
    // so the folder exists at the first chdir and the process has left it by the time this object
    // goes.
    TempDir dir;

private:
    std::string previous_;
    std::string engineFolder_;
};

// The hub's open library is closed again after each test.
struct LibraryScope {
    // Runs also when a failed ASSERT leaves the test early. The check covers tests that have
    // already closed the library.
    ~LibraryScope() {
        if (QV.fileSystem.IsLibraryOpen()) {
            QV.fileSystem.CloseLibrary();
        }
    }
};

} // namespace

TEST(QVFileSystem, ChoosesLoadersByExtension) {
    FatalErrors fatal;
    QVFileSystem fs;
    gOpened.clear();
    EXPECT_TRUE(
        fs.RegisterLoadFunction(".vux", TestOpen, NoSize, NoRead, NoClose, NoCount, NoName));
    // The extension matches in either case, while the loader and GetCurrentLibrary get the name
    // exactly as it was passed.
    EXPECT_TRUE(fs.OpenLibrary("Base\\Game.Vux"));
    EXPECT_TRUE(fs.IsLibraryOpen());
    EXPECT_EQ(fs.GetCurrentLibrary(), "Base\\Game.Vux");
    EXPECT_STREQ(fs.CurrentLoader().extension, ".VUX");
    // Registering an extension again replaces the earlier choice, so the next .vux library goes to
    // LateOpen.
    EXPECT_TRUE(
        fs.RegisterLoadFunction(".VUX", LateOpen, NoSize, NoRead, NoClose, NoCount, NoName));
    fs.OpenLibrary("other.vux");
    EXPECT_EQ(gOpened, (std::vector<std::string>{"test:Base\\Game.Vux", "late:other.vux"}));
    fs.CloseLibrary();
    EXPECT_FALSE(fs.IsLibraryOpen());

    // No extension, or one nobody registered: the archive loader, which finds no file.
    EXPECT_FALSE(fs.OpenLibrary("missing"));
    EXPECT_STREQ(fs.CurrentLoader().extension, ".LIB");
    // A failed open still counts as an open library and keeps its loader, so it has to be closed
    // like any other.
    EXPECT_TRUE(fs.IsLibraryOpen());
    EXPECT_EQ(fatal.errors().size(), 1u);
    fs.CloseLibrary();
}

TEST(QVFileSystem, RefusesLongExtensionsAndStopsChoosingAfterSixtyThree) {
    FatalErrors fatal;
    QVFileSystem fs;
    gOpened.clear();
    EXPECT_FALSE(
        fs.RegisterLoadFunction(".PACK", TestOpen, NoSize, NoRead, NoClose, NoCount, NoName));
    // Extensions .E5 to .E69 are registered in turn. The last one that can still be chosen is
    // .E62, so those from .E63 on carry LateOpen, whose tag must not turn up.
    for (int i = 5; i < 70; ++i) {
        const std::string extension = ".E" + std::to_string(i);
        fs.RegisterLoadFunction(extension.c_str(), i < 63 ? TestOpen : LateOpen, NoSize, NoRead,
                                NoClose, NoCount, NoName);
    }
    fs.OpenLibrary("a.e62");
    fs.OpenLibrary("b.e63");
    fs.OpenLibrary("c.e69");
    fs.OpenLibrary("d.pack");
    // b.e63 and c.e69 lie past the limit and .PACK was refused, so neither test loader sees those
    // three names.
    EXPECT_EQ(gOpened, std::vector<std::string>{"test:a.e62"});
    fs.CloseLibrary();
}

TEST(QVFileSystem, InitPathRecordsTheStartFolder) {
    InFolder here;
    QVFileSystem fs;
    fs.InitPath("C:\\Games\\X\\");
    // Drive letters count from A = 1, so C gives 3.
    EXPECT_EQ(fs.GetStartDrive(), 3);
    // The path is cut at its last separator: here that drops only the trailing backslash, while
    // below it drops the program name from /Program/vuxkt.
    EXPECT_STREQ(fs.GetStartPath(), "\\Games\\X");
    EXPECT_EQ(std::filesystem::path(fs.GetUserPath()), std::filesystem::current_path());

    std::filesystem::create_directory(here.dir.path() + "/Program");
    fs.InitPath(here.dir.path() + "/Program/vuxkt");
    EXPECT_EQ(std::string(fs.GetStartPath()), here.dir.path() + "/Program");
    fs.GoStartPath();
    EXPECT_EQ(fs.GetCurrentFolder(), here.dir.path() + "/Program");
    here.dir.Write("Program/inside.txt", "x");
    EXPECT_TRUE(fs.FileExists("inside.txt"));
    // GoStartPath moves the folder kept by the file system object, which FileExists searches; the
    // working folder of the process stays where it was.
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(here.dir.path()));
    fs.ChangeDir("../Program/missing");
    // The step to the missing folder must have changed nothing. Had it been taken, this step would
    // end in Program instead of the folder above it.
    fs.ChangeDir("..");
    EXPECT_EQ(fs.GetCurrentFolder(), here.dir.path());
    fs.GoUserPath();
    EXPECT_EQ(fs.GetCurrentFolder(), here.dir.path());
    // A bare program name has no folder part, so the start path becomes the working folder.
    fs.InitPath("vuxkt.exe");
    EXPECT_EQ(std::filesystem::path(fs.GetStartPath()), std::filesystem::current_path());
}

TEST(QVFileSystem, ReadsArchivesBuiltByTheWriterInAnyCase) {
    InFolder here;
    LibraryScope scope;
    QVLibraryWriter writer;
    ASSERT_TRUE(writer.Add("Textures\\Grass.tga", Data("green")));
    ASSERT_TRUE(writer.Add("level.dat", Data("LEVEL")));
    ASSERT_TRUE(writer.Add("empty.txt", {}));
    // The name field cannot hold 120 characters, so the writer refuses the file and the archive
    // ends up with three entries.
    ASSERT_FALSE(writer.Add(std::string(120, 'n'), Data("x")));
    // The folder is made in lower case but named Maps and then MAPS below, so both saving and
    // opening have to find it regardless of case.
    std::filesystem::create_directory("maps");
    ASSERT_TRUE(writer.Save("Maps\\Field.LIB"));
    // The same name as an entry but with other content, which shows whether a read came from the
    // library or from disk.
    here.dir.Write("level.dat", "from disk");

    ASSERT_TRUE(QV.fileSystem.OpenLibrary("MAPS\\field.lib"));
    EXPECT_EQ(QV.fileSystem.GetNumFiles(), 3);
    std::string name;
    QV.fileSystem.GetFileName(0, name);
    EXPECT_EQ(name, "TEXTURES\\GRASS.TGA");
    // An index below zero gives the first name, while one past the end gives an empty name.
    QV.fileSystem.GetFileName(-4, name);
    EXPECT_EQ(name, "TEXTURES\\GRASS.TGA");
    QV.fileSystem.GetFileName(3, name);
    EXPECT_EQ(name, "");
    EXPECT_EQ(QV.fileSystem.GetFileSize("textures\\grass.TGA"), 5);
    EXPECT_EQ(EngineRead("textures\\GRASS.tga"), "green");
    EXPECT_EQ(EngineRead("Level.Dat"), "LEVEL");
    EXPECT_EQ(EngineRead("EMPTY.TXT"), "");
    EXPECT_EQ(EngineRead("missing.txt"), std::nullopt);
    QV.fileSystem.CloseLibrary();
    EXPECT_EQ(EngineRead("level.dat"), "from disk");
    EXPECT_EQ(EngineRead("textures\\grass.tga"), std::nullopt);
}

TEST(QVFileSystem, ReadsShortFormArchives) {
    InFolder here;
    LibraryScope scope;
    QVLibraryWriter writer(1, -12345);
    // This form has room for shorter names: 14 characters fit, 15 are refused.
    ASSERT_TRUE(writer.Add("fourteen.chars", Data("14")));
    ASSERT_FALSE(writer.Add("fifteen.letters", Data("15")));
    ASSERT_TRUE(writer.Save("short.chr"));
    ASSERT_TRUE(QV.fileSystem.OpenLibrary("SHORT.CHR"));
    EXPECT_EQ(EngineRead("FOURTEEN.CHARS"), "14");
}

TEST(QVFileSystem, FindFileKeepsTheLastEntryForAnEmptyName) {
    InFolder here;
    LibraryScope scope;
    QVLibraryWriter writer;
    writer.Add("a", Data("aaaa"));
    writer.Add("b", Data("bb"));
    ASSERT_TRUE(writer.Save("find.lib"));
    ASSERT_TRUE(QV.fileSystem.OpenLibrary("find.lib"));
    EXPECT_TRUE(QV.fileSystem.FindFile("B"));
    EXPECT_EQ(QV.fileSystem.GetEntryLength(), 2);
    // Each entry's data directly follows its 126-byte record. After the 21-byte header come the
    // first record, its 4 data bytes and the second record, so the data of b starts at 277.
    EXPECT_EQ(QV.fileSystem.GetEntryOffset(), 21 + 126 + 4 + 126);
    EXPECT_FALSE(QV.fileSystem.FindFile(""));
    EXPECT_FALSE(QV.fileSystem.WasFound());
    // An empty name counts as not found but leaves the length of the last entry, here 2. An
    // unknown name such as c sets it to 0.
    EXPECT_EQ(QV.fileSystem.GetEntryLength(), 2);
    EXPECT_FALSE(QV.fileSystem.FindFile("c"));
    EXPECT_EQ(QV.fileSystem.GetEntryLength(), 0);
    EXPECT_EQ(QV.fileSystem.checkpassword("anything"), 1);
}

TEST(QVFileSystem, MalformedArchivesAreCutWhereTheyStopMakingSense) {
    InFolder here;
    LibraryScope scope;
    FatalErrors fatal;
    QVLibraryWriter writer;
    writer.Add("first", Data("11"));
    writer.Add("second", Data("2222"));
    const std::vector<uint8_t> good = writer.Bytes();
    // Start of the second record: header, first record and the 2 bytes of its data, 149 in all.
    // The data length takes the record's last 4 bytes, from 149 + 122 = 271.
    const size_t secondEntry = 21 + 126 + 2;
    const size_t secondLength = secondEntry + 122;

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t files;
    };
    std::vector<Case> cases;
    cases.push_back({"whole", good, 2});
    cases.push_back({"header only", std::vector<uint8_t>(good.begin(), good.begin() + 21), 0});
    cases.push_back(
        {"shorter than a header", std::vector<uint8_t>(good.begin(), good.begin() + 9), 0});
    // One byte short, the second entry no longer fits in the file and is dropped; the first stays
    // usable.
    cases.push_back({"data cut short", std::vector<uint8_t>(good.begin(), good.end() - 1), 1});
    auto negative = good;
    // The length is stored lowest byte first, so this is its top byte, and 0x80 makes the number
    // negative.
    negative[secondLength + 3] = 0x80;
    cases.push_back({"negative length", negative, 1});
    auto oversized = good;
    // Turns the length of 4 into 0x7F0004, far more than the file holds.
    oversized[secondLength + 2] = 0x7F;
    cases.push_back({"oversized length", oversized, 1});
    auto longName = good;
    // The record's first byte is the length of the name. A wrong value there spoils only the name,
    // since the data length is still good, so both entries count.
    longName[secondEntry] = 127;
    cases.push_back({"name longer than its field", longName, 2});
    auto negativeName = good;
    negativeName[secondEntry] = 0xF0;
    cases.push_back({"negative name length", negativeName, 2});

    for (const Case& c : cases) {
        {
            std::ofstream out("bad.lib", std::ios::binary);
            out.write(reinterpret_cast<const char*>(c.bytes.data()),
                      static_cast<std::streamsize>(c.bytes.size()));
        }
        QV.fileSystem.OpenLibrary("bad.lib");
        EXPECT_EQ(QV.fileSystem.GetNumFiles(), c.files) << c.what;
        for (int32_t i = 0; i < QV.fileSystem.GetNumFiles(); ++i) {
            std::string name;
            QV.fileSystem.GetFileName(i, name);
            EXPECT_LE(name.size(), 119u);
            const auto text = EngineRead(name);
            // The first entry is intact in each case that lists it, so its content must come back.
            // For the second, only the size of its name is checked.
            if (i == 0 && !name.empty()) {
                EXPECT_EQ(text, "11") << c.what;
            }
        }
        QV.fileSystem.CloseLibrary();
    }
    // Damaged archives are shortened without an error report, unlike a library file that is
    // missing.
    EXPECT_TRUE(fatal.errors().empty());
}

TEST(QVFileSystem, MissingLibraryIsReportedAndReadsFail) {
    InFolder here;
    LibraryScope scope;
    FatalErrors fatal;
    EXPECT_FALSE(QV.fileSystem.OpenLibrary("absent.lib"));
    EXPECT_EQ(EngineRead("anything"), std::nullopt);
    ASSERT_FALSE(fatal.errors().empty());
    // Only the first report is compared, because the read after the failed open may add its own.
    EXPECT_EQ(fatal.errors()[0], "Cannot find library file: |absent.lib");
}

TEST(QVFileSystem, ArchiveVanishingBetweenOpenAndReadIsReported) {
    InFolder here;
    LibraryScope scope;
    FatalErrors fatal;
    QVLibraryWriter writer;
    writer.Add("gone", Data("data"));
    ASSERT_TRUE(writer.Save("vanish.lib"));
    ASSERT_TRUE(QV.fileSystem.OpenLibrary("vanish.lib"));
    // Leaves the header, the record and 2 of the 4 data bytes. The entry was listed when the
    // library was opened, so it is still found and the failure comes only with the read.
    std::filesystem::resize_file("vanish.lib", 21 + 126 + 2);
    EXPECT_EQ(EngineRead("gone"), std::nullopt);
    ASSERT_EQ(fatal.errors().size(), 1u);
    EXPECT_EQ(fatal.errors()[0], "Read Failed (lib2buf)|gone");
}

TEST(QVFileSystem, WritersAreLittleEndian) {
    InFolder here;
    QVFileSystem fs;
    fs.stream = std::fopen("out.bin", "wb");
    // The length written includes the 6-byte chunk header: 100 + 6 = 106, or 0x6A.
    fs.WriteChunk(0x0010, 100);
    fs.Write_string("ab");
    fs.Write_string("");
    // Null is written like an empty string, as a single zero byte, which is why StringLength gives
    // 1 for it.
    fs.Write_string(nullptr);
    fs.Write_byte(0xAB);
    fs.Write_word(-2);
    fs.Write_dword(0x01020304);
    fs.Write_float(1.0f);
    std::fclose(fs.stream);
    fs.stream = nullptr;
    // The length is given because the text contains zero bytes and would otherwise end at the
    // first: 6 for the chunk, 5 for the strings and 11 for the numbers make 22.
    const std::string expected("\x10\x00\x6A\x00\x00\x00"
                               "ab\0\0\0"
                               "\xAB\xFE\xFF\x04\x03\x02\x01\x00\x00\x80\x3F",
                               22);
    EXPECT_EQ(ReadFile("out.bin"), expected);
    EXPECT_EQ(fs.StringLength("ab"), 3);
    EXPECT_EQ(fs.StringLength(nullptr), 1);
}

TEST(QVFileSystem, CopiesFilesAndSaysWhenItCannot) {
    InFolder here;
    QVFileSystem fs;
    here.dir.Write("empty", "");
    here.dir.Write("data", std::string(40000, 'd'));
    EXPECT_TRUE(fs.CopyFileA("empty", "empty.copy"));
    EXPECT_EQ(ReadFile("empty.copy"), "");
    EXPECT_TRUE(fs.CopyFileA("DATA", "data.copy"));
    EXPECT_EQ(ReadFile("data.copy"), std::string(40000, 'd'));
    EXPECT_FALSE(fs.CopyFileA("missing", "missing.copy"));
    EXPECT_FALSE(fs.CopyFileA("data", "no/such/folder/copy"));
    EXPECT_TRUE(fs.FileExists("Data"));
    EXPECT_FALSE(fs.FileExists("missing"));
}

TEST(QVFileSystem, ZipArchivesWrittenAndReadBack) {
    InFolder here;
    LibraryScope scope;
    here.dir.Write("Maps/one.txt", "first file");
    here.dir.Write("big.bin", std::string(50000, 'b'));
    here.dir.Write("empty.txt", "");
    QVFileSystem& fs = QV.fileSystem;
    ASSERT_EQ(fs.QVZIP_CreateArchive("Data.zip"), 1);
    fs.QVZIP_AddFile("Maps\\one.txt");
    fs.QVZIP_AddFile("big.bin");
    fs.QVZIP_AddFile("empty.txt");
    // A file that does not exist still gets an entry, and adding big.bin again makes a second one,
    // so five calls give five entries.
    fs.QVZIP_AddFile("absent.txt");
    fs.QVZIP_AddFile("big.bin");
    fs.QVZIP_CloseArchive();
    // Closing a second time must leave the finished archive as it is.
    fs.QVZIP_CloseArchive();

    ASSERT_TRUE(fs.OpenLibrary("DATA.ZIP"));
    EXPECT_STREQ(fs.CurrentLoader().extension, ".ZIP");
    EXPECT_EQ(fs.GetNumFiles(), 5);
    std::string name;
    fs.GetFileName(3, name);
    EXPECT_EQ(name, "absent.txt");
    // Past the end this loader gives the last name, where the .LIB loader gives an empty one.
    fs.GetFileName(99, name);
    EXPECT_EQ(name, "big.bin");
    EXPECT_EQ(fs.GetFileSize("maps\\ONE.TXT"), 10);
    EXPECT_EQ(EngineRead("MAPS\\ONE.TXT"), "first file");
    EXPECT_EQ(EngineRead("Big.Bin"), std::string(50000, 'b'));
    EXPECT_EQ(EngineRead("absent.txt"), std::nullopt);
    EXPECT_EQ(EngineRead("nothing"), std::nullopt);

    fs.ChangeLibraryDir("Maps\\");
    EXPECT_EQ(EngineRead("one.txt"), "first file");
    // The library folder is put in front of the names asked for, so it has to be cleared before
    // files are read by their full names again.
    fs.ChangeLibraryDir("");
    fs.CloseLibrary();
    EXPECT_EQ(EngineRead("big.bin"), std::string(50000, 'b'));
}

TEST(QVFileSystem, DamagedZipEntriesAreNotDelivered) {
    InFolder here;
    LibraryScope scope;
    here.dir.Write("text.txt", std::string(3000, 't'));
    QVFileSystem& fs = QV.fileSystem;
    ASSERT_EQ(fs.QVZIP_CreateArchive("damaged.zip"), 1);
    fs.QVZIP_AddFile("text.txt");
    fs.QVZIP_CloseArchive();
    std::string bytes = ReadFile("damaged.zip");
    const size_t data = 30 + 8; // local header and the entry's name
    // Changes the third byte of the entry's data. XOR with a nonzero value is sure to give a
    // different byte.
    bytes[data + 2] = static_cast<char>(bytes[data + 2] ^ 0x55);
    // The temporary stream closes at the end of this statement, so the changed bytes are in the
    // file before it is opened as a library.
    std::ofstream("damaged.zip", std::ios::binary) << bytes;
    ASSERT_TRUE(fs.OpenLibrary("damaged.zip"));
    // An intact text.txt still lies in the working folder, so this also shows that a failed
    // library read does not fall back to the disk.
    EXPECT_EQ(EngineRead("text.txt"), std::nullopt);
}
