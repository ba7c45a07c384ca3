#pragma once
// Black-box tests of the built programs: each run gets a fresh temporary
// working directory, a given standard input (closed after it, so the program
// sees the end of input), a watchdog, and hands back standard output, standard
// error, how the program ended and the files it left behind.
//
//   BlackBoxDir dir;                                  // removed at scope end
//   dir.write("bookc.bin", keys);
//   BlackBoxResult r = runProgram(dir, ZERDO_BINARY, {"-h", "16"}, "xboard\nquit\n");
//   EXPECT_TRUE(r.exitedWith(0)) << r.describe();
//   EXPECT_NE(r.files["game.001"].find("entree: quit"), std::string::npos);
//
// ZERDO_BINARY, ZERDO_PERFT_BINARY and ZERDO_BENCH_BINARY (when built) are the
// programs' paths, defined by the build. Temporary directories go under
// $ZERDO_TMPDIR (created when missing) or /tmp; ZERDO_KEEP_TMP=1 keeps them.
// ZERDO_BLACKBOX_TIMEOUT overrides the default watchdog, in seconds.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace blackbox {

inline double defaultTimeoutSeconds() {
  const char* text = std::getenv("ZERDO_BLACKBOX_TIMEOUT");
  double seconds = text ? std::atof(text) : 0;
  return seconds > 0 ? seconds : 120.0;
}

inline bool keepTemporaryFiles() {
  const char* keep = std::getenv("ZERDO_KEEP_TMP");
  return keep && *keep && std::strcmp(keep, "0") != 0;
}

// mkdir -p, for the base directory that the build names.
inline void makeDirectories(const std::string& path) {
  for (size_t i = 1; i <= path.size(); i++) {
    if (i == path.size() || path[i] == '/') mkdir(path.substr(0, i).c_str(), 0755);
  }
}

inline void removeTree(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    chmod(path.c_str(), 0755);
    if (DIR* d = opendir(path.c_str())) {
      while (dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        removeTree(path + "/" + e->d_name);
      }
      closedir(d);
    }
    rmdir(path.c_str());
  } else {
    unlink(path.c_str());
  }
}

// A fresh directory named PREFIX-XXXXXX under $ZERDO_TMPDIR (created when
// missing) or /tmp; empty when it cannot be made.
inline std::string makeTemporaryDirectory(const std::string& prefix) {
  const char* base = std::getenv("ZERDO_TMPDIR");
  std::string root = base && *base ? base : "/tmp";
  makeDirectories(root);
  std::string pattern = root + "/" + prefix + "-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  return mkdtemp(name.data()) ? std::string(name.data()) : std::string();
}

inline bool readWholeFile(const std::string& path, std::string& content) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  content.clear();
  char buffer[65536];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) != 0) {
    if (n < 0) {
      if (errno == EINTR) continue;
      close(fd);
      return false;
    }
    content.append(buffer, (size_t)n);
  }
  close(fd);
  return true;
}

// Root writes through permission bits by its capabilities; giving up these
// three makes a read-only directory read-only for root as well.
inline bool dropWriteOverrides() {
  static const int caps[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER};
  for (int cap : caps) {
    if (prctl(PR_CAPBSET_DROP, cap, 0, 0, 0) != 0 && errno != EINVAL) return false;
  }
  __user_cap_header_struct header;
  __user_cap_data_struct data[2];
  std::memset(&header, 0, sizeof header);
  std::memset(data, 0, sizeof data);
  header.version = _LINUX_CAPABILITY_VERSION_3;
  if (syscall(SYS_capget, &header, data) != 0) return false;
  for (int cap : caps) {
    unsigned mask = 1u << (cap % 32);
    data[cap / 32].effective &= ~mask;
    data[cap / 32].permitted &= ~mask;
    data[cap / 32].inheritable &= ~mask;
  }
  return syscall(SYS_capset, &header, data) == 0;
}

}  // namespace blackbox

