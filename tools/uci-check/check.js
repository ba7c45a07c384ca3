#!/usr/bin/env node
// Drives Zerdo's UCI front end with npm's node-uci, as a UCI interface
// would, and checks every answer against the rules with npm's chess.js:
// the handshake and options, isready during a search, go infinite and stop,
// ponder and ponderhit, and the legality of bestmove, its ponder move and
// every variation over a few hundred positions.
//
//   node check.js ENGINE [POSITIONS]        (default 300 positions)
//
// The engine runs in a temporary directory of its own, which is its home
// too (its game logs land in there). Exit status 0 when every check holds, 1 otherwise.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { Engine } = require('node-uci');
const { Chess } = require('chess.js');

const enginePath = process.argv[2];
const positionCount = Number(process.argv[3] || 300);
if (!enginePath || !fs.existsSync(enginePath) || !(positionCount > 0)) {
  console.error('usage: node check.js ENGINE [POSITIONS]');
  process.exit(2);
}

let failures = 0;
function fail(what) {
  failures++;
  console.log('FAIL: ' + what);
}
function check(condition, what) {
  if (!condition) fail(what);
  return condition;
}

// A small seeded generator, so that every run checks the same positions.
let seed = 20261224;
function random(n) {
  seed = (seed * 1103515245 + 12345) % 2147483648;
  return Math.floor((seed / 2147483648) * n);
}

function legalMoveNames(chess) {
  return new Set(chess.moves({ verbose: true }).map((m) => m.from + m.to + (m.promotion || '')));
}

// Plays a UCI move on a copy; null when it is not legal there.
function played(chess, move) {
  if (!legalMoveNames(chess).has(move)) return null;
  const next = new Chess(chess.fen());
  next.move({ from: move.slice(0, 2), to: move.slice(2, 4), promotion: move[4] });
  return next;
}

function checkVariation(chess, pv, where) {
  let position = chess;
  for (const move of pv.trim().split(/\s+/)) {
    const next = played(position, move);
    if (!check(next, `${where}: variation "${pv}" plays the illegal ${move} in ${position.fen()}`)) return;
    position = next;
  }
}

function checkAnswer(chess, result, where) {
  const legal = legalMoveNames(chess);
  if (legal.size === 0) {
    check(result.bestmove === '0000', `${where}: bestmove ${result.bestmove} where no move is legal`);
    return;
  }
  if (!check(legal.has(result.bestmove), `${where}: illegal bestmove ${result.bestmove} in ${chess.fen()}`)) return;
  if (result.ponder) {
    const after = played(chess, result.bestmove);
    check(legalMoveNames(after).has(result.ponder), `${where}: illegal ponder move ${result.ponder} after ${result.bestmove}`);
  }
  const infos = result.info || [];
  const scored = infos.filter((i) => i.score);
  check(scored.length > 0, `${where}: no info line with a score`);
  for (const info of infos) if (info.pv) checkVariation(chess, info.pv, where);
}

// Waits for a line of the engine's output that satisfies test.
function nextLine(engine, test, timeoutMs) {
  return new Promise((resolve, reject) => {
    let buffered = '';
    const timer = setTimeout(() => {
      engine.proc.stdout.removeListener('data', onData);
      reject(new Error('no answer within ' + timeoutMs + ' ms'));
    }, timeoutMs);
    function onData(data) {
      buffered += data;
      const lines = buffered.split('\n');
      buffered = lines.pop();
      for (const line of lines) {
        if (test(line.trim())) {
          clearTimeout(timer);
          engine.proc.stdout.removeListener('data', onData);
          resolve(line.trim());
          return;
        }
      }
    }
    engine.proc.stdout.on('data', onData);
  });
}

function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

// Positions reached by random legal play from the start, each with the moves
// that led there (sent as "startpos moves ...") and its FEN.
function randomPositions(count) {
  const positions = [];
  while (positions.length < count) {
    const chess = new Chess();
    const moves = [];
    const length = random(120);
    for (let i = 0; i < length && !chess.isGameOver(); i++) {
      const all = chess.moves({ verbose: true });
      const m = all[random(all.length)];
      chess.move(m);
      moves.push(m.from + m.to + (m.promotion || ''));
    }
    positions.push({ chess, moves });
  }
  return positions;
}

