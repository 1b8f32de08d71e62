#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/host/headless.h"
#include "sign/field_reader.h"
#include "support/fixture.h"

namespace signsim {
namespace {

using testing::TempFolder;

// One service call on the open file and what it should give.
struct Read {
    enum Kind { INT16, SINGLE, TEXT, END_TEST } kind;
    double number = 0;
    std::string text;
    int error = 0;  // the error number it reports, 0 for none
    bool eof = false;
};

Read i16(double value, int error = 0) { return {Read::INT16, value, {}, error}; }
Read f32(double value, int error = 0) { return {Read::SINGLE, value, {}, error}; }
Read text(std::string value, int error = 0) { return {Read::TEXT, 0, std::move(value), error}; }
Read eof(bool answer) { return {Read::END_TEST, 0, {}, 0, answer}; }

struct Case {
    std::string bytes;
    std::vector<Read> reads;
};

std::string printable(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c >= 32 && c < 127) {
            out += static_cast<char>(c);
        } else {
            out += "<" + std::to_string(c) + ">";
        }
    }
    return out;
}

// Runs the reads on the open file; checks values, errors and end answers.
void check_reads(FieldReader& r, Headless& h, const std::vector<Read>& reads) {
    for (std::size_t i = 0; i < reads.size(); ++i) {
        const Read& want = reads[i];
        SCOPED_TRACE("read " + std::to_string(i + 1));
        const std::size_t before = h.dialogs.size();
        switch (want.kind) {
        case Read::INT16: {
            std::int16_t v = 1234;
            EXPECT_EQ(r.file_input_number(v), want.error == 0);
            EXPECT_EQ(v, static_cast<std::int16_t>(want.number));
            break;
        }
        case Read::SINGLE: {
            float v = 1234;
            EXPECT_EQ(r.file_input_number(v), want.error == 0);
            EXPECT_EQ(v, static_cast<float>(want.number));
            break;
        }
        case Read::TEXT: {
            std::string v = "previous";
            EXPECT_EQ(r.file_input_string(v), want.error == 0);
            EXPECT_EQ(printable(v), printable(want.text));
            break;
        }
        case Read::END_TEST:
            EXPECT_EQ(r.file_eof(), want.eof);
            break;
        }
        std::vector<int> reported;
        for (std::size_t d = before; d < h.dialogs.size(); ++d) reported.push_back(h.dialogs[d].error_number());
        EXPECT_EQ(reported, want.error == 0 ? std::vector<int>{} : std::vector<int>{want.error});
    }
}

// Runs the reads on a file holding `bytes`, read from a medium that hands out
// at most `largest_read` bytes at a time.
void run_case(const Case& c, std::size_t largest_read = MediumFaults{}.largest_read) {
    SCOPED_TRACE("file: " + printable(c.bytes));
    TempFolder folder;
    folder.write("f.lpx", c.bytes);
    Headless h(folder.path());
    h.platform().files().set_medium_faults({.largest_read = largest_read});
    FieldReader r(h.platform());
    r.file_open("f.lpx");
    ASSERT_TRUE(h.dialogs.empty());
    check_reads(r, h, c.reads);
    r.file_close();
    EXPECT_EQ(h.platform().files().open_count(), 0u);
}

const std::string SUB = "\x1a";  // the end-of-file byte