// A fresh temporary directory, removed with everything in it when the object
// goes out of scope (unless ZERDO_KEEP_TMP is set). The programs run in it
// get a fresh home folder of their own (HOME, with XDG_STATE_HOME empty), so
// that nothing is written into the real one.
class BlackBoxDir {
 public:
  BlackBoxDir() {
    path_ = blackbox::makeTemporaryDirectory("zerdo-blackbox");
    EXPECT_FALSE(path_.empty()) << "cannot create a temporary directory: " << std::strerror(errno);
    home_ = blackbox::makeTemporaryDirectory("zerdo-home");
    EXPECT_FALSE(home_.empty()) << "cannot create a temporary directory: " << std::strerror(errno);
  }
  ~BlackBoxDir() {
    if (blackbox::keepTemporaryFiles()) {
      if (!path_.empty()) std::fprintf(stderr, "kept %s and %s\n", path_.c_str(), home_.c_str());
      return;
    }
    if (!path_.empty()) blackbox::removeTree(path_);
    if (!home_.empty()) blackbox::removeTree(home_);
  }

  // The home folder of the programs run in this directory.
  const std::string& home() const { return home_; }
  // The engine's state folder in that home: its game logs in UCI and protocol 2.
  std::string stateFolder() const { return home_ + "/.local/state/zerdo"; }
  std::map<std::string, std::string> stateFiles() const { return filesOf(stateFolder()); }
  BlackBoxDir(const BlackBoxDir&) = delete;
  BlackBoxDir& operator=(const BlackBoxDir&) = delete;

  const std::string& path() const { return path_; }
  bool ok() const { return !path_.empty(); }
  bool readOnly() const { return readOnly_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

  // Writes a file of the directory, any bytes.
  bool write(const std::string& name, const std::string& content) const {
    int fd = open(file(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = fd >= 0;
    size_t done = 0;
    while (ok && done < content.size()) {
      ssize_t n = ::write(fd, content.data() + done, content.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) ok = false;
      else done += (size_t)n;
    }
    if (fd >= 0 && close(fd) != 0) ok = false;
    EXPECT_TRUE(ok) << "cannot write " << file(name);
    return ok;
  }

  bool exists(const std::string& name) const {
    struct stat st;
    return lstat(file(name).c_str(), &st) == 0;
  }

  // The file's content, or "" when it is missing (see exists()).
  std::string read(const std::string& name) const {
    std::string content;
    blackbox::readWholeFile(file(name), content);
    return content;
  }

  // Every regular file of the directory, name to content.
  std::map<std::string, std::string> files() const { return filesOf(path_); }

  // Every regular file of a folder, name to content.
  static std::map<std::string, std::string> filesOf(const std::string& folder) {
    std::map<std::string, std::string> all;
    if (DIR* d = opendir(folder.c_str())) {
      while (dirent* e = readdir(d)) {
        struct stat st;
        std::string name = e->d_name;
        std::string path = folder + "/" + name;
        if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) blackbox::readWholeFile(path, all[name]);
      }
      closedir(d);
    }
    return all;
  }

  // Makes the directory and its files read-only for the programs run in it.
  // When the tests run as root the child also gives up the capabilities that
  // would let it write anyway. Returns false, with the reason in *why, when
  // that cannot be made to hold here; the caller should then GTEST_SKIP.
  bool makeReadOnly(std::string* why = nullptr) {
    std::string reason;
    if (!readOnlyWorks(reason)) {
      if (why) *why = reason;
      return false;
    }
    for (const auto& entry : files()) chmod(file(entry.first).c_str(), 0444);
    chmod(path_.c_str(), 0555);
    readOnly_ = true;
    return true;
  }

  // In the child, after fork: what makes the read-only directory hold.
  bool prepareChild() const { return !readOnly_ || geteuid() != 0 || blackbox::dropWriteOverrides(); }

 private:
  // Once per test process: can a child really not create a file in a
  // read-only directory?
  static bool readOnlyWorks(std::string& why) {
    static int verdict = -1;
    static std::string reason;
    if (verdict < 0) {
      verdict = 0;
      std::string dir = blackbox::makeTemporaryDirectory("zerdo-probe");
      if (dir.empty()) {
        reason = "cannot create a probe directory";
      } else {
        chmod(dir.c_str(), 0555);
        pid_t pid = fork();
        if (pid == 0) {
          bool dropped = geteuid() != 0 || blackbox::dropWriteOverrides();
          int fd = dropped ? open((dir + "/probe").c_str(), O_WRONLY | O_CREAT, 0644) : -1;
          _exit(!dropped ? 2 : fd >= 0 ? 1 : 0);
        }
        int status = 0;
        if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
          reason = "cannot run the probe process";
        } else if (WEXITSTATUS(status) == 2) {
          reason = "running as root and cannot give up CAP_DAC_OVERRIDE (no CAP_SETPCAP?)";
        } else if (WEXITSTATUS(status) == 1) {
          reason = "a read-only directory is still writable here";
        } else {
          verdict = 1;
        }
        blackbox::removeTree(dir);
      }
    }
    why = reason;
    return verdict == 1;
  }

  std::string path_;
  std::string home_;
  bool readOnly_ = false;
};

struct BlackBoxOptions {
  double timeoutSeconds = blackbox::defaultTimeoutSeconds();
  std::vector<std::string> environment;  // extra "NAME=value" entries
};

// How a run ended and what it printed.
struct BlackBoxResult {
  bool started = false;  // false: the program could not be run (see startError)
  std::string startError;
  bool timedOut = false;  // the watchdog killed it
  bool exited = false;    // ended by exit(): exitStatus is valid
  int exitStatus = -1;
  int signal = 0;  // the signal that ended it, else 0
  std::string out, err;
  std::map<std::string, std::string> files;  // regular files left in the directory
  std::map<std::string, std::string> stateFiles;  // and in the engine's state folder

