// Cuts balanced opening lines from Scid's ECO file for engine matches:
//   node openings.js ECO_FILE COUNT PLIES [REFEREE]
// Every ECO line of at least PLIES half-moves is cut to PLIES, lines that
// reach the same position count once, and the referee (a UCI engine,
// default /usr/games/stockfish) scores each position briefly; lines it finds
// more than 60 centipawns from equal are dropped. COUNT lines spread over the
// file go to standard output as PGN games; the counts go to standard error.
"use strict";
const fs = require("fs");
const { spawn } = require("child_process");
const { Chess } = require("chess.js");

const [ecoFile, countText, pliesText, referee = "/usr/games/stockfish"] = process.argv.slice(2);
if (!ecoFile || !countText || !pliesText) {
  console.error("usage: node openings.js ECO_FILE COUNT PLIES [REFEREE]");
  process.exit(2);
}
const wanted = parseInt(countText, 10);
const plies = parseInt(pliesText, 10);
const LIMIT_CP = 60;

// Entries: code "name" moves... *, possibly over several lines, # comments.
function readEntries(text) {
  const entries = [];
  const cleaned = text
    .split("\n")
    .map((l) => l.replace(/(^|\s)#.*$/, ""))
    .join("\n");
  const pattern = /([A-E][0-9][0-9][a-z]?[0-9]?)\s+"([^"]*)"([^*]*)\*/g;
  let m;
  while ((m = pattern.exec(cleaned))) {
    const moves = m[3]
      .split(/\s+/)
      .map((w) => w.replace(/^[0-9]+\.+/, "").replace(/[!?+#]+$/, ""))
      .filter((w) => w.length > 0);
    entries.push({ code: m[1], name: m[2], moves });
  }
  return entries;
}

function cutLines(entries) {
  const seen = new Set();
  const lines = [];
  for (const e of entries) {
    if (e.moves.length < plies) continue;
    const game = new Chess();
    let ok = true;
    const san = [];
    const uci = [];
    for (const word of e.moves.slice(0, plies)) {
      let move;
      try {
        move = game.move(word);
      } catch (err) {
        move = null;
      }
      if (!move) {
        ok = false;
        break;
      }
      san.push(move.san);
      uci.push(move.from + move.to + (move.promotion || ""));
    }
    if (!ok || game.isGameOver()) continue;
    const key = game.fen().split(" ").slice(0, 4).join(" ");
    if (seen.has(key)) continue;
    seen.add(key);
    lines.push({ code: e.code, name: e.name, san, uci, fen: game.fen() });
  }
  return lines;
}

// Scores every line with the referee, one "go nodes" each, from White's side.
function scoreLines(lines) {
  return new Promise((resolve) => {
    const engine = spawn(referee, [], { stdio: ["pipe", "pipe", "ignore"] });
    let buffer = "";
    let index = -1;
    let last = null;
    const next = () => {
      index++;
      if (index >= lines.length) {
        engine.stdin.write("quit\n");
        resolve(lines);
        return;
      }
      last = null;
      engine.stdin.write(`position startpos moves ${lines[index].uci.join(" ")}\ngo nodes 150000\n`);
    };
    engine.stdout.on("data", (chunk) => {
      buffer += chunk.toString();
      let at;
      while ((at = buffer.indexOf("\n")) >= 0) {
        const line = buffer.slice(0, at).trim();
        buffer = buffer.slice(at + 1);
        const score = line.match(/ score (cp|mate) (-?[0-9]+)/);
        if (score) last = score[1] === "cp" ? parseInt(score[2], 10) : score[2].startsWith("-") ? -10000 : 10000;
        if (line === "uciok") engine.stdin.write("setoption name Threads value 1\nisready\n");
        if (line === "readyok" && index < 0) next();
        if (line.startsWith("bestmove")) {
          const sign = plies % 2 === 0 ? 1 : -1;  // the referee scores for the side to move
          lines[index].score = last === null ? 0 : sign * last;
          next();
        }
      }
    });
    engine.stdin.write("uci\n");
  });
}

(async () => {
  const entries = readEntries(fs.readFileSync(ecoFile, "latin1"));
  const lines = cutLines(entries);
  await scoreLines(lines);
  const balanced = lines.filter((l) => Math.abs(l.score) <= LIMIT_CP);
  const chosen = [];
  const step = balanced.length / Math.min(wanted, balanced.length);
  for (let i = 0; i < Math.min(wanted, balanced.length); i++) chosen.push(balanced[Math.floor(i * step)]);
  let out = "";
  chosen.forEach((l, i) => {
    out += `[Event "${l.code} ${l.name.replace(/"/g, "'")} (${l.score >= 0 ? "+" : ""}${l.score})"]\n`;
    out += `[Site "?"]\n[Date "????.??.??"]\n[Round "${i + 1}"]\n[White "?"]\n[Black "?"]\n[Result "*"]\n\n`;
    let text = "";
    l.san.forEach((m, k) => {
      text += (k % 2 === 0 ? `${k / 2 + 1}. ` : "") + m + " ";
    });
    out += text + "*\n\n";
  });
  process.stdout.write(out);
  console.error(
    `${entries.length} ECO lines, ${lines.length} distinct positions after ${plies} plies, ` +
      `${balanced.length} within ${LIMIT_CP} cp, ${chosen.length} written`
  );
})();