std::vector<Case> lexical_cases() {
    const std::string zeros255(255, '0');
    return {
        // Separators and line ends.
        {"12,34\r\n", {i16(12), i16(34), eof(true)}},
        {"1 2 3", {i16(1), i16(2), i16(3), eof(true)}},
        {"1  , 2", {i16(1), i16(2)}},
        {"1 \r\n2", {i16(1), i16(2)}},
        {"1,,2", {i16(1), i16(0), i16(2)}},
        {"1,\r\n2", {i16(1), i16(0), i16(2)}},
        {"1\r\n\r\n2", {i16(1), i16(0), i16(2)}},
        {"1\r\r2", {i16(1), i16(0), i16(2)}},
        {"1\n\n2", {i16(1), i16(0), i16(2)}},
        {"1\n\r2", {i16(1), i16(2), eof(true)}},
        {"1\r\n  \r\n2", {i16(1), i16(0), i16(2)}},
        // What follows a number up to its separator is discarded.
        {"12\t5,7", {i16(12), i16(7)}},
        {"\t5,7", {i16(0), i16(7)}},
        {"12abc,5", {i16(12), i16(5)}},
        {"12abc def,5", {i16(12), i16(0), i16(5)}},
        {"0x1F,5", {i16(0), i16(5)}},
        {"1,234", {i16(1), i16(234)}},
        {"\"12\",5", {i16(0), i16(5)}},
        {"- 5", {i16(0), i16(5)}},
        // Hexadecimal and octal.
        {"&H7FFF", {i16(32767)}},
        {"&h1f", {i16(31)}},
        {"&O17", {i16(15)}},
        {"&o777,&H,&", {i16(511), i16(0), i16(0), eof(true)}},
        {"&HFFFF,1", {i16(0, 6), i16(1)}},
        {"&H8000", {i16(0, 6)}},
        {"&X1,5", {i16(0), i16(5)}},
        {"&HFFFFFFFFFFFFFFFF", {f32(18446744073709551615.0)}},
        {"&H0FFFFFFFFFFFFFFFF,2", {f32(0, 6), i16(2)}},  // leading zeros count
        {"&O1" + std::string(21, '7'), {f32(18446744073709551615.0)}},
        {"&O2" + std::string(21, '0'), {f32(0, 6)}},
        {"&O" + std::string(21, '0') + "17,3", {i16(0, 6), i16(3)}},
        // The decimal form.
        {"-3.5e1", {i16(-35)}},
        {".5", {f32(0.5)}},
        {"-.25", {f32(-0.25)}},
        {"1.50", {f32(1.5)}},
        {"007", {i16(7)}},
        {"-0", {i16(0)}},
        {"e5", {i16(0)}},
        {"1e", {i16(1)}},
        {"1d2", {i16(100)}},
        {"1E+2", {i16(100)}},
        {"1e-2", {f32(0.01)}},
        {"1.2.3", {f32(1.2)}},
        {"1e5.3", {f32(100000)}},
        {"--5", {i16(0)}},
        {"+-5", {i16(0)}},
        {"5-3", {i16(5)}},
        {"0.0012e+3", {f32(1.2)}},
        {"00.000", {f32(0)}},
        // Rounding to a 16-bit integer, ties to even, and its range.
        {"2.5,3.5,-2.5", {i16(2), i16(4), i16(-2)}},
        {"32767.4,32767.5,-32768.5,-32768.6,9", {i16(32767), i16(0, 6), i16(-32768), i16(0, 6), i16(9)}},
        // Only the first 17 significant digits count: this is exactly 2.5.
        {"2.50000000000000001", {i16(2)}},
        // Single precision.
        {"1e38,1e39,-1e39,7", {f32(1e38f), f32(0, 6), f32(0, 6), f32(7)}},
        {"3.4028234e38", {f32(3.4028234e38)}},
        {"1e400,1e-400,1", {i16(0, 6), f32(0), i16(1)}},
        // Digit limits: 256 significant mantissa digits, 18 exponent digits.
        {"." + std::string("1") + zeros255, {f32(0.1)}},
        {"." + std::string("1") + zeros255 + "0,4", {f32(0, 6), i16(4)}},
        {std::string(300, '0') + "1", {i16(1)}},
        {"1e-100000000000000000", {f32(0)}},
        {"1e-1000000000000000000,4", {f32(0, 6), i16(4)}},
        {"1e000000000000000000000002", {i16(100)}},
        // The end of the input.
        {"  ", {i16(0, 62), eof(true), i16(0, 62)}},
        {"", {eof(true), i16(0, 62), text("", 62)}},
        {"5", {eof(false), i16(5), eof(true)}},
        {"5  ", {i16(5), eof(true)}},
        {"5,", {i16(5), eof(true)}},
        {"5\r\n\r\n", {i16(5), eof(false), i16(0), eof(true)}},
        {"5\r\n  ", {i16(5), eof(false), i16(0, 62), eof(true)}},
        {SUB + "abc", {eof(true), i16(0, 62), eof(true), text("", 62)}},
        {"12\r\n" + SUB + "34", {i16(12), eof(true), i16(0, 62), eof(true)}},
        {"5," + SUB, {i16(5), eof(false), i16(0, 62), eof(true)}},
        {"12 " + SUB + "34", {i16(12), eof(true), i16(0, 62)}},
        {"ab" + SUB + "cd", {text("ab"), eof(true), text("", 62)}},
        // Texts.
        {"  North Gate, Depot  \r\n", {text("North Gate"), text("Depot"), eof(true)}},
        {" \"Main, Street\"  ,x", {text("Main, Street"), text("x")}},
        {"\"ab\"cd,ef", {text("ab"), text("ef")}},
        {"\"two\r\nlines\",x", {text("two\r\nlines"), text("x")}},
        {"ab\"cd,e", {text("ab\"cd"), text("e")}},
        {"\tabc \t,x", {text("abc"), text("x")}},
        {"\r\nx", {text(""), text("x")}},
        {"\"abc", {text("abc"), eof(true)}},
        {"\"abc\"", {text("abc"), eof(true)}},
        {"\"\"\r\n\"b\" \r\n", {text(""), text("b"), eof(true)}},
        {" ", {text("", 62)}},
        {"\xb4r\x81", {text("\xb4r\x81")}},  // bytes are kept as they are
        {",\n,", {text(""), text(""), text(""), eof(true)}},
        // A record loop over a file that ends with an empty line meets one record more.
        {"a,b\r\nc,d\r\n\r\n",
         {text("a"), text("b"), eof(false), text("c"), text("d"), eof(false), text(""), text("", 62), eof(true)}},
        {"a,b\r\nc,d\r\n" + SUB, {text("a"), text("b"), eof(false), text("c"), text("d"), eof(true)}},
        // A text field then a number, and the other way round.
        {"Depot,12\r\n3,x y", {text("Depot"), i16(12), i16(3), text("x y"), eof(true)}},
    };
}

