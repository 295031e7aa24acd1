/*
 * Checks the process-wide TktvLog by what it leaves behind: the log file, the level and the text
 * on stderr. The fixture resets that one instance around each test, so a level, a chosen file or
 * an earlier report does not leak into the next. Tests configure the log with SetLog or Herlaad,
 * write through Log or LogData, then read the file back with Inhoud(), which passes it through
 * Regels() to check and strip the stamps. A new file that SetLog starts gets four opening lines,
 * so a test's own lines begin at index 4.
 */
#include "infrastructure/ULog.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "TempMap.h"

namespace zr {
namespace {

using test::TempMap;

// Only the shape counts, not the time: "99:99:99 ! " passes. The length test must come first,
// because substr(8, 3) throws on a text shorter than 8 and the indexing below relies on it too.
bool IsStempel(std::string_view regel) {
    if (regel.size() < 11 || regel.substr(8, 3) != " ! ") return false;
    for (const std::size_t i : {0u, 1u, 3u, 4u, 6u, 7u}) {
        if (regel[i] < '0' || regel[i] > '9') return false;
    }
    return regel[2] == ':' && regel[5] == ':';
}

// The file's lines without their time stamps; every line must carry "HH:NN:SS ! " and CR LF.
std::vector<std::string> Regels(const std::string& inhoud) {
    std::vector<std::string> regels;
    std::size_t begin = 0;
    while (begin < inhoud.size()) {
        const std::size_t einde = inhoud.find("\r\n", begin);
        EXPECT_NE(einde, std::string::npos) << "line without CR LF";
        // Going on with npos would wrap einde + 2 round to 1 and read the same text again without
        // end. The unterminated tail is reported above and left out of the result.
        if (einde == std::string::npos) break;
        const std::string regel = inhoud.substr(begin, einde - begin);
        EXPECT_TRUE(IsStempel(regel)) << regel;
        // A failed EXPECT does not stop the function, so a line too short for a stamp gets here as
        // well; it is kept whole because substr(11) would throw.
        regels.push_back(regel.size() >= 11 ? regel.substr(11) : regel);
        begin = einde + 2;
    }
    return regels;
}

std::string VandaagAlsTekst() {
    return LokaleTijd("%d-%m-%Y");
}

class Log : public ::testing::Test {
  protected:
    void SetUp() override { TktvLog::Instance().Reset(); }
    // Runs before map_ is destroyed, so the log is reset while the test's folder object still
    // exists.
    void TearDown() override { TktvLog::Instance().Reset(); }

    std::string Bestand() const { return (map_.Path() / "zr.log").string(); }
    std::vector<std::string> Inhoud() const { return Regels(map_.Lees("zr.log")); }

