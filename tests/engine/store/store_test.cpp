// [store] typed values, flushing, durability across a killed process, files that are not a
// store, and disks that refuse writes.
#include "engine/store/store.h"
#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace sl {
namespace {

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir =
            std::filesystem::temp_directory_path() / ("sl-store-" + std::to_string(getpid()) + "-" +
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
    EXPECT_EQ(a.getInt("coins"), 7);  // the game reads its value while the writer works
    EXPECT_TRUE(a.flush());           // nothing pending: no commit
    EXPECT_EQ(a.commitCount(), 1u);
    EXPECT_TRUE(a.waitUntilWritten());
    EXPECT_EQ(a.writtenCount(), 1u);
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

// A child process writes and flushes as fast as it can and reports each round the writer has
// committed (from the commit hook) through a pipe; it is killed without warning at a random
// moment, 200 times. Every round it reported must be in the file afterwards, and the file must
// open cleanly.
TEST_F(StoreTest, AKilledProcessLosesNoReportedCommit) {
    std::mt19937 random(20261223);
    int lastReported = -1;
    for (int attempt = 0; attempt < 200; ++attempt) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            log::setLevel(log::Level::Off);
            const int base = lastReported + 1;
            Store s(path);
            // Round base + n - 1 is the n-th flush of this process.
            s.setCommitHook([&](uint64_t written) {
                int round = base + static_cast<int>(written) - 1;
                if (write(fds[1], &round, sizeof round) != sizeof round) _exit(4);
            });
            for (int round = base;; ++round) {
                for (int k = 0; k < 20; ++k) s.setInt("k" + std::to_string(k), round);
                s.setInt("round", round);
                s.flush();
                s.setInt("unflushed", round);  // never flushed: may be lost
            }
        }
        close(fds[1]);
        // Wait for the first commit, so every kill finds the writer busy, then kill at a random
        // moment in the next few milliseconds.
        int round = -1;
        if (read(fds[0], &round, sizeof round) == sizeof round) lastReported = round;
        usleep(std::uniform_int_distribution<useconds_t>(0, 3000)(random));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        // Drain rounds reported before the kill landed.
        while (read(fds[0], &round, sizeof round) == sizeof round) lastReported = round;
        close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child ended on its own: " << status;

        log::Capture capture;
        Store s(path);
        ASSERT_FALSE(capture.contains("moved aside")) << "a kill must never corrupt the file";
        ASSERT_GE(s.getInt("round"), lastReported) << "kill " << attempt;
        for (int k = 0; k < 20; ++k) ASSERT_GE(s.getInt("k" + std::to_string(k)), lastReported);
    }
    EXPECT_GT(lastReported, 200);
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
    EXPECT_TRUE(s.waitUntilWritten());
    EXPECT_EQ(Store(path).getInt("coins"), 50);
}

void runSql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* msg = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg), SQLITE_OK) << (msg ? msg : "");
    sqlite3_free(msg);
    sqlite3_close(db);
}