TEST(FieldReader, ReadsFieldsByTheSharedLexicalRules) {
    for (const Case& c : lexical_cases()) run_case(c);
}

// Short reads put the edge of the window everywhere: between a CR and its LF,
// before the byte that a put-back returns to, inside numbers and texts.
TEST(FieldReader, ReadsTheSameWhateverBytesEachReadOfTheFileHandsOut) {
    for (const std::size_t largest_read : {1, 2, 3}) {
        SCOPED_TRACE("reads of at most " + std::to_string(largest_read) + " bytes");
        for (const Case& c : lexical_cases()) run_case(c, largest_read);
    }
}

// A file of several blocks, with numbers, line ends and texts across their edges.
TEST(FieldReader, ReadsAFileOfManyBlocksThroughItsWindow) {
    std::string bytes;
    std::vector<Read> reads;
    for (int i = 0; bytes.size() < 3 * FieldReader::BLOCK_SIZE + 100; ++i) {
        const int n = (i * 7919) % 30000;
        bytes += std::to_string(n) + (i % 5 == 4 ? "\r\n" : i % 5 == 2 ? "  ," : ",");
        reads.push_back(i16(n));
        if (i % 97 == 0) {
            bytes += "\"text " + std::to_string(i) + ",\r\n\" ,";
            reads.push_back(text("text " + std::to_string(i) + ",\r\n"));
        }
    }
    reads.push_back(eof(true));
    for (std::size_t shift = 0; shift < 4; ++shift) {
        run_case({std::string(shift, ' ') + bytes, reads});
    }
}

// A file on a medium whose reads fail from one byte on.
struct FailingCase {
    std::string bytes;
    std::uint64_t fail_from;
    int error;
    int open_error;  // reported by the open, which looks at the first byte
    std::vector<Read> reads;
    std::uint64_t position;  // where the reads leave the file
};