async function main() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zerdo-uci-check-'));
  const wrapper = path.join(dir, 'engine.sh');
  fs.writeFileSync(wrapper, `#!/bin/sh\ncd '${dir}' && HOME='${dir}' exec '${path.resolve(enginePath)}' -h 16\n`, { mode: 0o755 });
  const engine = new Engine(wrapper);
  try {
    // The handshake and the options.
    await engine.init();
    check(engine.id.name === 'Zerdo 2.2.3', `id name is "${engine.id.name}"`);
    check(!!engine.id.author, 'no id author');
    const expected = {
      Hash: { type: 'spin', default: 16, min: 1, max: 2047 },
      'Clear Hash': { type: 'button' },
      OwnBook: { type: 'check', default: true },
      'Move Overhead': { type: 'spin', default: 50, min: 0, max: 5000 },
      Ponder: { type: 'check', default: false },
      'Game Log': { type: 'check', default: true },
    };
    for (const [name, want] of Object.entries(expected)) {
      const got = engine.options.get(name);
      if (!check(got, `option ${name} missing`)) continue;
      for (const [key, value] of Object.entries(want))
        check(got[key] === value, `option ${name}: ${key} is ${got[key]}, not ${value}`);
    }
    await engine.setoption('Hash', 8);
    await engine.setoption('Move Overhead', 30);
    await engine.setoption('Clear Hash');
    await engine.setoption('OwnBook', false);
    await engine.setoption('Ponder', true);
    await engine.isready();
    console.log('handshake and options: checked');

    // isready answered during an infinite search; bestmove only after stop.
    await engine.ucinewgame();
    await engine.position('startpos', ['e2e4', 'e7e5', 'g1f3']);
    let early = null;
    const search = engine.goInfinite({});
    search.on('data', (d) => {
      if (d.bestmove) early = d.bestmove;
    });
    await sleep(300);
    engine.write('isready');
    await nextLine(engine, (l) => l === 'readyok', 2000);
    await sleep(200);
    check(early === null, `bestmove ${early} before stop in an infinite search`);
    const stopped = await engine.stop();
    const afterThree = new Chess();
    for (const m of ['e4', 'e5', 'Nf3']) afterThree.move(m);
    checkAnswer(afterThree, stopped, 'go infinite / stop');
    console.log('isready during a search, go infinite and stop: checked');

    // Ponder: no answer before ponderhit, then one under the clock.
    await engine.position('startpos', ['e2e4', 'e7e5']);
    const afterTwo = new Chess();
    afterTwo.move('e4');
    afterTwo.move('e5');
    let answer = null;
    const collect = nextLine(engine, (l) => l.startsWith('bestmove '), 10000).then((l) => (answer = l));
    engine.write('go ponder wtime 3000 btime 3000 winc 0 binc 0');
    await sleep(500);
    check(answer === null, `"${answer}" before ponderhit`);
    engine.write('ponderhit');
    const started = Date.now();
    await collect;
    // Reported, not judged: the time depends on the machine's load.
    console.log(`answer ${Date.now() - started} ms after ponderhit, on a clock of 3 s`);
    const [, best, , ponder] = answer.split(' ');
    checkAnswer(afterTwo, { bestmove: best, ponder, info: [{ score: 1 }] }, 'ponder / ponderhit');
    await engine.isready();
    console.log('ponder and ponderhit: checked');

    // The answers over many positions, sent both ways.
    const limits = [{ depth: 2 }, { nodes: 3000 }, { movetime: 20 }, { depth: 3 }];
    const positions = randomPositions(positionCount);
    for (let i = 0; i < positions.length; i++) {
      const { chess, moves } = positions[i];
      if (i % 25 === 0) await engine.ucinewgame();
      if (i % 2 === 0) await engine.position('startpos', moves);
      else await engine.position(chess.fen());
      const result = await engine.go(limits[i % limits.length]);
      checkAnswer(chess, result, `position ${i} (${i % 2 === 0 ? 'startpos moves' : 'fen ' + chess.fen()})`);
    }
    console.log(`bestmove legality over ${positions.length} positions: checked`);
    await engine.quit();
  } catch (error) {
    fail(String(error && error.stack ? error.stack : error));
    if (engine.proc) engine.proc.kill('SIGKILL');
  }
  fs.rmSync(dir, { recursive: true, force: true });
  console.log(failures === 0 ? 'uci-check: all checks hold' : `uci-check: ${failures} failure(s)`);
  process.exit(failures === 0 ? 0 : 1);
}

main();
