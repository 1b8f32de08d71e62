// The copy of the data set beside the executable (the program sync_folder),
// run on small folders of its own: after each copy the copied folder holds
// exactly the source's files with the source's bytes, whatever their names,
// besides the build outputs it is told to keep, and a file already equal is
// not written again.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace signsim {
namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status;          // the exit code, -1 when it did not exit
    std::string errors;  // what it wrote on stderr
};

std::string read_bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void write_bytes(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// Every entry below a folder, by its path there: "folder/", "file=bytes" or
// "link->target". Links are not followed.
std::map<std::string, std::string> entries_below(const fs::path& root) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = entry.path().lexically_relative(root).generic_string();
        if (entry.is_symlink()) {
            entries[name] = "->" + fs::read_symlink(entry.path()).string();
        } else if (entry.is_directory()) {
            entries[name] = "/";
        } else {
            entries[name] = "=" + read_bytes(entry.path());
        }
    }
    return entries;
}

class SyncFolder : public ::testing::Test {
protected:
    void SetUp() override {
        work_ = fs::path(SIGNSIM_COPY_CHECK_DIR) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(work_);
        fs::create_directories(work_);
        source_ = work_ / "source";
        copy_ = work_ / "copy";
    }

    // Runs the program with these arguments, without a shell between.
    Outcome run(const std::vector<std::string>& arguments) const {
        std::vector<std::string> words{SIGNSIM_SYNC_FOLDER};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);

        const fs::path errors = work_ / "stderr";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = 0;
        const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (failed != 0) return {-1, "cannot start " + words[0]};
        int status = 0;
        waitpid(pid, &status, 0);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_bytes(errors)};
    }

    // Copies source_ into copy_, keeping the executable; the copy must succeed.
    void sync(const std::vector<std::string>& keep = {"signsim"}) const {
        std::vector<std::string> arguments{source_.string(), copy_.string()};
        arguments.insert(arguments.end(), keep.begin(), keep.end());
        const Outcome result = run(arguments);
        ASSERT_EQ(result.status, 0) << result.errors;
        EXPECT_EQ(result.errors, "");
    }

    fs::path work_;
    fs::path source_;
    fs::path copy_;
};

using Entries = std::map<std::string, std::string>;

TEST_F(SyncFolder, MakesTheCopyOverLeftoversThenFollowsEveryChange) {
    // A source folder, and a folder with the build's executable and leftovers
    // of an earlier copy: a file since removed, a file where the source has a
    // folder, and a file under a folder named like the executable, which is
    // kept only at the top.
    write_bytes(source_ / "config.lpx", "2,1");
    write_bytes(source_ / "fontok/abc.lpx", "ABC");
    write_bytes(source_ / "fontok/old.lpx", "old");
    write_bytes(source_ / "teszt/belso/minta.lpx", "1,0");
    write_bytes(copy_ / "signsim", "the executable");
    write_bytes(copy_ / "removed.lpx", "removed");
    write_bytes(copy_ / "teszt", "was a file");
    write_bytes(copy_ / "fontok/signsim", "not the executable");
    const auto executable_time = fs::last_write_time(copy_ / "signsim");
    sync();
    EXPECT_EQ(entries_below(copy_), (Entries{{"config.lpx", "=2,1"},
                                             {"fontok", "/"},
                                             {"fontok/abc.lpx", "=ABC"},
                                             {"fontok/old.lpx", "=old"},
                                             {"teszt", "/"},
                                             {"teszt/belso", "/"},
                                             {"teszt/belso/minta.lpx", "=1,0"},
                                             {"signsim", "=the executable"}}));

    // A file changed to bytes of the same length, one removed, a whole folder
    // removed, one added.
    write_bytes(source_ / "config.lpx", "1,2");
    fs::remove(source_ / "fontok/old.lpx");
    fs::remove_all(source_ / "teszt");
    write_bytes(source_ / "prog/menetrend.lpx", "1,1,a,b");
    sync();
    EXPECT_EQ(entries_below(copy_), (Entries{{"config.lpx", "=1,2"},
                                             {"fontok", "/"},
                                             {"fontok/abc.lpx", "=ABC"},
                                             {"prog", "/"},
                                             {"prog/menetrend.lpx", "=1,1,a,b"},
                                             {"signsim", "=the executable"}}));
    EXPECT_EQ(fs::last_write_time(copy_ / "signsim"), executable_time);
}

