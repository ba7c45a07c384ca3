#pragma once
// Helpers for tests whose code writes files into the working directory (the
// game log, the book files) or prints on a standard stream: a fresh
// temporary working directory, whole-file reading and writing, and capture
// of one output descriptor.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "blackbox_support.h"
#include "log/gamelog.h"

// Makes a fresh temporary directory the working directory for its
// lifetime, then goes back and removes it (unless ZERDO_KEEP_TMP is set).
class ScratchDir {
 public:
  ScratchDir() {
    path_ = blackbox::makeTemporaryDirectory("zerdo-nb");
    if (path_.empty()) {
      ADD_FAILURE() << "cannot create a temporary directory";
      return;
    }
    char old[4096];
    if (getcwd(old, sizeof old)) previous_ = old;
    if (chdir(path_.c_str()) != 0) ADD_FAILURE() << "chdir " << path_;
  }
  ~ScratchDir() {
    if (path_.empty()) return;
    if (!previous_.empty() && chdir(previous_.c_str()) != 0) ADD_FAILURE() << "chdir back";
    if (blackbox::keepTemporaryFiles()) {
      std::fprintf(stderr, "kept %s\n", path_.c_str());
      return;
    }
    blackbox::removeTree(path_);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

 private:
  std::string path_;
  std::string previous_;
};

inline void writeFile(const std::string& name, const std::string& bytes) {
  FILE* file = std::fopen(name.c_str(), "wb");
  ASSERT_NE(file, nullptr) << name;
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

// The whole file, or "<missing>" when it cannot be opened.
inline std::string readFile(const std::string& name) {
  FILE* file = std::fopen(name.c_str(), "rb");
  if (!file) return "<missing>";
  std::string bytes;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
  std::fclose(file);
  return bytes;
}

inline std::string readGameLog() { return readFile(gameLog.fileName); }
inline void clearGameLog() { std::remove(gameLog.fileName); }

// Sends descriptor fd (1 or 2) into a temporary file until finish().
class StreamCapture {
 public:
  explicit StreamCapture(int fd) : fd_(fd) {
    std::fflush(nullptr);
    file_ = std::tmpfile();
    saved_ = dup(fd_);
    if (!file_ || saved_ < 0 || dup2(fileno(file_), fd_) < 0) ADD_FAILURE() << "capture of " << fd;
  }
  ~StreamCapture() { finish(); }
  std::string finish() {
    if (!file_) return text_;
    std::fflush(nullptr);
    dup2(saved_, fd_);
    close(saved_);
    std::rewind(file_);
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0) text_.append(buffer, n);
    std::fclose(file_);
    file_ = nullptr;
    return text_;
  }

 private:
  int fd_;
  int saved_ = -1;
  FILE* file_ = nullptr;
  std::string text_;
};
