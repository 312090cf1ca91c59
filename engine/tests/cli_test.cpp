// bwengine, the command-line front of the C interface: output and exit status.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "bramwick_engine.h"
#include "xfa_fixture.h"

using namespace bwtest;

namespace {

// The CLI is built into the same folder as this test program.
std::string cli() {
    // Finds bwengine next to the running test program through the Linux /proc/self/exe link, so
    // the result does not depend on the working directory.
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "bwengine").string();
}

// Wraps s in single quotes for the shell; an embedded quote becomes '\'' (close, escaped quote,
// reopen), so it's turns into 'it'\''s'.
std::string quote(const std::string &s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// status holds the CLI's exit code, or -1 when popen failed or the child did not exit normally;
// out holds everything it wrote on standard output.
struct Outcome {
    int status;
    std::string out;
};

// Runs a shell command line with stderr discarded.
Outcome run(const std::string &command) {
    // Starts at -1 so a failed popen reports a status that no test expects.
    Outcome r{-1, {}};
    // Standard error is discarded so only standard output is compared; the test with the case
    // table captures standard error in a file instead.
    FILE *p = popen((command + " 2>/dev/null").c_str(), "r");
    if (!p) return r;
    std::array<char, 65536> buf;
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    int status = pclose(p);
    // A child killed by a signal yields -1 rather than an exit code, so a crash never matches an
    // expected status.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Copies an engine answer and releases it with bw_free; a null answer becomes "", giving the text
// the CLI output is compared with.
std::string answer_of(char *answer) {
    std::string s = answer ? answer : "";
    bw_free(answer);
    return s;
}

class Cli : public ::testing::Test {
  protected:
    // Stops each test with a build hint when the binary is absent, instead of letting every run
    // fail in the shell.
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(cli())) << cli() << " is missing: build the bwengine-cli target";
    }
};

}  // namespace