TEST_F(SyncFolder, TakesAnyFileName) {
    // Each file holds its own name. The folders' own paths and a kept name are
    // odd too: every argument reaches the program whole.
    const std::vector<std::string> names{
        "a;b.lpx", "with space/x [1].lpx", "$(x)", "${x}", "-f.lpx", "--", "-", "[ab]", "a", "b", "*", "?.lpx",
        "back\\slash", "quote\"'`", "tab\there", "new\nline", "#hash", "%s", "~", ".hidden", "trailing ",
        "ű ő.lpx", "semi;colon folder/a;b;c", "semi;colon folder/[x]/*.lpx"};
    source_ = work_ / "source; [x] $(y)";
    copy_ = work_ / "-copy [z]/not there yet";
    for (const std::string& name : names) write_bytes(source_ / name, name);
    write_bytes(copy_ / "sign;sim [1]", "kept");
    write_bytes(copy_ / "x;y.lpx", "stale");
    write_bytes(copy_ / "[old]/a", "stale");
    const std::vector<std::string> keep{"sign;sim [1]"};
    sync(keep);
    Entries expected = entries_below(source_);
    expected["sign;sim [1]"] = "=kept";
    EXPECT_EQ(entries_below(copy_), expected);
    EXPECT_EQ(expected.size(), names.size() + 4);  // and three folders and the kept file

    // Removed from the source: names that a pattern or a list would take for
    // others ("a" beside "[ab]", "*"), one with a semicolon, and a whole
    // folder of odd names.
    fs::remove(source_ / "a");
    fs::remove(source_ / "*");
    fs::remove(source_ / "a;b.lpx");
    fs::remove_all(source_ / "semi;colon folder");
    sync(keep);
    expected = entries_below(source_);
    expected["sign;sim [1]"] = "=kept";
    EXPECT_EQ(entries_below(copy_), expected);
    EXPECT_EQ(expected.count("[ab]"), 1U);
    EXPECT_EQ(expected.count("a"), 0U);
}

TEST_F(SyncFolder, WritesOnlyTheFilesWhoseBytesDiffer) {
    write_bytes(source_ / "same.lpx", "same");
    write_bytes(source_ / "fontok/same.lpx", "same too");
    write_bytes(source_ / "same length.lpx", "1,2");
    write_bytes(source_ / "longer.lpx", "1");
    sync();
    const auto old_time = fs::last_write_time(copy_ / "same.lpx") - std::chrono::hours(24);
    for (const auto& entry : fs::recursive_directory_iterator(copy_)) {
        if (entry.is_regular_file()) fs::last_write_time(entry.path(), old_time);
    }

    write_bytes(source_ / "same length.lpx", "2,1");
    write_bytes(source_ / "longer.lpx", "1,0");
    sync();
    EXPECT_EQ(fs::last_write_time(copy_ / "same.lpx"), old_time);
    EXPECT_EQ(fs::last_write_time(copy_ / "fontok/same.lpx"), old_time);
    EXPECT_GT(fs::last_write_time(copy_ / "same length.lpx"), old_time);
    EXPECT_GT(fs::last_write_time(copy_ / "longer.lpx"), old_time);
    EXPECT_EQ(read_bytes(copy_ / "same length.lpx"), "2,1");
    EXPECT_EQ(read_bytes(copy_ / "longer.lpx"), "1,0");
}

