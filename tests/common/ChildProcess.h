// Running a piece of a test in a child process, which may change its user
// or its mounts, or be killed halfway through a save, without touching the
// test's own process.
#pragma once

#include <gtest/gtest.h>

#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <functional>
#include <string>

#include "platform/rtl/AtomicSave.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox::test {

// Body's answer in a child: "" when it passed, "skip: why" when the machine
// does not allow the set-up, or what went wrong.
using TChildBody = std::function<std::string()>;

namespace child_detail {
inline std::string Run(const TChildBody& Body) {
  try {
    return Body();
  } catch (const Exception& e) {
    return "unexpected exception: " + StringToUtf8(e.Message());
  } catch (const std::exception& e) {
    return std::string("unexpected exception: ") + e.what();
  }
}

inline void Answer(int Fd, const std::string& Text) {
  const ssize_t written = ::write(Fd, Text.data(), Text.size());
  ::_exit(written == static_cast<ssize_t>(Text.size()) ? 0 : 1);
}

inline std::string ReadAll(int Fd) {
  std::string text;
  char buf[512];
  for (ssize_t n; (n = ::read(Fd, buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  return text;
}
}  // namespace child_detail

// Runs Body in a child process and answers what it answered.
inline std::string InChild(const TChildBody& Body) {
  int fds[2];
  if (::pipe(fds) != 0) return "skip: no pipe";
  const pid_t pid = ::fork();
  if (pid < 0) return "skip: no fork";
  if (pid == 0) {
    ::close(fds[0]);
    child_detail::Answer(fds[1], child_detail::Run(Body));
  }
  ::close(fds[1]);
  const std::string result = child_detail::ReadAll(fds[0]);
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child failed: " + result;
  return result;
}

// Runs Body, which saves a file, in a child process and kills the child
// with SIGKILL once the save has written its first bytes: "" when it was
// killed there, else what went wrong.
inline std::string KilledMidSave(const TChildBody& Body) {
  int fds[2];
  if (::pipe(fds) != 0) return "no pipe";
  const pid_t pid = ::fork();
  if (pid < 0) return "no fork";
  if (pid == 0) {
    ::close(fds[0]);
    const int out = fds[1];
    SetAtomicSaveProbe([out] {
      if (::write(out, "!", 1) == 1)
        for (;;) ::pause();
    });
    child_detail::Answer(out, "the save was not killed: " + child_detail::Run(Body));
  }
  ::close(fds[1]);
  char mark = 0;
  const bool reached = ::read(fds[0], &mark, 1) == 1 && mark == '!';
  if (reached) ::kill(pid, SIGKILL);
  const std::string rest = child_detail::ReadAll(fds[0]);
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!reached) return mark == 0 ? "the child ended before it saved" : mark + rest;
  if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) return "the child was not killed: " + rest;
  return "";
}

// In a child: drops root for the user nobody, since root passes every
// permission check. "" when done (or not root), else why not.
inline std::string BecomeNobody() {
  if (::geteuid() != 0) return "";
  if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
    return "skip: running as root, which ignores permissions, and cannot become nobody";
  return "";
}

// In a child: mounts a tmpfs of Size bytes on Dir that only this process
// sees. "" when done, else why not.
inline std::string MountSmallTmpfs(const std::string& Dir, size_t Size) {
  const std::string options = "size=" + std::to_string(Size);
  if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount("tmpfs", Dir.c_str(), "tmpfs", 0, options.c_str()) != 0)
    return std::string("skip: cannot mount a small tmpfs here (needs root): ") + std::strerror(errno);
  return "";
}

}  // namespace kelbox::test

#define EXPECT_CHILD_PASSES(result)                               \
  do {                                                            \
    const std::string r_ = (result);                              \
    if (r_.rfind("skip: ", 0) == 0) GTEST_SKIP() << r_.substr(6); \
    EXPECT_EQ(r_, "");                                            \
  } while (false)