  bool exitedWith(int status) const { return started && !timedOut && exited && exitStatus == status; }

  std::string describe() const {
    std::string text;
    if (!started) text = "not started: " + startError;
    else if (timedOut) text = "killed by the watchdog";
    else if (exited) text = "exit status " + std::to_string(exitStatus);
    else text = "killed by signal " + std::to_string(signal);
    auto tail = [](const std::string& s) { return s.size() > 2000 ? "..." + s.substr(s.size() - 2000) : s; };
    return text + "\n--- stdout ---\n" + tail(out) + "\n--- stderr ---\n" + tail(err);
  }
};

// A running program, fed and read while it runs; for tests that must wait
// for output before they act (a signal, more input).
class BlackBoxProcess {
 public:
  BlackBoxProcess() = default;
  BlackBoxProcess(const BlackBoxProcess&) = delete;
  BlackBoxProcess& operator=(const BlackBoxProcess&) = delete;
  ~BlackBoxProcess() {
    if (pid_ > 0 && !reaped_) {
      kill(-pid_, SIGKILL);
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    closeFd(inFd_);
    closeFd(outFd_);
    closeFd(errFd_);
  }

  bool start(const BlackBoxDir& dir, const std::string& binary, const std::vector<std::string>& args,
             const BlackBoxOptions& options = BlackBoxOptions()) {
    result_ = BlackBoxResult();
    deadline_ = Clock::now() + std::chrono::milliseconds((long long)(options.timeoutSeconds * 1000));
    int in[2], out[2], err[2], report[2];
    if (!dir.ok()) return fail("no working directory");
    if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC) || pipe2(report, O_CLOEXEC)) {
      return fail(std::string("pipe: ") + std::strerror(errno));
    }
    std::vector<std::string> argText;
    argText.push_back(binary);
    argText.insert(argText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argText) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    std::string homeEntry = "HOME=" + dir.home();
    std::string stateEntry = "XDG_STATE_HOME=";

