/*
 * Checks a queue of answer pieces that fills memory first, then an unnamed file, and at last makes
 * its writer wait. Numbered pieces of equal size are pushed and read back, and the joined text
 * shows that none is lost, doubled or out of order. The budget that the spools draw on is compared
 * with byte counts along the way. Two tests run the writer on a second thread, as a blocked push
 * can end only by a reader or by abandoning the spool. The last two look at the folder the files
 * come from.
 */
#include "platform/http/Spool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "TempFolder.h"

namespace zr::http {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t kPiece = 1000;

// With a one-digit number a piece is 3 + 1000 + 2 = 1005 bytes, which lets the tests state bounds
// as multiples of one piece. From 10 on the head grows by a byte and those sums no longer hold.
// The letter of the body changes with the number, so swapped pieces show in the text.
std::shared_ptr<FramedPiece> Piece(int i) {
    auto piece = std::make_shared<FramedPiece>();
    piece->head = "<" + std::to_string(i) + ">";
    piece->body = std::string(kPiece, static_cast<char>('a' + i % 26));
    piece->tail = "\r\n";
    return piece;
}

std::string Text(const FramedPiece& piece) {
    return piece.head + piece.body + piece.tail;
}

// Everything the spool holds, in the order it gives it.
std::string Drain(Spool& spool) {
    std::string out;
    while (const auto piece = spool.Next()) out += Text(*piece);
    return out;
}

// The last bound, the disk space to leave free, is 0 here, so that how full the machine's disk is
// does not decide where a piece goes.
SpoolBudget::Bounds Bounds(std::size_t answerMemory, std::size_t memory, std::size_t disk) {
    return SpoolBudget::Bounds{answerMemory, memory, disk, 0};
}

class SpoolTest : public ::testing::Test {
  protected:
    std::unique_ptr<SpoolFolder> Folder() const {
        return std::make_unique<SpoolFolder>(folder_.Path());
    }
    std::size_t FilesInFolder() const {
        std::size_t files = 0;
        for ([[maybe_unused]] const auto& entry :
             std::filesystem::directory_iterator(folder_.Path())) {
            ++files;
        }
        return files;
    }

