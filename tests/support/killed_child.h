// Runs code in a child process and kills it without warning (SIGKILL) once it reports through
// a pipe, optionally some microseconds later: how a test proves that what was flushed survives
// the app being killed at any moment.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

namespace sl::test {

struct KilledChild {
    bool killed = false;    // ended by the kill, not on its own
    bool reported = false;  // the child reported before it died
};

// In the child: tells the parent that the moment to kill has come.
inline void reportToParent(int fd) {
    const char c = 1;
    if (write(fd, &c, 1) != 1) _exit(4);
}

// Forks; the child runs `body(reportFd)` (which must not return). The parent waits for the
// first report (or the child's end), waits `delayMicros`, then kills it and reaps it.
inline KilledChild killAfterReport(const std::function<void(int)>& body, unsigned delayMicros = 0) {
    KilledChild out;
    int fds[2];
    if (pipe(fds) != 0) return out;
    const pid_t pid = fork();
    if (pid < 0) return out;
    if (pid == 0) {
        close(fds[0]);
        body(fds[1]);
        _exit(5);
    }
    close(fds[1]);
    char c = 0;
    out.reported = read(fds[0], &c, 1) == 1;
    if (delayMicros) usleep(delayMicros);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    close(fds[0]);
    out.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    return out;
}

}  // namespace sl::test