TEST_F(Cli, WrongUsageExitsWithTwo) {
    const std::string pdf = quote(form_path("imm5257e.pdf"));
    // Each argument list has a wrong count or an unknown or incomplete command; every one must
    // exit with 2 and print nothing on standard output.
    for (const std::string &args : std::vector<std::string>{"", "nonsense " + pdf, "dump", "dump " + pdf + " extra", "fill " + pdf + " x",
                                   "fill a b c d", "schema", "work-location-lov", "validate", "pdf-lines",
                                   "pdf-marked-lines"}) {
        SCOPED_TRACE(args);
        Outcome r = run(quote(cli()) + " " + args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
    }
    // With no arguments and standard error merged into the pipe, the first line read is the usage
    // text, which the loop above showed is not on standard output.
    FILE *p = popen((quote(cli()) + " 2>&1").c_str(), "r");
    ASSERT_NE(p, nullptr);
    char line[256] = {};
    ASSERT_NE(std::fgets(line, sizeof line, p), nullptr);
    pclose(p);
    // rfind with position 0 is a starts-with test.
    EXPECT_EQ(std::string(line).rfind("usage: bwengine", 0), 0u);
}

TEST_F(Cli, PrintsTheEngineAnswerAndALineFeed) {
    const std::string a = form_path("imm5257e.pdf"), b = form_path("imm1295e.pdf");
    Outcome dump = run(quote(cli()) + " dump " + quote(a));
    EXPECT_EQ(dump.status, 0);
    // The CLI prints exactly the C function's answer followed by one line feed.
    EXPECT_EQ(dump.out, answer_of(bw_dump(a.c_str())) + "\n");

    Outcome lov = run(quote(cli()) + " work-location-lov " + quote(b));
    EXPECT_EQ(lov.status, 0);
    EXPECT_EQ(lov.out, answer_of(bw_work_location_lov(b.c_str())) + "\n");

    Outcome missing = run(quote(cli()) + " dump /no/such/form.pdf");
    EXPECT_EQ(missing.status, 1);
    // A failed call still prints the error envelope on standard output, but exits with 1.
    EXPECT_EQ(missing.out, answer_of(bw_dump("/no/such/form.pdf")) + "\n");
    EXPECT_EQ(missing.out.rfind("{\"error\":", 0), 0u);
}

TEST_F(Cli, FillReadsItsDataFromAFileOrStandardInput) {
    TempDir dir;
    const std::string in = form_path("imm5257e.pdf"), out = (dir.path / "out.pdf").string();
    // "{" is truncated JSON, so the fill fails at parsing with the same message wherever the data
    // came from.
    const std::string data_file = dir.write("data.json", "{");
    const std::string base = quote(cli()) + " fill " + quote(in) + " " + quote(out) + " ";

    Outcome from_file = run(base + quote(data_file));
    EXPECT_EQ(from_file.status, 1);
    EXPECT_EQ(from_file.out, answer_of(bw_fill(in.c_str(), out.c_str(), "{")) + "\n");
    EXPECT_NE(from_file.out.find("data 不是合法 JSON: "), std::string::npos);

    // A data argument of "-" reads standard input; printf feeds the same bad text, so the answer
    // must match the file case byte for byte.
    Outcome from_stdin = run("printf '{' | " + base + "-");
    EXPECT_EQ(from_stdin.status, 1);
    EXPECT_EQ(from_stdin.out, from_file.out);

    Outcome unreadable = run(base + quote((dir.path / "absent.json").string()));
    EXPECT_EQ(unreadable.status, 1);
    // Checked after all three runs, so none of them may have created the output PDF.
    EXPECT_FALSE(std::filesystem::exists(out));
}

// Arguments that are folders, missing or not PDFs, and an answer that cannot be written: exit 1
// with a message on standard error, never a crash or a success.
TEST_F(Cli, BadArgumentsAndFailedWritesFailWithAMessage) {
    TempDir dir;
    const std::string form = form_path("imm5257e.pdf"), folder = dir.path.string();
    const std::string text = dir.write("notes.txt", "not a pdf"), data = dir.write("d.json", "{}");
    const std::string out = (dir.path / "out.pdf").string();
    struct Case {
        std::string args;
        int status;
        std::string message;  // part of what it says (the error envelope on standard output, or standard error)
        // /dev/full makes every write fail, so the answer cannot be written and the CLI must
        // report it with status 1.
        bool fullDisk = false;  // standard output is a device that is always full
    } cases[] = {
        {"fill " + quote(form) + " " + quote(out) + " " + quote(folder), 1, "Is a directory"},
        {"fill " + quote(form) + " " + quote(out) + " " + quote(folder + "/missing.json"), 1, "No such file"},
        {"fill " + quote(folder) + " " + quote(out) + " " + quote(data), 1, "Is a directory"},
        {"dump " + quote(folder), 1, "Is a directory"},
        {"schema " + quote(folder + "/missing.pdf"), 1, "No such file"},
        {"validate " + quote(text), 1, "error"},
        {"info " + quote(text), 1, "不是 PDF 文件"},
        {"schema " + quote(form), 1, "cannot write the answer", true},
        {"--help", 0, ""},
        {"frobnicate", 2, "usage"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args);
        const std::string errFile = (dir.path / "err.txt").string(), outFile = (dir.path / "out.txt").string();
        const std::string to = c.fullDisk ? std::string("/dev/full") : quote(outFile);
        // Clears the previous case's output so its text is not read again.
        std::filesystem::remove(outFile);
        // The trailing echo $? prints the CLI's own exit status on the pipe, since pclose would
        // only report the status of echo.
        FILE *p = popen((quote(cli()) + " " + c.args + " >" + to + " 2>" + quote(errFile) + "; echo $?").c_str(), "r");
        ASSERT_NE(p, nullptr);
        char buf[32] = {};
        const size_t n = std::fread(buf, 1, sizeof buf - 1, p);
        pclose(p);
        EXPECT_EQ(std::atoi(std::string(buf, n).c_str()), c.status);
        // The message may sit in the error envelope on standard output or on standard error, so
        // both are searched as one text.
        const std::string err = read_bytes(errFile), said = read_bytes(outFile) + err;
        // A successful case must write nothing on standard error.
        if (c.status == 0) EXPECT_TRUE(err.empty()) << err;
        else EXPECT_NE(said.find(c.message), std::string::npos) << said;
    }
    // Asked for by name, help prints the usage on standard output, unlike wrong usage.
    EXPECT_NE(run(quote(cli()) + " help").out.find("usage: bwengine"), std::string::npos);  // usage on stdout
    EXPECT_NE(run(quote(cli()) + " --version").out.find("(QuickJS-ng 0."), std::string::npos);
}