    TktvLog& log_ = TktvLog::Instance();
    TempMap map_;
};

TEST_F(Log, OpeningLinesAndLineFormat) {
    log_.SetLog(Bestand(), 3);
    log_.Log(3, "TPublicatieZaroWorker", "maak parser");
    log_.Log(1, "TWebModule", "");
    EXPECT_EQ(Inhoud(), (std::vector<std::string>{
                            "Created New Log File",
                            "Datum " + VandaagAlsTekst(),
                            "TktvLog - DEBUGGER ON " + VandaagAlsTekst(),
                            "TktvLog - ",
                            "TPublicatieZaroWorker - maak parser",
                            "TWebModule - ",
                        }));
}

TEST_F(Log, LevelFilter) {
    // A line is written when its number is not above the level: at 3, "vier" (4) and the first
    // "zeven" (7) are dropped and "drie" is kept; at 7 the second "zeven" passes.
    log_.SetLog(Bestand(), 3);
    log_.Log(4, "S", "vier");
    log_.Log(3, "S", "drie");
    log_.Log(7, "S", "zeven");
    log_.SetLog(Bestand(), 7);
    log_.Log(7, "S", "zeven");
    log_.SetLog(Bestand(), 0);
    log_.Log(1, "S", "uit");
    const std::vector<std::string> regels = Inhoud();
    ASSERT_EQ(regels.size(), 6u);  // four opening lines once, then "drie" and one "zeven"
    EXPECT_EQ(regels[4], "S - drie");
    EXPECT_EQ(regels[5], "S - zeven");
    EXPECT_EQ(log_.Level(), 0);
}

TEST_F(Log, NoFileWithLevelZeroOrMissingFolder) {
    log_.SetLog(Bestand(), 0);
    // A plain "not above the level" test would let 0 through at level 0, so level 0 has to mean
    // off by itself.
    log_.Log(0, "S", "tekst");
    EXPECT_FALSE(std::filesystem::exists(Bestand()));

    const std::string elders = (map_.Path() / "bestaat-niet" / "zr.log").string();
    EXPECT_NO_THROW(log_.SetLog(elders, 3));
    EXPECT_EQ(log_.Level(), 0);
    EXPECT_NO_THROW(log_.Log(1, "S", "tekst"));
    EXPECT_FALSE(std::filesystem::exists(elders));

    // A bare file name without a folder part is refused like a missing folder: no exception, and
    // the level drops to 0.
    EXPECT_NO_THROW(log_.SetLog("zonder-map.log", 3));
    EXPECT_EQ(log_.Level(), 0);
}

TEST_F(Log, LaterSetLogKeepsTheFirstFile) {
    log_.SetLog(Bestand(), 3);
    const std::string tweede = (map_.Path() / "ander.log").string();
    log_.SetLog(tweede, 3);
    log_.Log(1, "S", "regel");
    EXPECT_FALSE(std::filesystem::exists(tweede));
    EXPECT_EQ(Inhoud().back(), "S - regel");
}

TEST_F(Log, AReloadChangesTheLevelAndMovesTheLogToAnotherFile) {
    log_.SetLog(Bestand(), 1);
    log_.Herlaad(Bestand(), 3);  // the same file: only the level changes
    log_.Log(3, "S", "drie");
    const std::string tweede = (map_.Path() / "ander.log").string();
    log_.Herlaad(tweede, 2);
    log_.Log(2, "S", "twee");
    log_.SetLog(Bestand(), 2);  // a call of the earlier configuration keeps the new file
    log_.Log(2, "S", "nog twee");
    // Six lines: the four opening lines from level 1, "drie", and the line that points to the new
    // file. Raising the level on the same file added no second opening.
    const std::vector<std::string> eerste = Inhoud();
    ASSERT_EQ(eerste.size(), 6u);
    EXPECT_EQ(eerste[4], "S - drie");
    EXPECT_EQ(eerste[5], "TktvLog - KOLT.INI reloaded: the log goes on in " + tweede);
    EXPECT_EQ(Regels(map_.Lees("ander.log")),
              (std::vector<std::string>{"Created New Log File", "Datum " + VandaagAlsTekst(),
                                        "TktvLog - DEBUGGER ON " + VandaagAlsTekst(), "TktvLog - ",
                                        "S - twee", "S - nog twee"}));

    // Level 0 ends the log in the file in use, ander.log, although the call names the first file;
    // that one keeps its six lines.
    log_.Herlaad(Bestand(), 0);
    log_.Log(1, "S", "uit");
    EXPECT_EQ(Regels(map_.Lees("ander.log")).back(), "TktvLog - KOLT.INI reloaded: logging is off");
    EXPECT_EQ(Inhoud().size(), 6u);
    EXPECT_EQ(log_.Level(), 0);
}

TEST_F(Log, DeletedFileIsCreatedAgain) {
    log_.SetLog(Bestand(), 3);
    std::filesystem::remove(Bestand());
    log_.Log(2, "S", "weer");
    // Only two opening lines here: the DEBUGGER ON pair comes from SetLog, while a file created
    // again by Log gets just the creation line and the date.
    EXPECT_EQ(Inhoud(), (std::vector<std::string>{"Created New Log File",
                                                  "Datum " + VandaagAlsTekst(), "S - weer"}));
}

TEST_F(Log, ClosingLine) {
    log_.SetLog(Bestand(), 1);
    log_.Afsluiten("koltserver");
    EXPECT_EQ(Inhoud().back(), "koltserver terminated");
    log_.Log(1, "S", "na afsluiten");
    EXPECT_EQ(Inhoud().back(), "koltserver terminated");
    EXPECT_NO_THROW(log_.Afsluiten("koltserver"));  // nothing open: nothing written
}

TEST_F(Log, AFileThatCannotBeWrittenNeverFailsTheCallerAndIsReportedOnce) {
    // A folder in the place of the file passes the check on the parent folder, but cannot be
    // opened for writing.
    std::filesystem::create_directories(map_.Path() / "map.log");
    const std::string bestand = (map_.Path() / "map.log").string();
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(log_.SetLog(bestand, 3));
    for (int i = 0; i < 3; ++i) EXPECT_NO_THROW(log_.Log(1, "S", "tekst"));
    const std::string gemeld = testing::internal::GetCapturedStderr();
    // The first and last match coincide only if the message occurs once in four attempts. Both
    // would also be npos if it were missing, which the next check rules out.
    EXPECT_EQ(gemeld.find("cannot write log file " + bestand), gemeld.rfind("cannot write"))
        << gemeld;
    EXPECT_NE(gemeld.find("cannot write log file " + bestand), std::string::npos) << gemeld;
    // Unlike a missing folder, a failed write leaves the level alone, so later lines try again.
    EXPECT_EQ(log_.Level(), 3);
}

TEST_F(Log, NeverFollowsALinkAndCreatesTheFileForOwnerAndGroupOnly) {
    const std::filesystem::path doel = map_.Path() / "doel";
    // The link's target does not exist, so a log that followed the link would give itself away by
    // creating it.
    std::filesystem::create_symlink(doel, Bestand());
    testing::internal::CaptureStderr();
    log_.SetLog(Bestand(), 3);
    log_.Log(1, "S", "tekst");
    const std::string gemeld = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(std::filesystem::exists(doel));
    EXPECT_NE(gemeld.find("symbolic link"), std::string::npos) << gemeld;

    // Removes the link, not its target. The next line then creates a regular file without a new
    // SetLog.
    std::filesystem::remove(Bestand());
    log_.Log(1, "S", "tekst");
    EXPECT_EQ(Inhoud().back(), "S - tekst");
    const auto rechten = std::filesystem::status(Bestand()).permissions();
    EXPECT_EQ(rechten & std::filesystem::perms::others_all, std::filesystem::perms::none);
    EXPECT_EQ(rechten & std::filesystem::perms::group_write, std::filesystem::perms::none);
}

TEST_F(Log, AFolderEveryoneMayWriteWithoutTheStickyBitSwitchesLoggingOff) {
    using std::filesystem::perms;
    const std::filesystem::path open = map_.Path() / "open";
    std::filesystem::create_directories(open);
    const std::string bestand = (open / "zr.log").string();
    // Set explicitly because the umask may have narrowed the rights create_directories gave.
    std::filesystem::permissions(open, perms::all);
    EXPECT_NE(TktvLog::StartProblem(bestand, 3).find("sticky"), std::string::npos);
    testing::internal::CaptureStderr();
    log_.SetLog(bestand, 3);
    log_.SetLog(bestand, 3);
    log_.Log(1, "S", "tekst");
    const std::string gemeld = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log_.Level(), 0);
    EXPECT_FALSE(std::filesystem::exists(bestand));
    EXPECT_NE(gemeld.find(open.string()), std::string::npos) << gemeld;
    EXPECT_EQ(gemeld.find("sticky"), gemeld.rfind("sticky")) << "reported once: " << gemeld;