TEST_F(SyncFolder, TakesLinksAsEntriesOfTheirOwnNeverWritingThroughThem) {
    // Outside both folders: a folder and files that the copy's links lead to.
    const fs::path outside = work_ / "outside";
    write_bytes(outside / "folder/inside.lpx", "inside");
    write_bytes(outside / "same.lpx", "same");
    write_bytes(outside / "other.lpx", "other");
    const Entries outside_before = entries_below(outside);

    // In the source, a link to a file is a file with the bytes it leads to.
    write_bytes(source_ / "real.lpx", "real");
    fs::create_symlink("real.lpx", source_ / "alias.lpx");
    write_bytes(source_ / "fontok/abc.lpx", "ABC");
    write_bytes(source_ / "over.lpx", "over");
    write_bytes(source_ / "same.lpx", "same");
    write_bytes(source_ / "differs.lpx", "differs");

    // In the copy, links: to a folder where the source has nothing, a folder
    // or a file; to files of the same and of other bytes; to nothing.
    fs::create_directories(copy_);
    fs::create_directory_symlink("../outside/folder", copy_ / "gone");
    fs::create_directory_symlink("../outside/folder", copy_ / "fontok");
    fs::create_directory_symlink("../outside/folder", copy_ / "over.lpx");
    fs::create_symlink("../outside/same.lpx", copy_ / "same.lpx");
    fs::create_symlink("../outside/other.lpx", copy_ / "differs.lpx");
    fs::create_symlink("../outside/nothing", copy_ / "broken");
    sync();
    EXPECT_EQ(entries_below(copy_), (Entries{{"alias.lpx", "=real"},
                                             {"differs.lpx", "=differs"},
                                             {"fontok", "/"},
                                             {"fontok/abc.lpx", "=ABC"},
                                             {"over.lpx", "=over"},
                                             {"real.lpx", "=real"},
                                             {"same.lpx", "->../outside/same.lpx"}}));
    EXPECT_EQ(entries_below(outside), outside_before);
}

// Faults are told on stderr, with a non-zero code, whatever their names.
TEST_F(SyncFolder, TellsWhatItCannotCopy) {
    struct Case {
        const char* what;
        std::vector<std::string> (*make)(const fs::path& work);  // sets up, gives the arguments
        std::string told;                                         // a part of the message
    };
    const Case cases[] = {
        {"no arguments", [](const fs::path&) { return std::vector<std::string>{}; }, "usage"},
        {"one argument", [](const fs::path& work) { return std::vector<std::string>{(work / "s").string()}; },
         "usage"},
        {"no source folder",
         [](const fs::path& work) {
             return std::vector<std::string>{(work / "no;where").string(), (work / "c").string()};
         },
         "no;where"},
        {"a file as the copy",
         [](const fs::path& work) {
             write_bytes(work / "s/a.lpx", "a");
             write_bytes(work / "c;file", "");
             return std::vector<std::string>{(work / "s").string(), (work / "c;file").string()};
         },
         "c;file"},
        {"a link to nothing in the source",
         [](const fs::path& work) {
             fs::create_directories(work / "s");
             fs::create_symlink("nothing", work / "s/broken [1];");
             return std::vector<std::string>{(work / "s").string(), (work / "c").string()};
         },
         "broken [1];"},
        {"a link to a folder in the source",
         [](const fs::path& work) {
             fs::create_directories(work / "s/folder");
             fs::create_directory_symlink("folder", work / "s/to folder");
             return std::vector<std::string>{(work / "s").string(), (work / "c").string()};
         },
         "to folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path work = work_ / "case";
        fs::remove_all(work);
        fs::create_directories(work);
        const Outcome result = run(c.make(work));
        EXPECT_NE(result.status, 0);
        EXPECT_NE(result.errors.find(c.told), std::string::npos) << result.errors;
    }
}

}  // namespace
}  // namespace signsim