    pid_t pid = fork();
    if (pid < 0) return fail(std::string("fork: ") + std::strerror(errno));
    if (pid == 0) {
      // Only async-signal-safe calls from here on, apart from putenv.
      setpgid(0, 0);
      dup2(in[0], 0);
      dup2(out[1], 1);
      dup2(err[1], 2);
      signal(SIGPIPE, SIG_DFL);
      signal(SIGINT, SIG_DFL);
      signal(SIGTERM, SIG_DFL);
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      int code = 0;
      if (chdir(dir.path().c_str()) != 0) code = errno;
      else if (!dir.prepareChild()) code = EPERM;
      if (code == 0) {
        putenv(&homeEntry[0]);
        putenv(&stateEntry[0]);
        for (const std::string& e : options.environment) putenv(const_cast<char*>(e.c_str()));
        execv(binary.c_str(), argv.data());
        code = errno;
      }
      ssize_t ignored = ::write(report[1], &code, sizeof code);
      (void)ignored;
      _exit(127);
    }
    pid_ = pid;
    setpgid(pid, pid);  // both sides, so the group exists before any kill
    close(in[0]);
    close(out[1]);
    close(err[1]);
    close(report[1]);
    inFd_ = in[1];
    outFd_ = out[0];
    errFd_ = err[0];
    fcntl(inFd_, F_SETFL, O_NONBLOCK);
    int code = 0;
    ssize_t n;
    do n = ::read(report[0], &code, sizeof code);
    while (n < 0 && errno == EINTR);
    close(report[0]);
    if (n == (ssize_t)sizeof code) {
      waitpid(pid_, nullptr, 0);
      reaped_ = true;
      return fail(binary + ": " + std::strerror(code));
    }
    result_.started = true;
    return true;
  }

  // Queues text for standard input; it is written as the program reads.
  void send(const std::string& text) { input_ += text; }

  // Standard input is closed once the queued text is written.
  void closeInput() { closeInput_ = true; }

  void sendSignal(int sig) {
    if (pid_ > 0 && !reaped_) kill(pid_, sig);
  }

  // Runs until standard output holds `needle` at or after `from`; false when
  // the program ended or the watchdog fired first.
  bool waitForOutput(const std::string& needle, size_t from = 0) {
    while (result_.out.find(needle, from) == std::string::npos) {
      if (!pump() || (reaped_ && outFd_ < 0)) return result_.out.find(needle, from) != std::string::npos;
    }
    return true;
  }

  const std::string& out() const { return result_.out; }
  const std::string& err() const { return result_.err; }
  pid_t pid() const { return pid_; }

  // Closes standard input after the queued text, waits for the end and
  // returns the outcome, with the files of `dir`.
  BlackBoxResult finish(const BlackBoxDir& dir) { return waitForEnd(dir, true); }

  // The same with standard input left open: for a program that must end by itself.
  BlackBoxResult waitForEnd(const BlackBoxDir& dir, bool closingInput = false) {
    closeInput_ = closingInput;
    while (!(reaped_ && outFd_ < 0 && errFd_ < 0)) {
      if (!pump()) break;
    }
    closeFd(inFd_);
    closeFd(outFd_);
    closeFd(errFd_);
    if (result_.started) {
      result_.files = dir.files();
      result_.stateFiles = dir.stateFiles();
    }
    return result_;
  }

 private:
  using Clock = std::chrono::steady_clock;

  bool fail(const std::string& why) {
    result_.started = false;
    result_.startError = why;
    return false;
  }

