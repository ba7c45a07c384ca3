#pragma once
// Helpers of the engine's black-box tests: running build/zerdo on a given
// standard input, cutting the start-up lines off its output, and building
// the board dumps and log entries the engine is expected to write.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "blackbox_support.h"

namespace zerdo_bb {

const char kBanner[] = "Zerdo v2.2.3 QL";
const char kInitialPlacement[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";

// The three table lines for a width in megabytes, a power of two.
inline std::string tableLines(int megabytes) {
  long entries = (long)megabytes * 1024 * 1024 / 32;
  char text[200];
  std::snprintf(text, sizeof text, "Tranposition: %ld positions\nHash table size: %ldk\nMask: 0x%lx\n",
                2 * entries, entries * 32 / 1024, entries - 1);
  return text;
}

// Runs the engine with a small table (fast to clear after every token).
inline BlackBoxResult runZerdo(const std::string& input,
                               const std::vector<std::string>& args = {"-h", "1"}) {
  return runInFreshDir(ZERDO_BINARY, args, input);
}

inline BlackBoxResult runZerdoIn(const BlackBoxDir& dir, const std::string& input,
                                 const std::vector<std::string>& args = {"-h", "1"}) {
  return runProgram(dir, ZERDO_BINARY, args, input);
}

// A book in dir of the one game played six times, so that each of its
// positions is counted often enough to be kept; true when it was built.
inline bool buildBookOf(BlackBoxDir& dir, const std::string& game) {
  std::string games;
  for (int i = 0; i < 6; i++) games += "[]\n" + game + "\n";
  dir.write("games.txt", games);
  return runZerdoIn(dir, "xboard\ncreatebook games.txt\nquit\n").exitedWith(0);
}

// Standard output after the start-up lines (banner, two lines, empty line,
// table lines of the last "-h").
inline std::string afterStartup(const std::string& out) {
  size_t mask = out.rfind("\nMask: 0x");
  size_t end = mask == std::string::npos ? mask : out.find('\n', mask + 1);
  if (end == std::string::npos) {
    ADD_FAILURE() << "no start-up lines in:\n" << out;
    return out;
  }
  return out.substr(end + 1);
}

// Standard output after a first token "xboard": what follows its prompt
// "Blanc (1): " and its empty reply line.
inline std::string afterXboard(const std::string& out) {
  std::string rest = afterStartup(out);
  const std::string first = "Blanc (1): \n";
  if (rest.compare(0, first.size(), first) != 0) {
    ADD_FAILURE() << "no \"xboard\" reply first in:\n" << rest;
    return rest;
  }
  return rest.substr(first.size());
}

// The men of a board, square 0 = a8 ... 63 = h1, codes +type White, -type Black.
struct Men {
  int sq[64];
};

inline int squareIndex(const char* text) { return (text[0] - 'a') + 8 * ('8' - text[1]); }

inline Men menOf(const std::string& placement) {
  Men men = {};
  int p = 0;
  for (char c : placement) {
    if (c >= '1' && c <= '8') {
      p += c - '0';
    } else if (c == '/') {
      p = (p + 7) / 8 * 8;
    } else {
      static const std::string letters = "PNBRQK";
      size_t type = letters.find((char)std::toupper((unsigned char)c));
      if (type == std::string::npos || p > 63) {
        ADD_FAILURE() << "bad placement " << placement;
        return men;
      }
      men.sq[p++] = (c >= 'a' ? -1 : 1) * (int)(type + 1);
    }
  }
  return men;
}

inline Men initialMen() { return menOf(kInitialPlacement); }

// Plays a move in coordinate form on the men: castling moves the rook, a
// pawn's diagonal step to an empty square takes en passant, a fifth letter
// promotes (a queen when a pawn reaches the last rank without one).
inline Men played(Men men, const std::string& move) {
  if (move.size() < 4) {
    ADD_FAILURE() << "bad move " << move;
    return men;
  }
  int from = squareIndex(move.c_str()), to = squareIndex(move.c_str() + 2);
  int piece = men.sq[from];
  int sign = piece > 0 ? 1 : -1;
  if (std::abs(piece) == 6 && std::abs(to - from) == 2) {
    int rookFrom = to > from ? from + 3 : from - 4, rookTo = to > from ? from + 1 : from - 1;
    men.sq[rookTo] = men.sq[rookFrom];
    men.sq[rookFrom] = 0;
  }
  if (std::abs(piece) == 1 && (to - from) % 8 != 0 && men.sq[to] == 0) men.sq[to + 8 * sign] = 0;
  if (std::abs(piece) == 1 && (to / 8 == 0 || to / 8 == 7)) {
    static const std::string letters = "  nbrq";
    size_t type = move.size() > 4 ? letters.find(move[4]) : std::string::npos;
    piece = sign * (type == std::string::npos || type < 2 ? 5 : (int)type);
  }
  men.sq[to] = piece;
  men.sq[from] = 0;
  return men;
}

inline Men playedAll(Men men, const std::vector<std::string>& moves) {
  for (const std::string& m : moves) men = played(men, m);
  return men;
}

// Edit-mode tokens that set up the men of a placement from an empty board
// ("edit", "#", the White men, "c", the Black men, "."); the side to move is
// left as it was.
inline std::string editInput(const std::string& placement) {
  Men men = menOf(placement);
  std::string white, black;
  static const char letters[] = " PNBRQK";
  for (int s = 0; s < 64; s++) {
    if (men.sq[s] == 0) continue;
    std::string word = std::string(1, letters[std::abs(men.sq[s])]) + (char)('a' + s % 8) + (char)('8' - s / 8);
    (men.sq[s] > 0 ? white : black) += word + "\n";
  }
  return "edit\n#\n" + white + "c\n" + black + ".\n";
}

inline int editTokenCount(const std::string& placement) {
  Men men = menOf(placement);
  int count = 4;
  for (int s = 0; s < 64; s++) count += men.sq[s] != 0;
  return count;
}

// The "board" command's dump on standard output.
inline std::string boardDump(const Men& men) {
  std::string text;
  char cell[8];
  for (int s = 0; s < 64; s++) {
    std::snprintf(cell, sizeof cell, " %2d ", men.sq[s]);
    text += cell;
    if (s % 8 == 7) text += "\n";
  }
  return text;
}

// The "quit" command's dump, one log entry (its own newline not included).
inline std::string quitDump(const Men& men) {
  std::string text;
  char cell[8];
  for (int s = 0; s < 64; s++) {
    std::snprintf(cell, sizeof cell, "%+2d", men.sq[s]);
    text += cell;
    if (s % 8 == 7) text += "\n";
  }
  return text;
}

// The board as logged before each search: eight entries.
inline std::string loggedBoard(const Men& men) {
  std::string text;
  char cell[8];
  for (int s = 0; s < 64; s++) {
    std::snprintf(cell, sizeof cell, "%2d ", men.sq[s]);
    text += cell;
    if (s % 8 == 7) text += "\n";
  }
  return text;
}

// Log entries, each followed by the newline the log adds.
inline std::string entries(const std::vector<std::string>& list) {
  std::string text;
  for (const std::string& e : list) text += e + "\n";
  return text;
}

// A recognised command's entries around what it logs itself.
inline std::vector<std::string> command(const std::string& token, int force = 0,
                                        const std::vector<std::string>& own = {}) {
  std::vector<std::string> list = {"entree: " + token, "force = " + std::to_string(force)};
  list.insert(list.end(), own.begin(), own.end());
  list.push_back("Command: " + token);
  return list;
}

inline std::vector<std::string> quitEntries(const Men& men, int force = 0) {
  return command("quit", force, {quitDump(men)});
}

inline std::vector<std::string> xboardEntries() {
  return command("xboard", 0, {"Interface graphique: Winboard"});
}

inline std::vector<std::string> join(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

inline bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

inline int countOf(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
  return n;
}

namespace detail {

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

inline bool isMove(const char* t) {
  return t[0] >= 'a' && t[0] <= 'h' && t[1] >= '1' && t[1] <= '8' && t[2] >= 'a' && t[2] <= 'h' && t[3] >= '1' &&
         t[3] <= '8';
}

inline bool likeAt(const char* t, const char* p) {
  for (;;) {
    if (*p == '\0') return *t == '\0';
    if (*p != '%') {
      if (*t != *p) return false;
      t++, p++;
      continue;
    }
    char kind = p[1];
    p += 2;
    switch (kind) {
      case '%':
        if (*t++ != '%') return false;
        break;
      case '*':
        for (;; t++) {
          if (likeAt(t, p)) return true;
          if (*t == '\0') return false;
        }
      case '_':
        while (*t == ' ') t++;
        break;
      case 'd':
      case 'f':
        if (*t == '-') t++;
        if (!isDigit(*t)) return false;
        while (isDigit(*t)) t++;
        if (kind == 'f') {
          if (t[0] != '.' || !isDigit(t[1]) || !isDigit(t[2])) return false;
          t += 3;
        }
        break;
      case 'm':
        if (!isMove(t)) return false;
        t += 4;
        break;
      case 'v':
        if (!isMove(t) || t[4] != ' ') return false;
        do t += 5;
        while (isMove(t) && t[4] == ' ');
        break;
      default:
        ADD_FAILURE() << "bad pattern item %" << kind;
        return false;
    }
  }
}

}  // namespace detail

// Whether the whole text fits a pattern: literal characters and
//   %d an integer (optional minus sign), %f one with two decimals,
//   %m a move in coordinate form, %v a variation (moves each followed by a blank),
//   %_ blanks (none or more), %* any text, %% a percent sign.
inline bool matches(const std::string& text, const std::string& pattern) {
  return detail::likeAt(text.c_str(), pattern.c_str());
}

// A text as a pattern that matches only itself.
inline std::string literal(const std::string& text) {
  std::string pattern;
  for (char c : text) pattern += c == '%' ? "%%" : std::string(1, c);
  return pattern;
}

// Shapes of the engine-protocol search lines.
const char kThinkingRe[] = "%d %d %d %d %v";
const char kFailHighRe[] = "%d %d %d %d %m!";
const char kFailLowRe[] = "%d %d %d %d %m?";

// The engine's answer in engine-protocol mode after a searched move: the
// search's lines, the report line, the whisper line and "move ...".
struct XboardReply {
  bool ok = false;
  int depth = 0, score = 0, nodes = 0;
  std::string pv, move;
  size_t next = 0;  // index of the line after "move ..."
};

// Reads the reply that starts at lines[from]; failures are reported.
inline XboardReply readXboardReply(const std::vector<std::string>& lines, size_t from,
                                   bool whisper = true) {
  XboardReply reply;
  size_t i = from;
  while (i < lines.size() && (matches(lines[i], kThinkingRe) || matches(lines[i], kFailHighRe) ||
                              matches(lines[i], kFailLowRe) || lines[i] == "Mate"))
    i++;
  // The last of those is the report line, shaped as a thinking line.
  if (i == from || i >= lines.size()) {
    ADD_FAILURE() << "no search lines at line " << from;
    return reply;
  }
  const std::string& report = lines[i - 1];
  int elapsed = 0, used = 0;
  if (!matches(report, kThinkingRe) ||
      std::sscanf(report.c_str(), "%d %d %d %d %n", &reply.depth, &reply.score, &elapsed, &reply.nodes, &used) != 4) {
    ADD_FAILURE() << "report line: " << report;
    return reply;
  }
  reply.pv = report.substr(used);
  if (whisper) {
    char expected[100];
    std::snprintf(expected, sizeof expected, "tellics whisper ply=%d; eval=%7.2f; nps=", reply.depth,
                  reply.score * 0.01);
    if (lines[i].compare(0, std::strlen(expected), expected) != 0 ||
        !matches(lines[i].substr(std::strlen(expected)), "%dk")) {
      ADD_FAILURE() << "whisper line: " << lines[i] << "\nexpected " << expected << "...k";
      return reply;
    }
    i++;
  }
  if (i >= lines.size() || !(matches(lines[i], "move %m") || matches(lines[i], "move %mr") ||
                             matches(lines[i], "move %mb") || matches(lines[i], "move %mn"))) {
    ADD_FAILURE() << "move line: " << (i < lines.size() ? lines[i] : "<none>");
    return reply;
  }
  reply.move = lines[i].substr(5);
  reply.next = i + 1;
  if (reply.pv.compare(0, 4, reply.move, 0, 4) != 0) {
    ADD_FAILURE() << "announced " << reply.move << " but the variation is " << reply.pv;
    return reply;
  }
  reply.ok = true;
  return reply;
}

// The resident memory of a running process, from /proc (0 when unknown).
inline long residentKilobytes(pid_t pid) {
  std::string status;
  if (!blackbox::readWholeFile("/proc/" + std::to_string(pid) + "/status", status)) return 0;
  size_t at = status.find("\nVmRSS:");
  return at == std::string::npos ? 0 : std::atol(status.c_str() + at + 8);
}

}  // namespace zerdo_bb
