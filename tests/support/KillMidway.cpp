/*
 * Runs the work in a forked child whose callback writes one byte down a pipe and then pauses
 * forever; the parent waits on that byte, kills the child and reaps it.
 */
#include "support/KillMidway.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

bool KillMidway(const std::function<void(const std::function<void()> &)> &work)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        try {
            work([&] {
                const char c = 'k';
                if (write(fds[1], &c, 1) == 1)
                    for (;;)
                        pause();
            });
        } catch (...) {
        }
        _exit(0);
    }
    // The parent closes its write end first, so a child that returns or throws without calling
    // back ends the read with end of file instead of blocking.
    close(fds[1]);
    char c = 0;
    const bool reached = read(fds[0], &c, 1) == 1;
    if (reached)
        kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    close(fds[0]);
    return reached && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}