  static void closeFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
  }

  // One step: move input and output, reap the child, watch the clock.
  // Returns false once there is nothing more to wait for.
  bool pump() {
    if (!result_.started) return false;
    if (!reaped_) {
      int status;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        result_.exited = WIFEXITED(status);
        result_.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result_.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        closeFd(inFd_);
      }
    }
    if (Clock::now() >= deadline_) {
      if (!reaped_) {
        result_.timedOut = true;
        kill(-pid_, SIGKILL);
        kill(pid_, SIGKILL);
        int status;
        waitpid(pid_, &status, 0);
        reaped_ = true;
        result_.exited = false;
        result_.signal = SIGKILL;
      }
      // Whatever still holds the pipes is not waited for.
      closeFd(inFd_);
      closeFd(outFd_);
      closeFd(errFd_);
      return false;
    }
    if (inFd_ >= 0 && inputPos_ == input_.size() && closeInput_) closeFd(inFd_);

    pollfd fds[3];
    int count = 0;
    int outIndex = -1, errIndex = -1, inIndex = -1;
    if (outFd_ >= 0) { outIndex = count; fds[count++] = {outFd_, POLLIN, 0}; }
    if (errFd_ >= 0) { errIndex = count; fds[count++] = {errFd_, POLLIN, 0}; }
    if (inFd_ >= 0 && inputPos_ < input_.size()) { inIndex = count; fds[count++] = {inFd_, POLLOUT, 0}; }
    if (count == 0 && reaped_) return false;
    int ready = poll(fds, count, 20);
    if (ready < 0 && errno != EINTR) return false;
    if (ready <= 0) return true;
    if (outIndex >= 0 && fds[outIndex].revents) drain(outFd_, result_.out);
    if (errIndex >= 0 && fds[errIndex].revents) drain(errFd_, result_.err);
    if (inIndex >= 0 && (fds[inIndex].revents & (POLLERR | POLLHUP))) {
      closeFd(inFd_);  // the program closed its input: the rest is lost
    } else if (inIndex >= 0 && (fds[inIndex].revents & POLLOUT)) {
      // A program that has gone must not kill the test with SIGPIPE.
      struct sigaction ignore, previous;
      std::memset(&ignore, 0, sizeof ignore);
      ignore.sa_handler = SIG_IGN;
      sigaction(SIGPIPE, &ignore, &previous);
      ssize_t n = ::write(inFd_, input_.data() + inputPos_, input_.size() - inputPos_);
      sigaction(SIGPIPE, &previous, nullptr);
      if (n > 0) inputPos_ += (size_t)n;
      else if (n < 0 && errno != EAGAIN && errno != EINTR) closeFd(inFd_);
    }
    return true;
  }

  static void drain(int& fd, std::string& into) {
    char buffer[65536];
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) into.append(buffer, (size_t)n);
    else if (n == 0 || (errno != EINTR && errno != EAGAIN)) closeFd(fd);
  }

  pid_t pid_ = -1;
  bool reaped_ = false;
  int inFd_ = -1, outFd_ = -1, errFd_ = -1;
  std::string input_;
  size_t inputPos_ = 0;
  bool closeInput_ = false;
  Clock::time_point deadline_;
  BlackBoxResult result_;
};

// Runs `binary` with `args` in `dir`, feeding it `input` and then the end of
// input, and waits for it to end (or for the watchdog).
inline BlackBoxResult runProgram(const BlackBoxDir& dir, const std::string& binary,
                                 const std::vector<std::string>& args, const std::string& input,
                                 const BlackBoxOptions& options = BlackBoxOptions()) {
  BlackBoxProcess process;
  if (!process.start(dir, binary, args, options)) return process.finish(dir);
  process.send(input);
  return process.finish(dir);
}

// The same in a fresh directory holding `files` (name to content); the
// directory's files after the run are in the result.
inline BlackBoxResult runInFreshDir(const std::string& binary, const std::vector<std::string>& args,
                                    const std::string& input,
                                    const std::map<std::string, std::string>& files = {},
                                    const BlackBoxOptions& options = BlackBoxOptions()) {
  BlackBoxDir dir;
  for (const auto& f : files) dir.write(f.first, f.second);
  return runProgram(dir, binary, args, input, options);
}

// The lines of a text, without their newlines; a last line without a newline counts.
inline std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

inline std::string lastLine(const std::string& text) {
  std::vector<std::string> lines = splitLines(text);
  return lines.empty() ? std::string() : lines.back();
}
