// [store] typed values, flushing, durability across a killed process, and a corrupt file.
#include "engine/core/log.h"
#include "engine/store/store.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace sl {
namespace {

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("sl-store-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        path = (dir / "profile.db").string();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
    std::string path;
};

TEST_F(StoreTest, MissingKeysReadZeroAndTypesAreKept) {
    Store s(path);
    EXPECT_EQ(s.getInt("Level11Locked"), 0);
    EXPECT_EQ(s.getFloat("Level1Time"), 0.0f);
    EXPECT_EQ(s.getString("name"), "");
    EXPECT_FALSE(s.has("coins"));
    s.setInt("coins", 50);
    s.setFloat("Level1Time", 65.0f);
    s.setString("com.example.game", "x");
    EXPECT_TRUE(s.has("coins"));  // pending writes are visible at once
    EXPECT_EQ(s.getInt("coins"), 50);
    EXPECT_EQ(s.getFloat("coins"), 0.0f);  // another type reads as missing
    EXPECT_EQ(s.getInt("Level1Time"), 0);
    EXPECT_EQ(s.getFloat("Level1Time"), 65.0f);
    s.remove("com.example.game");
    EXPECT_FALSE(s.has("com.example.game"));
}

TEST_F(StoreTest, WritesReachTheFileOnlyWhenFlushed) {
    Store a(path);
    a.setInt("coins", 7);
    {
        Store b(path);
        EXPECT_FALSE(b.has("coins"));
    }
    EXPECT_TRUE(a.flush());
    EXPECT_EQ(a.commitCount(), 1u);
    EXPECT_TRUE(a.flush());  // nothing pending: no commit
    EXPECT_EQ(a.commitCount(), 1u);
    Store c(path);
    EXPECT_EQ(c.getInt("coins"), 7);
}

TEST_F(StoreTest, KeysAreDataNotSql) {
    const std::string nasty = "x'); DROP TABLE kv; --";
    {
        Store s(path);
        s.setInt(nasty, 1);
        s.setInt("coins", 3);
        s.flush();
    }
    Store s(path);
    EXPECT_EQ(s.getInt(nasty), 1);
    EXPECT_EQ(s.getInt("coins"), 3);
}

TEST_F(StoreTest, DestructionFlushesWhatIsPending) {
    {
        Store s(path);
        s.setInt("levelSelected", 4);
    }
    EXPECT_EQ(Store(path).getInt("levelSelected"), 4);
}

// A child process writes and flushes in a loop and reports each flushed round through a pipe;
// it is killed without warning at a different point each time. Every round it reported must
// be in the file afterwards, and the file must open cleanly.
TEST_F(StoreTest, AKilledProcessLosesNoFlushedWrite) {
    int lastReported = -1;
    for (int attempt = 0; attempt < 6; ++attempt) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            log::setLevel(log::Level::Off);
            Store s(path);
            for (int round = lastReported + 1;; ++round) {
                for (int k = 0; k < 20; ++k) s.setInt("k" + std::to_string(k), round);
                s.setInt("round", round);
                if (!s.flush()) _exit(3);
                if (write(fds[1], &round, sizeof round) != sizeof round) _exit(4);
                s.setInt("unflushed", round);  // never flushed: may be lost
            }
        }
        close(fds[1]);
        int got = 0, round = -1;
        while (got < 3 + attempt * 7 && read(fds[0], &round, sizeof round) == sizeof round) {
            lastReported = round;
            ++got;
        }
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        // Drain rounds reported before the kill landed.
        while (read(fds[0], &round, sizeof round) == sizeof round) lastReported = round;
        close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child ended on its own: " << status;

        log::Capture capture;
        Store s(path);
        EXPECT_FALSE(capture.contains("moved aside")) << "a kill must never corrupt the file";
        EXPECT_GE(s.getInt("round"), lastReported);
        for (int k = 0; k < 20; ++k) EXPECT_GE(s.getInt("k" + std::to_string(k)), lastReported);
    }
}

TEST_F(StoreTest, ACorruptFileIsMovedAsideAndAFreshStoreStarts) {
    {
        std::ofstream f(path, std::ios::binary);
        f << "SQLite format 3" << std::string(4096, '\x5a');
    }
    log::Capture capture;
    Store s(path);
    EXPECT_TRUE(capture.contains("moved aside"));
    EXPECT_TRUE(std::filesystem::exists(path + ".corrupt-1"));
    EXPECT_FALSE(s.has("coins"));
    s.setInt("coins", 50);
    EXPECT_TRUE(s.flush());
    EXPECT_EQ(Store(path).getInt("coins"), 50);
}

}  // namespace
}  // namespace sl