// The file then counts as at its end, so that a record loop reading it stops.
TEST(FieldReader, AFailedReadFailsItsFieldAndEveryLaterFieldOfTheFile) {
    const FailingCase cases[] = {
        // In the middle of a number: nothing of it is delivered, neither its
        // first digits now nor the rest as the next field.
        {"123,456", 2, 75, 0, {i16(0, 75), i16(0, 75), eof(true)}, 2},
        {"1.5,2", 2, 75, 0, {f32(0, 75), text("", 75)}, 2},
        // At the start of a field: one dialog, not a second one for the end of the input.
        {"12,34", 3, 75, 0, {i16(12), eof(false), i16(0, 75), text("", 75), eof(true)}, 3},
        {"1,   ", 3, 70, 0, {i16(1), i16(0, 70)}, 3},
        // In the line end after a number, or in the look at the byte after it.
        {"12\r\n34", 3, 75, 0, {i16(0, 75)}, 3},
        {"12\r\n34", 4, 75, 0, {i16(0, 75), eof(true)}, 4},
        // Texts are emptied.
        {"abc,def", 1, 75, 0, {text("", 75), text("", 75)}, 1},
        {"\"ab,cd\",x", 4, 70, 0, {text("", 70), i16(0, 70)}, 4},
        {"ab,\"cd", 5, 75, 0, {text("ab"), text("", 75)}, 5},
        // The first byte, looked at by the open: reported there, and the file
        // is at its end at once, also when that byte is not a 26.
        {"abc", 0, 75, 75, {eof(true), text("", 75), eof(true)}, 0},
        {SUB + "abc", 0, 70, 70, {eof(true), i16(0, 70)}, 0},
        // A fault past the data, or past byte 26, is never met.
        {"5", 1, 75, 0, {i16(5), eof(true), i16(0, 62)}, 1},
        {"5," + SUB + "x", 3, 75, 0, {i16(5), i16(0, 62), eof(true)}, 2},
    };
    for (const FailingCase& c : cases) {
        SCOPED_TRACE("file: " + printable(c.bytes) + ", failing from byte " + std::to_string(c.fail_from));
        TempFolder folder;
        folder.write("f.lpx", c.bytes);
        Headless h(folder.path());
        h.platform().files().set_medium_faults({.fail_from = c.fail_from, .error = c.error});
        FieldReader r(h.platform());
        r.file_open("f.lpx");
        EXPECT_TRUE(r.is_open());
        EXPECT_EQ(h.error_numbers(), c.open_error == 0 ? std::vector<int>{} : std::vector<int>{c.open_error});
        h.dialogs.clear();
        check_reads(r, h, c.reads);
        EXPECT_EQ(r.position(), c.position);
        r.file_close();
        EXPECT_EQ(h.platform().files().open_count(), 0u);
    }
}

TEST(FieldReader, AFieldCutByAFailedReadStaysFailedWhenTheMediumRecovers) {
    TempFolder folder;
    folder.write("f.lpx", "123,456");
    Headless h(folder.path());
    Files& files = h.platform().files();
    files.set_medium_faults({.fail_from = 2, .fail_to = 3});
    FieldReader r(h.platform());
    r.file_open("f.lpx");
    std::int16_t v = 9;
    EXPECT_FALSE(r.file_input_number(v));
    files.set_medium_faults({});
    EXPECT_FALSE(r.file_input_number(v));  // not "3", the rest of the cut field
    EXPECT_EQ(v, 0);
    EXPECT_TRUE(r.file_eof());
    EXPECT_EQ(h.error_numbers(), (std::vector<int>{75, 75}));
    // Opened again, the file reads whole.
    r.file_close();
    r.file_open("f.lpx");
    EXPECT_FALSE(r.file_eof());
    EXPECT_TRUE(r.file_input_number(v));
    EXPECT_EQ(v, 123);
    EXPECT_TRUE(r.file_input_number(v));
    EXPECT_EQ(v, 456);
}