// Files another program wrote: rows a store never writes are skipped, a table a store cannot
// write to is moved aside like a damaged file (else every save would fail, every run).
TEST_F(StoreTest, ATableOfAnotherProgramIsReadWhereItCanBeAndMovedAsideWhereItCannot) {
    struct Case {
        const char* what;
        const char* sql;
        bool movedAside;
        int coins;  // read back at open
    };
    const Case cases[] = {
        {"a NULL key and an unknown type",
         "CREATE TABLE kv(key, type, value); INSERT INTO kv VALUES(NULL, 1, 5);"
         "INSERT INTO kv VALUES('coins', 1, 7); INSERT INTO kv VALUES('x', 9, 1);",
         false, 7},
        {"other column names", "CREATE TABLE kv(name TEXT PRIMARY KEY, v INTEGER); INSERT INTO kv VALUES('coins', 7);",
         true, 0},
        {"a number as key", "CREATE TABLE kv(key INTEGER PRIMARY KEY, type INTEGER, value);", true, 0},
        {"a fourth column", "CREATE TABLE kv(key TEXT PRIMARY KEY, type INTEGER, value, extra NOT NULL);", true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        runSql(path, c.sql);
        {
            log::Capture capture;
            Store s(path);
            EXPECT_EQ(capture.contains("moved aside"), c.movedAside);
            EXPECT_EQ(std::filesystem::exists(path + ".corrupt-1"), c.movedAside);
            EXPECT_EQ(s.getInt("coins"), c.coins);
            s.setInt("coins", 40);
            s.flush();
            EXPECT_TRUE(s.waitUntilWritten());
        }
        EXPECT_EQ(Store(path).getInt("coins"), 40);
    }
}

// Another connection holds the write lock: the save is refused after the busy wait, the game
// reads its values from memory, one line says so, and the next save after the lock is gone
// writes everything.
TEST_F(StoreTest, ALockedFileKeepsTheValuesAndIsWrittenAtTheNextSave) {
    {
        Store s(path);
        s.setInt("coins", 5);
    }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    log::Capture capture;
    Store s(path);
    EXPECT_EQ(s.getInt("coins"), 5);
    s.setInt("coins", 8);
    s.flush();
    EXPECT_FALSE(s.waitUntilWritten());
    EXPECT_FALSE(s.flush()) << "the refusal is reported";
    EXPECT_EQ(s.getInt("coins"), 8);
    EXPECT_EQ(capture.count("cannot be written just now"), 1u);
    EXPECT_FALSE(capture.contains("moved aside"));
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    s.setInt("levelSelected", 2);
    s.flush();
    EXPECT_TRUE(s.waitUntilWritten());
    EXPECT_TRUE(capture.contains("is written again"));
    Store reopened(path);
    EXPECT_EQ(reopened.getInt("coins"), 8);
    EXPECT_EQ(reopened.getInt("levelSelected"), 2);
}

// A full disk: a profile in rollback-journal mode (as an older build left it) cannot switch to
// WAL when no byte may be written. It is read and kept, not moved aside; the game plays on from
// memory; once space returns the next save writes everything. Runs in a child, whose file
// size limit stands in for the full disk.
TEST_F(StoreTest, AFullDiskKeepsTheProfileAndWritesItOnceThereIsSpace) {
    runSql(path,
           "PRAGMA journal_mode=DELETE; CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
           "value NOT NULL); INSERT INTO kv VALUES('coins', 1, 5);");
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit full{0, RLIM_INFINITY};
        if (setrlimit(RLIMIT_FSIZE, &full) != 0) _exit(10);
        int code = 0;
        {
            log::Capture capture;
            Store s(path);
            if (s.getInt("coins") != 5)
                code = 11;
            else if (capture.contains("moved aside"))
                code = 12;
            s.setInt("coins", 9);
            s.flush();
            if (code == 0 && s.waitUntilWritten()) code = 13;
            s.setInt("levelSelected", 3);
            s.flush();
            s.waitUntilWritten();
            if (code == 0 && capture.count("cannot be written just now") != 1) code = 14;
            if (code == 0 && s.getInt("coins") != 9) code = 15;
            rlimit space{RLIM_INFINITY, RLIM_INFINITY};
            setrlimit(RLIMIT_FSIZE, &space);
            s.setInt("gun2Purchased", 1);
            s.flush();
            if (code == 0 && !s.waitUntilWritten()) code = 16;
        }
        _exit(code);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "see the codes in the child";
    EXPECT_FALSE(std::filesystem::exists(path + ".corrupt-1"));
    Store s(path);
    EXPECT_EQ(s.getInt("coins"), 9);
    EXPECT_EQ(s.getInt("levelSelected"), 3);
    EXPECT_EQ(s.getInt("gun2Purchased"), 1);
}

}  // namespace
}  // namespace sl
