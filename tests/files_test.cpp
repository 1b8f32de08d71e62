// Opening data files below the root folder: names, letter case, refusals of
// everything that is not a regular file inside the folder, and block reads.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include "tests/host/headless.h"
#include "support/fixture.h"

namespace signsim {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// Each spelling below is opened as its own handle, read to its end and closed before the next, so
// one missing match shows up as a nonzero error for that name alone.
TEST(Files, NamesUseEitherSeparatorAndMatchWithoutRegardToCase) {
    TempFolder folder;
    folder.write("Fontok/ABC.lpx", "x");
    Headless h(folder.path());
    Files& f = h.platform().files();
    for (const char* name : {"fontok\\abc.lpx", "FONTOK/abc.LPX", "Fontok\\ABC.lpx", ".\\fontok\\abc.lpx"}) {
        const OpenResult r = f.open(name);
        EXPECT_EQ(r.error, 0) << name;
        if (r.error == 0) {
            EXPECT_EQ(f.size(r.handle), 1u);
            EXPECT_EQ(f.read_byte(r.handle).byte, 'x');
            // The end of the data comes back as byte -1 with no error, not as a failure.
            EXPECT_EQ(f.read_byte(r.handle).byte, -1);
            f.close(r.handle);
        }
    }
}

TEST(Files, OpenErrorsTellMissingFileFromMissingFolderAndRefuseEscapes) {
    TempFolder folder;
    folder.write("teszt/a.lpx", "1");
    Headless h(folder.path());
    Files& f = h.platform().files();
    // A missing last part gives FILE_NOT_FOUND, while a missing middle folder, or a middle part
    // that is a file, gives PATH_NOT_FOUND; a folder named as the file counts as not found.
    EXPECT_EQ(f.open("teszt\\b.lpx").error, err::FILE_NOT_FOUND);
    EXPECT_EQ(f.open("nincs\\b.lpx").error, err::PATH_NOT_FOUND);
    EXPECT_EQ(f.open("teszt\\a.lpx\\b.lpx").error, err::PATH_NOT_FOUND);
    EXPECT_EQ(f.open("teszt").error, err::FILE_NOT_FOUND);
    // Parent steps that climb above the root, absolute paths with either separator and
    // drive-letter names are all refused as PERMISSION_DENIED, also when nothing by that name
    // exists.
    EXPECT_EQ(f.open("..\\secret.lpx").error, err::PERMISSION_DENIED);
    EXPECT_EQ(f.open("teszt\\..\\..\\x").error, err::PERMISSION_DENIED);
    EXPECT_EQ(f.open("/etc/passwd").error, err::PERMISSION_DENIED);
    EXPECT_EQ(f.open("\\etc\\passwd").error, err::PERMISSION_DENIED);
    EXPECT_EQ(f.open("C:\\x.lpx").error, err::PERMISSION_DENIED);
    // Longer than any path: refused as it is, not looked at part by part
    // (a name of 300 000 parts would take minutes).
    std::string huge;
    // The name is 600 000 characters long.
    for (int i = 0; i < 300000; ++i) huge += "a\\";
    EXPECT_EQ(f.open(huge).error, err::FILE_NOT_FOUND);
    // None of the failed opens above may leave a handle behind.
    EXPECT_EQ(f.open_count(), 0u);
}

// A root folder with a neighbour outside it, to link to.
struct RootAndOutside {
    TempFolder base;
    // root and outside are siblings under base, so a relative link target starting with "../"
    // leaves root and can reach outside.
    fs::path root = base.path() / "root";
    fs::path outside = base.path() / "outside";
    RootAndOutside() {
        base.write("root/config.lpx", "inside");
        base.write("root/jarat/1_oda.lpx", "stop");
        base.write("outside/secret.lpx", "secret");
        base.write("outside/JARAT.lpx", "secret");
    }
    // A relative target is resolved from the folder holding the link, which is root here.
    void link(const fs::path& target, const char* name) const { fs::create_symlink(target, root / name); }
};

// The first bytes of a file that opened, or the open error.
std::string open_and_read(Files& f, const char* name) {
    // A failed open is turned into text, so cases can compare opens and reads as one string.
    const OpenResult r = f.open(name);
    if (r.error != 0) return "error " + std::to_string(r.error);
    std::array<std::uint8_t, 16> bytes{};
    const BlockRead b = f.read_at(r.handle, 0, bytes);
    f.close(r.handle);
    // b.count bounds the string, so a file shorter than the 16-byte buffer gives only its own
    // bytes.
    return std::string(reinterpret_cast<const char*>(bytes.data()), b.count);
}

TEST(Files, LinksAreFollowedOnlyToFilesInsideTheRoot) {
    RootAndOutside folders;
    folders.link(folders.outside / "secret.lpx", "szin.lpx");
    folders.link(folders.outside, "prog");
    folders.link("/etc/passwd", "passwd.lpx");
    folders.link(folders.root / "config.lpx", "abs.lpx");
    folders.link("jarat/1_oda.lpx", "rel.lpx");
    folders.link("../root/config.lpx", "round.lpx");  // out and back in
    folders.link("abs.lpx", "chain.lpx");
    folders.link(folders.root / "jarat", "jarat2");
    folders.link("missing.lpx", "dangling.lpx");
    // A link to itself never resolves; like the dangling link it is expected to open as not found.
    folders.link("loop.lpx", "loop.lpx");
    Headless h(folders.root);
    Files& f = h.platform().files();
    struct Open {
        const char* name;
        std::string result;
    };
    // Any link that resolves outside the root gives 70, even when the named file is missing there,
    // so an open answers the same whether or not an outside file exists.
    const Open cases[] = {
        {"szin.lpx", "error 70"},
        {"passwd.lpx", "error 70"},
        {"prog\\secret.lpx", "error 70"},
        {"prog\\missing.lpx", "error 70"},
        // Matching without regard to case must not list the folder outside.
        {"PROG\\Secret.LPX", "error 70"},
        {"prog\\jarat.lpx", "error 70"},
        {"abs.lpx", "inside"},
        {"rel.lpx", "stop"},
        {"round.lpx", "inside"},
        {"chain.lpx", "inside"},
        {"jarat2\\1_ODA.lpx", "stop"},
        {"dangling.lpx", "error 53"},
        {"loop.lpx", "error 53"},
    };
    // The case name is streamed into the failure message so that a failing case can be told apart.
    for (const Open& c : cases) EXPECT_EQ(open_and_read(f, c.name), c.result) << c.name;
    EXPECT_EQ(f.open_count(), 0u);
}

TEST(Files, ARootReachedThroughALinkOpensItsOwnFiles) {
    RootAndOutside folders;
    const fs::path alias = folders.base.path() / "alias";
    // Every path reached through alias also lies inside the real root; these opens must not be
    // refused as outside.
    fs::create_directory_symlink(folders.root, alias);
    Headless h(alias);
    EXPECT_EQ(open_and_read(h.platform().files(), "config.lpx"), "inside");
    EXPECT_EQ(open_and_read(h.platform().files(), "jarat/1_oda.lpx"), "stop");
}

TEST(Files, PipesDevicesAndSocketsAreNotFilesAndAreNeverOpened) {
    RootAndOutside folders;
    ASSERT_EQ(::mkfifo((folders.root / "fifo.lpx").c_str(), 0600), 0);
    folders.link("/dev/zero", "zero.lpx");
    folders.link("/dev/null", "null.lpx");
    folders.link("fifo.lpx", "to_fifo.lpx");

    // A socket file, bound and left.
    const fs::path socket_path = folders.root / "socket.lpx";
    // Binding a Unix socket leaves a socket file at its path; sun_path must hold the path and its
    // terminating zero, hence the size check.
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socket_path.string().size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socket_path.c_str());
    ASSERT_EQ(::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

    Headless h(folders.root);
    Files& f = h.platform().files();
    // A pipe would hold the start-up forever if it were opened and read.
    EXPECT_EQ(f.open("fifo.lpx").error, err::FILE_NOT_FOUND);
    EXPECT_EQ(f.open("to_fifo.lpx").error, err::FILE_NOT_FOUND);
    EXPECT_EQ(f.open("socket.lpx").error, err::FILE_NOT_FOUND);
    // A device outside the root is refused as outside.
    EXPECT_EQ(f.open("zero.lpx").error, err::PERMISSION_DENIED);
    EXPECT_EQ(f.open("null.lpx").error, err::PERMISSION_DENIED);
    // A device node inside the root, where this process may make one.
    if (::mknod((folders.root / "dev.lpx").c_str(), S_IFCHR | 0600, makedev(1, 5)) == 0) {
        // When mknod fails, as it does without the right privilege, this check is skipped.
        EXPECT_EQ(f.open("dev.lpx").error, err::FILE_NOT_FOUND);
    }
    EXPECT_EQ(f.open_count(), 0u);
    ::close(s);
}

TEST(Files, BlockReadsHandOutTheBytesBeforeAFailingOne) {
    TempFolder folder;
    folder.write("f.lpx", "0123456789");
    Headless h(folder.path());
    Files& f = h.platform().files();
    const OpenResult r = f.open("f.lpx");
    ASSERT_EQ(r.error, 0);
    std::array<std::uint8_t, 8> bytes{};
    // The lambda gives the bytes a read at the position hands out, or its error as text; a read at
    // the end gives the empty string.
    auto read = [&](std::uint64_t position) {
        const BlockRead b = f.read_at(r.handle, position, bytes);
        if (b.error != 0) return "error " + std::to_string(b.error);
        return std::string(reinterpret_cast<const char*>(bytes.data()), b.count);
    };
    EXPECT_EQ(read(0), "01234567");
    // From byte 6 only four bytes remain, so the 8-byte buffer is filled only partly.
    EXPECT_EQ(read(6), "6789");
    EXPECT_EQ(read(10), "");

    f.set_medium_faults({.fail_from = 4, .fail_to = 5, .error = err::PERMISSION_DENIED});
    // The fault covers byte 4 alone: a read from 0 stops before it and hands out bytes 0 to 3
    // without an error, a read starting there fails, and from 5 on the reads are sound again.
    EXPECT_EQ(read(0), "0123");
    EXPECT_EQ(read(4), "error 70");
    EXPECT_EQ(read(5), "56789");
    // With no fail_to the fault runs to the end, and error 75 is what the medium reports when no
    // error is given.
    f.set_medium_faults({.fail_from = 7});
    EXPECT_EQ(read(3), "3456");
    EXPECT_EQ(read(9), "error 75");
    EXPECT_EQ(read(10), "");  // nothing to read: the end, not a failure
    // largest_read caps one read at 3 bytes, although the buffer holds 8.
    f.set_medium_faults({.largest_read = 3});
    EXPECT_EQ(read(2), "234");
    f.set_medium_faults({});
    EXPECT_EQ(read(2), "23456789");

    // Byte reads go through the same medium.
    f.set_medium_faults({.fail_from = 1});
    // The block reads above leave the byte position at 0; a failed byte read does not advance it,
    // so it stays at 1.
    EXPECT_EQ(f.read_byte(r.handle).byte, '0');
    EXPECT_EQ(f.read_byte(r.handle).error, err::PATH_FILE_ACCESS_ERROR);
    EXPECT_EQ(f.position(r.handle), 1u);
    f.close(r.handle);
}

}  // namespace
}  // namespace signsim