TEST(FieldReader, AFailedReadInALaterBlockLeavesTheFieldsBeforeIt) {
    std::string bytes;
    for (int i = 0; i < 10000; ++i) bytes += "1234,";
    TempFolder folder;
    folder.write("f.lpx", bytes);
    Headless h(folder.path());
    h.platform().files().set_medium_faults({.fail_from = 20002});
    FieldReader r(h.platform());
    r.file_open("f.lpx");
    int read = 0;
    std::int16_t v = 0;
    while (r.file_input_number(v) && v == 1234) ++read;
    EXPECT_EQ(read, 4000);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(h.error_numbers(), std::vector<int>{75});
    EXPECT_EQ(r.position(), 20002u);
}

// The loops over a long field hear an end request at their next block.
TEST(FieldReader, AnEndRequestIsHeardWithinALongField) {
    const std::string long_run(4 << 20, 'x');
    struct Long {
        std::string bytes;
        bool number;
    };
    const Long cases[] = {
        {"\"" + long_run + "\"", false},
        {long_run + ",", false},
        {"1" + long_run + ",", true},  // the rest of a number's field, discarded
    };
    for (const Long& c : cases) {
        TempFolder folder;
        folder.write("f.lpx", c.bytes);
        Headless h(folder.path());
        FieldReader r(h.platform());
        r.file_open("f.lpx");
        h.platform().request_end();
        std::string t;
        std::int16_t v = 0;
        EXPECT_THROW((void)(c.number ? r.file_input_number(v) : r.file_input_string(t)), ProcessEnded);
        EXPECT_LE(r.position(), 2 * FieldReader::BLOCK_SIZE);
        EXPECT_EQ(h.platform().files().open_count(), 0u);
    }
}

TEST(FieldReader, ConvertsDecimalDigitsNearTheEndsOfDoublePrecision) {
    struct Conversion {
        const char* digits;
        std::int64_t power;
        bool overflow;
        double value;
    };
    const Conversion conversions[] = {
        {"17976931348623157", 308, false, DBL_MAX},
        {"179769313486231579999", 308, false, DBL_MAX},  // only 17 digits compared
        {"17976931348623158", 308, true, 0},
        {"18", 308, true, 0},
        {"1797693134862315", 308, false, 1.797693134862315e308},
        {"1", 309, true, 0},
        {"5", -324, false, 4.9406564584124654e-324},
        {"9", -325, false, 0},
        {"22250738585072014", -308, false, DBL_MIN},
        // Just above halfway between 1 and the next double, but not within 17 digits.
        {"1000000000000000111023", 0, false, 1.0},
        {"12345", 2, false, 123.45},
    };
    for (const auto& c : conversions) {
        SCOPED_TRACE(std::string(c.digits) + " x 10^" + std::to_string(c.power));
        const NumericValue v = convert_decimal_digits(c.digits, c.power, false);
        EXPECT_EQ(v.overflow, c.overflow);
        if (!c.overflow) {
            EXPECT_EQ(v.value, c.value);
        }
    }
    EXPECT_EQ(convert_decimal_digits("25", 0, true).value, -2.5);
}

TEST(FieldReader, OpenFailuresLeaveTheFileNumberFree) {
    TempFolder folder;
    folder.write("fontok/abc.lpx", "7");
    struct OpenCase {
        const char* path;
        int error;
    };
    const OpenCase cases[] = {
        {"fontok\\missing.lpx", 53},
        {"nofolder\\abc.lpx", 76},
        {"..\\abc.lpx", 70},
        {"fontok", 53},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Headless h(folder.path());
        FieldReader r(h.platform());
        r.file_open(c.path);
        EXPECT_EQ(h.error_numbers(), std::vector<int>{c.error});
        EXPECT_FALSE(r.is_open());
        EXPECT_EQ(h.platform().files().open_count(), 0u);
    }

    // Both separators and any letter case reach the same file.
    Headless h(folder.path());
    FieldReader r(h.platform());
    for (const char* path : {"fontok\\abc.lpx", "FONTOK/ABC.LPX"}) {
        r.file_open(path);
        std::int16_t v = 0;
        EXPECT_TRUE(r.file_input_number(v));
        EXPECT_EQ(v, 7);
        r.file_close();
    }
    EXPECT_TRUE(h.dialogs.empty());
}