    // Being a member of the fixture, it outlives the budgets and spools that the test bodies
    // create, and is removed after them.
    test::TempFolder folder_;
};

TEST_F(SpoolTest, KeepsAnAnswerInMemoryUpToItsBoundThenInAFileAndGivesItBackInOrder) {
    const std::size_t one = Text(*Piece(0)).size();
    // Only the answer's own bound can be reached: two pieces (2010 bytes) stay in memory and the
    // other four of the six (4020 bytes) go to the file.
    SpoolBudget budget(Bounds(2 * one, 1 << 20, 1 << 20), Folder());
    std::string expected;
    {
        // The inner scope destroys the spool before the budget, so that the last check sees what
        // the budget counts once the spool is gone.
        Spool spool(budget);
        for (int i = 0; i < 6; ++i) {
            ASSERT_TRUE(spool.Push(Piece(i), 1s));
            expected += Text(*Piece(i));
        }
        EXPECT_EQ(spool.Held(), expected.size());
        EXPECT_EQ(spool.InFile(), expected.size() - 2 * one);
        EXPECT_EQ(budget.MemoryUsed(), 2 * one);
        EXPECT_EQ(budget.DiskUsed(), expected.size() - 2 * one);
        // The file has no name: nothing shows in the folder.
        EXPECT_EQ(FilesInFolder(), 0u);

        // Memory freed by the reader takes the next pieces again, behind those in the file.
        std::string got;
        // These two are the pieces held in memory; pieces 2 to 5 are still in the file when piece
        // 6 is pushed, and it has to come out after them.
        for (int i = 0; i < 2; ++i) {
            const auto piece = spool.Next();
            ASSERT_TRUE(piece);
            got += Text(*piece);
        }
        ASSERT_TRUE(spool.Push(Piece(6), 1s));
        expected += Text(*Piece(6));
        got += Drain(spool);
        EXPECT_EQ(got, expected);
        // Read to its end, the file gives its disk back.
        EXPECT_EQ(spool.InFile(), 0u);
        EXPECT_EQ(budget.DiskUsed(), 0u);
        EXPECT_EQ(spool.Held(), 0u);
    }
    EXPECT_EQ(budget.MemoryUsed(), 0u);
}

TEST_F(SpoolTest, TheServersMemoryBoundIsSharedByItsAnswers) {
    const std::size_t one = Text(*Piece(0)).size();
    // Each answer may hold ten pieces but the server only three. The first spool takes two and the
    // second one more, so the second's next piece goes to its file although it is far below its
    // own bound.
    SpoolBudget budget(Bounds(10 * one, 3 * one, 1 << 20), Folder());
    Spool a(budget);
    Spool b(budget);
    ASSERT_TRUE(a.Push(Piece(0), 1s));
    ASSERT_TRUE(a.Push(Piece(1), 1s));
    ASSERT_TRUE(b.Push(Piece(2), 1s));
    ASSERT_TRUE(b.Push(Piece(3), 1s));
    EXPECT_EQ(budget.MemoryUsed(), 3 * one);
    EXPECT_EQ(a.InFile(), 0u);
    EXPECT_EQ(b.InFile(), one);
}

TEST_F(SpoolTest, PastEveryBoundTheWriterWaitsForWhatItWroteBeforeToGoOut) {
    struct Case {
        const char* name;
        bool folder;
        std::size_t disk;
        std::size_t reserve;
    };
    const std::size_t one = Text(*Piece(0)).size();
    const Case cases[] = {
        {"no folder", false, 1 << 20, 0},
        {"the disk bound", true, 2 * one, 0},
        // More than any disk has free.
        {"the free space kept", true, 1 << 20, std::size_t{1} << 62},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpoolBudget budget(SpoolBudget::Bounds{one, 1 << 20, c.disk, c.reserve},
                           c.folder ? Folder() : nullptr);
        Spool spool(budget);
        // Nobody reads: what fits is taken, then the writer gives up after its wait.
        std::string expected;
        int pushed = 0;
        // The limit of ten ends the loop even if no push is ever refused. The roomiest case holds
        // one piece in memory and two on disk, hence fewer than four pushes.
        while (pushed < 10 && spool.Push(Piece(pushed), 100ms)) {
            expected += Text(*Piece(pushed));
            ++pushed;
        }
        EXPECT_LT(pushed, 4);
        EXPECT_EQ(spool.Held(), expected.size());
        // With a reader, it goes on one piece behind it.
        const int first = pushed + 1;
        auto writer = std::async(std::launch::async, [&spool, first] {
            bool ok = true;
            // The push stands before the && so that the remaining pieces are still pushed after
            // one has failed.
            for (int i = first; i < first + 4; ++i) ok = spool.Push(Piece(i), 10s) && ok;
            return ok;
        });
        std::string got;
        // Both conditions are needed: an empty spool may only mean that the writer is between two
        // pieces, and a finished writer may have left pieces to read.
        while (writer.wait_for(0s) != std::future_status::ready || spool.Held() > 0) {
            if (const auto piece = spool.Next()) {
                got += Text(*piece);
            } else {
                std::this_thread::sleep_for(1ms);
            }
        }
        EXPECT_TRUE(writer.get());
        for (int i = first; i < first + 4; ++i) expected += Text(*Piece(i));
        EXPECT_EQ(got, expected);
        EXPECT_LE(budget.DiskUsed(), c.disk);
    }
}

TEST_F(SpoolTest, AbandonedItGivesEverythingBackAndRefusesTheWriter) {
    const std::size_t one = Text(*Piece(0)).size();
    SpoolBudget budget(Bounds(one, 1 << 20, 2 * one), Folder());
    Spool spool(budget);
    // One piece in memory and two on disk use up both bounds, so the fourth push has to wait.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(spool.Push(Piece(i), 1s));
    auto waiting = std::async(std::launch::async, [&spool] { return spool.Push(Piece(3), 10s); });
    // A timeout here shows that the push is still blocked, so abandoning the spool meets a waiting
    // writer.
    EXPECT_EQ(waiting.wait_for(100ms), std::future_status::timeout);
    spool.Abandon();
    EXPECT_FALSE(waiting.get());
    EXPECT_FALSE(spool.Push(Piece(4), 1s));
    EXPECT_EQ(spool.Next(), nullptr);
    EXPECT_EQ(budget.MemoryUsed(), 0u);
    EXPECT_EQ(budget.DiskUsed(), 0u);
}

TEST_F(SpoolTest, ASpoolFileHasNoNameAndOnlyItsOwnerMayReadIt) {
    const SpoolFolder folder(folder_.Path());
    const int fd = folder.OpenFile();
    ASSERT_GE(fd, 0);
    struct stat status {};
    ASSERT_EQ(::fstat(fd, &status), 0);
    ::close(fd);
    // No links means no directory entry: such a file lives only as long as a descriptor to it is
    // open, which is why its status is read before the close.
    EXPECT_EQ(status.st_nlink, 0u);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(FilesInFolder(), 0u);
}

TEST_F(SpoolTest, RefusesAFolderThatIsMissingALinkOrNoFolder) {
    const auto file = folder_.Write("file", "x");
    const auto link = folder_.Path() / "link";
    const auto real = folder_.Path() / "real";
    std::filesystem::create_directory(real);
    // The link leads to a folder that is accepted by itself at the end of the test, so its refusal
    // can only come from its being a link.
    std::filesystem::create_directory_symlink(real, link);
    for (const auto& path : {folder_.Path() / "missing", file, link}) {
        SCOPED_TRACE(path.string());
        try {
            const SpoolFolder refused(path);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            // The message has to name the refused path, so that whoever reads it can tell which
            // folder is meant.
            EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos) << e.what();
        }
    }
    EXPECT_NO_THROW(SpoolFolder{real});
}

}  // namespace
}  // namespace zr::http