    std::filesystem::permissions(open, perms::all | perms::sticky_bit);
    EXPECT_EQ(TktvLog::StartProblem(bestand, 3), "");
    // The same path is accepted once the sticky bit is set, without a Reset in between; the
    // opening lines alone create the file.
    log_.SetLog(bestand, 3);
    EXPECT_EQ(log_.Level(), 3);
    EXPECT_TRUE(std::filesystem::exists(bestand));
}

TEST_F(Log, TellsWhatKeepsTheLogFromBeingWrittenAtStart) {
    EXPECT_EQ(TktvLog::StartProblem(Bestand(), 0), "");
    EXPECT_EQ(TktvLog::StartProblem(Bestand(), 3), "");
    const std::string elders = (map_.Path() / "weg" / "zr.log").string();
    EXPECT_NE(TktvLog::StartProblem(elders, 3).find(elders), std::string::npos);
    EXPECT_NE(TktvLog::StartProblem(elders, 3).find("No such file"), std::string::npos);
    // create_symlink throws if the path exists, so this also shows that StartProblem left no file
    // behind.
    std::filesystem::create_symlink(map_.Path() / "doel", Bestand());
    EXPECT_NE(TktvLog::StartProblem(Bestand(), 3).find("symbolic link"), std::string::npos);
}

TEST_F(Log, AnotherProcessWritingToTheFileStartsWithTheDate) {
    log_.SetLog(Bestand(), 3);
    // Reset makes the instance forget its file, as a new process would. The second SetLog finds
    // the file present and adds three lines, the date and the DEBUGGER ON pair, without a creation
    // line: 4 + 3 = 7.
    log_.Reset();
    log_.SetLog(Bestand(), 3);
    const std::vector<std::string> regels = Inhoud();
    ASSERT_EQ(regels.size(), 7u);
    EXPECT_EQ(regels[4], "Datum " + VandaagAlsTekst());
    EXPECT_EQ(regels[5].rfind("TktvLog - DEBUGGER ON", 0), 0u);
}

TEST(EscapeLogData, KeepsEveryTextOnItsLineAndCutsLongOnes) {
    // Control characters are escaped, but backslashes and UTF-8 bytes stay as they are, so a
    // literal "\n" looks the same as an escaped line feed. The length 17 keeps the text after the
    // NUL.
    const std::pair<std::string, std::string> cases[] = {
        {"2009-01-01", "2009-01-01"},
        {"a\r\n20:00:00 ! TPublicatieZaroWorker - FORGED",
         "a\\r\\n20:00:00 ! TPublicatieZaroWorker - FORGED"},
        {std::string("nul\0tab\tesc\x1b del\x7f", 17), "nul\\x00tab\\x09esc\\x1B del\\x7F"},
        {"caf\xc3\xa9 \\n", "caf\xc3\xa9 \\n"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(EscapeLogData(text), expected);
    EXPECT_EQ(EscapeLogData("abcdef", 4), "abcd ... (6 bytes in all)");
    // A cut never splits a UTF-8 sequence.
    EXPECT_EQ(EscapeLogData("ab\xc3\xa9", 3), "ab ... (4 bytes in all)");
    // The limit bounds the text that is kept, not the result: the suffix comes on top of it.
    EXPECT_EQ(EscapeLogData(std::string(kLogDataLimit + 1, 'x')).size(),
              kLogDataLimit + std::string(" ... (65537 bytes in all)").size());
}

TEST_F(Log, LogDataWritesOneEscapedLine) {
    log_.SetLog(Bestand(), 4);
    log_.LogData(4, "S", "x\r\n20:00:00 ! FORGED");
    log_.LogData(5, "S", "filtered");
    EXPECT_EQ(Inhoud().back(), "S - x\\r\\n20:00:00 ! FORGED");
    EXPECT_EQ(Inhoud().size(), 5u);
}

TEST_F(Log, ConcurrentLinesStayWhole) {
    log_.SetLog(Bestand(), 3);
    constexpr int kThreads = 8;
    constexpr int kRegels = 100;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this, t] {
            // Each thread repeats its own letter, so T2 writes 200 times "c" and a mixed line
            // shows.
            const std::string tekst(200, static_cast<char>('a' + t));
            for (int i = 0; i < kRegels; ++i) log_.Log(3, "T" + std::to_string(t), tekst);
        });
    }
    for (auto& t : threads) t.join();
    const std::vector<std::string> regels = Inhoud();
    ASSERT_EQ(regels.size(), 4u + kThreads * kRegels);
    for (std::size_t i = 4; i < regels.size(); ++i) {
        // One digit is enough for the thread number as long as kThreads is at most 10. The order
        // between threads is not checked.
        const int t = regels[i][1] - '0';
        EXPECT_EQ(regels[i], "T" + std::to_string(t) + " - " + std::string(200, 'a' + t));
    }
}

TEST_F(Log, ConcurrentSetLogAndLog) {
    // No SetLog comes first, so the threads compete to open the log; 4 x 50 lines must follow a
    // single opening.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([this] {
            for (int i = 0; i < 50; ++i) {
                log_.SetLog(Bestand(), 3);
                log_.Log(1, "S", "x");
            }
        });
    }
    for (auto& t : threads) t.join();
    const std::vector<std::string> regels = Inhoud();
    ASSERT_EQ(regels.size(), 4u + 200u);  // the opening lines exactly once
    EXPECT_EQ(regels[2].rfind("TktvLog - DEBUGGER ON ", 0), 0u);
}

}  // namespace
}  // namespace zr