TEST(FieldReader, OpeningTwiceKeepsTheOpenFile) {
    TempFolder folder;
    folder.write("a.lpx", "1,2");
    folder.write("b.lpx", "9");
    Headless h(folder.path());
    FieldReader r(h.platform());
    r.file_open("a.lpx");
    std::int16_t v = 0;
    ASSERT_TRUE(r.file_input_number(v));
    r.file_open("b.lpx");
    EXPECT_EQ(h.error_numbers(), std::vector<int>{55});
    ASSERT_TRUE(r.file_input_number(v));
    EXPECT_EQ(v, 2);
    EXPECT_EQ(h.platform().files().open_count(), 1u);
}

TEST(FieldReader, ReadsWhileClosedFailWithBadFileNumber) {
    TempFolder folder;
    Headless h(folder.path());
    FieldReader r(h.platform());
    r.file_open("missing.lpx");
    ASSERT_EQ(h.error_numbers(), std::vector<int>{53});
    h.dialogs.clear();

    std::int16_t whole = 5;
    float single = 5;
    std::string name = "kept";
    EXPECT_FALSE(r.file_input_number(whole));
    EXPECT_FALSE(r.file_input_number(single));
    EXPECT_FALSE(r.file_input_string(name));
    EXPECT_EQ(whole, 0);
    EXPECT_EQ(single, 0.0f);
    EXPECT_EQ(name, "kept");
    r.file_close();  // does nothing
    EXPECT_EQ(h.error_numbers(), (std::vector<int>{52, 52, 52}));

    // A record loop whose end test fails ends after its first record.
    h.dialogs.clear();
    int records = 0;
    do {
        std::string a, b;
        (void)(r.file_input_string(a) && r.file_input_string(b));
        ++records;
    } while (!r.file_eof());
    EXPECT_EQ(records, 1);
    EXPECT_EQ(h.error_numbers(), (std::vector<int>{52, 52}));
}

TEST(FieldReader, AFailedFieldEndsItsStepAndTheNextStepReadsOn) {
    TempFolder folder;
    folder.write("f.lpx", "1,1e400,3,4");
    Headless h(folder.path());
    FieldReader r(h.platform());
    r.file_open("f.lpx");
    std::int16_t a = 99, b = 99, c = 99;
    EXPECT_FALSE(r.file_input_number(a) && r.file_input_number(b) && r.file_input_number(c));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(c, 99);
    EXPECT_FALSE(r.file_input_number(a) && r.file_input_number(b) && r.file_input_number(c));
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 4);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(h.error_numbers(), (std::vector<int>{6, 62}));
    // The position stays at the end.
    EXPECT_TRUE(r.file_eof());
    EXPECT_EQ(r.position(), 11u);
}

TEST(FieldReader, ReportsErrorsAtTheCallersLine) {
    TempFolder folder;
    folder.write("f.lpx", "");
    Headless h(folder.path());
    FieldReader r(h.platform());
    r.file_open("f.lpx");
    std::int16_t v = 0;
    const unsigned line = __LINE__ + 1;
    r.file_input_number(v);
    ASSERT_EQ(h.dialogs.size(), 1u);
    EXPECT_EQ(h.dialogs[0].text, error_dialog_text(62, line));
}

TEST(FieldReader, AnsweringNoEndsTheProcessWithTheFileClosed) {
    TempFolder folder;
    folder.write("f.lpx", "x");
    Headless h(folder.path());
    h.answer_dialogs({false});
    FieldReader r(h.platform());
    r.file_open("f.lpx");
    std::string t;
    ASSERT_TRUE(r.file_input_string(t));
    EXPECT_THROW(r.file_input_string(t), ProcessEnded);
    EXPECT_EQ(h.platform().files().open_count(), 0u);
}

}  // namespace
}  // namespace signsim
