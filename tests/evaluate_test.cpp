// Static evaluation: hand-computed totals, the king-safety and pawn-summary
// pieces the search relies on, and colour symmetry over set and played
// positions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "eval/evaluate.h"
#include "search/search.h"
#include "search/worker.h"
#include "test_support.h"

namespace {

// The pawn entry of the position set up last.
const PawnEntry& latestPawns() { return pawnEntry(worker.pawnCache, board.whitePawns, board.blackPawns); }

int32_t evaluateFen(const std::string& fen) {
  setPosition(fen);
  return evaluate(board, worker.pawnCache);
}

// Ranks mirrored, colours swapped: the same position seen from the other side.
std::string mirrorFen(const std::string& fen) {
  std::istringstream in(fen);
  std::string placement, side, castle, ep, halfmove, fullmove;
  in >> placement >> side >> castle >> ep >> halfmove >> fullmove;
  std::vector<std::string> ranks;
  std::stringstream ranksIn(placement);
  for (std::string rank; std::getline(ranksIn, rank, '/');) ranks.push_back(rank);
  std::reverse(ranks.begin(), ranks.end());
  std::string mirrored;
  for (size_t i = 0; i < ranks.size(); i++) {
    if (i) mirrored += '/';
    for (char c : ranks[i]) mirrored += std::isupper((unsigned char)c) ? (char)std::tolower(c) : (char)std::toupper(c);
  }
  std::string mirroredCastle;
  for (char c : castle)
    mirroredCastle += c == '-' ? c : std::isupper((unsigned char)c) ? (char)std::tolower(c) : (char)std::toupper(c);
  if (ep != "-") ep[1] = ep[1] == '3' ? '6' : '3';
  return mirrored + (side == "w" ? " b " : " w ") + mirroredCastle + " " + ep + " " + halfmove + " " + fullmove;
}

void loadSquares(const int8_t* squares) { setUpFromSquares(board, squares); }

int32_t evaluateSquares(const int8_t* squares) {
  loadSquares(squares);
  return evaluate(board, worker.pawnCache);
}

int32_t evaluateMirroredSquares(const int8_t* squares) {
  int8_t mirrored[64];
  for (int s = 0; s < 64; s++) mirrored[s ^ 56] = (int8_t)-squares[s];
  return evaluateSquares(mirrored);
}

// True when the king-side bishop term (no bishop, king on f-h) would apply to
// one colour but not to its mirror image: White's asks for any g-pawn,
// Black's for its rearmost g-pawn on g6. Reads the summary of the pawns set up last.
bool kingSideBishopTermDiffers() {
  bool whiteCase = fileOf(board.whiteKingSquare) >= 5 && board.whiteTypeCount[BISHOP - 1] == 0 &&
                   board.blackMaterial - 100 * board.blackTypeCount[PAWN - 1] > 1400 &&
                   latestPawns().whiteRearRow[7] != 0 && latestPawns().whiteRearRow[7] != 5;
  bool blackCase = fileOf(board.blackKingSquare) >= 5 && board.blackTypeCount[BISHOP - 1] == 0 &&
                   board.whiteMaterial - 100 * board.whiteTypeCount[PAWN - 1] > 1400 &&
                   latestPawns().blackRearRow[7] != 7 && latestPawns().blackRearRow[7] != 2;
  return whiteCase || blackCase;
}

struct EvalCase {
  const char* fen;
  int32_t expected;
  const char* what;
};

}  // namespace

TEST(Evaluate, InitialPositionIsZero) {
  setInitialPosition();
  EXPECT_EQ(evaluate(board, worker.pawnCache), 0);
}

// The evaluation counts nothing; the search counts each of its evaluations
// as one node and one evaluation.
TEST(Evaluate, TheSearchCountsOneNodeAndOneEvaluationPerCall) {
  setInitialPosition();
  int64_t nodes = worker.nodeCount;
  int32_t evaluations = worker.evaluationCount;
  int32_t score = evaluate(board, worker.pawnCache);
  EXPECT_EQ(worker.nodeCount, nodes);
  EXPECT_EQ(worker.evaluationCount, evaluations);
  EXPECT_EQ(evaluateNode(worker), score);
  evaluateNode(worker);
  EXPECT_EQ(worker.nodeCount - nodes, 2);
  EXPECT_EQ(worker.evaluationCount - evaluations, 2);
}

// The pawn cache only saves work: an empty cache, a miss and a hit score alike.
TEST(Evaluate, ThePawnCacheDoesNotChangeTheScore) {
  setPosition("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
  int32_t reference = evaluate(board, worker.pawnCache);
  static PawnCache cold;
  clearPawnCache(cold);
  EXPECT_EQ(evaluate(board, cold), reference);
  EXPECT_EQ(evaluate(board, cold), reference);
}

// Totals worked out term by term: material, steps 2-4 (pawn ending, trading
// down, pieces against pawns), kings, pawns, bishops, knights, rooks.
TEST(Evaluate, HandComputedTotals) {
  const EvalCase cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0, "bare kings e1/e8: kingEndTable 30 - 30"},
      {"k7/8/8/8/3K4/8/8/8 w - - 0 1", 60, "bare kings d4/a8: 60 - 0"},
      {"8/8/6k1/8/8/8/1K6/8 w - - 0 1", -10, "bare kings b2/g6: 20 - 30"},
      // 100 material +50 pawn ending, kings 30-30, e2: table -40, isolated -20, passed +10.
      {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", 100, "king and pawn against king"},
      // Equal material 1000: -5 (5 x Black's one piece) +30 (2 pieces against 1).
      // Kings both on the ending table (900 and 1000 of pieces): 0. Black d6:
      // table -(-20), isolated +20, passed -20. Rooks a1, h1 on open files: +30.
      {"3qk3/8/3p4/8/8/8/8/R3K2R w - - 0 1", 75, "two rooks against queen and pawn"},
      // 640 - 600 = 40 (no pieces-against-pawns term), -5 trading, kings 0,
      // d6 pawn +20, knights b1/g1 -30 each with empty outpost squares, Ra8 -15.
      {"r3k3/8/3p4/8/8/8/8/1N2K1N1 w - - 0 1", -20, "two knights against rook and pawn"},
      // 500, kings 30-30, Ra7 open file 15 + seventh rank 20.
      {"4k3/R7/8/8/8/8/8/4K3 w - - 0 1", 535, "rook on open file and seventh rank"},
      {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", 900, "a queen is worth her material only"},
      // 660 material; pawns and the 8-pawn terms mirror out; Bc1, Bf1 table
      // -20 each, no mobility behind their pawns; pair bonus for 8 pawns 0.
      {"4k3/pppppppp/8/8/8/8/PPPPPPPP/2B1KB2 w - - 0 1", 620, "bishop pair with 8 pawns"},
      // The same with b, c, d, e, g pawns each: pair bonus for 5 pawns 18.
      {"4k3/1pppp1p1/8/8/8/8/1PPPP1P1/2B1KB2 w - - 0 1", 638, "bishop pair with 5 pawns"},
      // 530, kings 0; c2: isolated -20, passed +10; e2: -40 -20 +10;
      // Bd3: table 5, mobility 7 (c4 b5 a6 e4 f5 g6 h7), 2 pawns on light squares.
      {"4k3/8/8/8/8/3B4/2P1P3/4K3 w - - 0 1", 484, "single bishop: mobility and own pawns on its colour"},
      // 100 +50, kings 0 (a1/a8), e7: table 20, isolated -20, passed +60.
      {"k7/4P3/8/8/8/8/8/K7 w - - 0 1", 210, "passed pawn on the seventh"},
      // Kings h1/h8 0. a2: isolated -20, passed +10 (c6 is not a neighbour).
      // c6: table -3, isolated +20, passed -20.
      {"7k/8/2p5/8/8/8/P7/7K w - - 0 1", -13, "a2 passed against a c-pawn"},
      // 200 +50; e2: -40 -20 (isolated) +10 (passed); e4: 8 -10 (doubled)
      // -20 (isolated) +30 (passed); neither backward.
      {"4k3/8/8/8/4P3/8/4P3/4K3 w - - 0 1", 208, "doubled and isolated pawns"},
      // 200 +50; d4: 8 + 30 passed; e3 backward: -20 -12 +20 passed.
      {"4k3/8/8/8/3P4/4P3/8/4K3 w - - 0 1", 276, "backward pawn"},
      // Black c4 level with d4 does not stop it: d4 still +30. c4: table -9,
      // isolated +20, passed -40 (level with d4). 100 +50 +38 -12 -9 +20 -40.
      {"4k3/8/8/8/2pP4/4P3/8/4K3 w - - 0 1", 147, "a pawn level on the next file does not stop a passer"},
      // Black c5 stands in front of d4's neighbour square: d4 not passed (8).
      // e3 -12 as before; c5: table -6, isolated +20.
      {"4k3/8/8/2p5/3P4/4P3/8/4K3 w - - 0 1", 160, "a pawn in front on the next file stops a passer"},
      // 520, kings 0; c6 and e6: table 12/16, isolated -20 each, passed +50
      // each; Nd5: table 10, outpost with pawns on both c6 and e6 +8.
      {"4k3/8/2P1P3/3N4/8/8/8/4K3 w - - 0 1", 626, "knight outpost, both squares held"},
      // 420, kings 0; b6: 8 -20 +50; Na5: -10, only b6 exists in front: +6.
      {"4k3/8/1P6/N7/8/8/8/4K3 w - - 0 1", 454, "knight outpost on the a-file"},
      // 320, kings 0, Nd8: -10 and no square in front.
      {"3Nk3/8/8/8/8/8/8/4K3 w - - 0 1", 310, "knight on the eighth rank"},
      // 320, kings 0; b6: 8 -20 (not passed); Na5: -10, b7 can attack: no
      // outpost; b7: table 0, isolated +20.
      {"4k3/1p6/1P6/N7/8/8/8/4K3 w - - 0 1", 318, "no outpost when an enemy pawn can attack"},
      // 300 - 1400: Black's pieces of exactly 1400 leave White's king on the
      // ending table (g1 10); Black's e8 -30; f2 g2 h2 passed +30; Ra8 -15.
      {"r2qk3/8/8/8/8/8/5PPP/6K1 w - - 0 1", -1105, "1400 of pieces: ending table"},
      // 300 - 1900: king safety of g1 is (30 - 37 - 20) x 1900 / 3100 = -16;
      // e8 -30, pawns +30, Ra8 -15, Rh8 half-open -10.
      {"r2qk2r/8/8/8/8/8/5PPP/6K1 w - - 0 1", -1641, "1900 of pieces: king safety"},
  };
  for (const EvalCase& c : cases) EXPECT_EQ(evaluateFen(c.fen), c.expected) << c.what << ": " << c.fen;
}

TEST(Evaluate, PawnFileSummaryKeepsRearmostPawnsAndSentinels) {
  evaluateFen("4k3/4p3/8/4p3/4P3/P7/4P3/4K3 w - - 0 1");
  const int32_t white[10] = {0, 5, 0, 0, 0, 6, 0, 0, 0, 0};
  const int32_t black[10] = {7, 7, 7, 7, 7, 1, 7, 7, 7, 7};
  for (int i = 0; i < 10; i++) {
    EXPECT_EQ(latestPawns().whiteRearRow[i], white[i]) << "index " << i;
    EXPECT_EQ(latestPawns().blackRearRow[i], black[i]) << "index " << i;
  }
}

TEST(KingSafety, WhiteKingSideShelterAndScaling) {
  const EvalCase cases[] = {
      // Black's pawns count as elsewhere: shelter 0, v = 30, 30 x 4000 / 3100.
      {"rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQ1RK1 w kq - 0 1", 38, "g1 with a bishop"},
      // No bishop and a g-pawn: v = 10, 10 x 4000 / 3100.
      {"rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RN1Q1RK1 w kq - 0 1", 12, "g1 without a bishop"},
      // No black f-, g-, h-pawns: -15 - 15 - 7 + 30 = -7, x 3700 / 3100.
      {"rnbqkbnr/ppppp3/8/8/8/5N2/PPPPPPPP/RNBQ1RK1 w kq - 0 1", -8, "open king side, towards zero"},
      // g-pawn on g4 counts as beyond the 3rd rank: 30 - 20 - 20 = -10, x 4000 / 3100.
      {"rnbqkbnr/pppppppp/8/8/6P1/5N2/PPPPPP1P/RN1Q1RK1 w kq - 0 1", -12, "advanced g-pawn"},
  };
  for (const EvalCase& c : cases) {
    evaluateFen(c.fen);
    EXPECT_EQ(whiteKingSafety(board, latestPawns()), c.expected) << c.what << ": " << c.fen;
  }
}

TEST(KingSafety, QueenSideB3TermNeedsNoBishop) {
  // c1 20, shelter a 0, b (own b3, enemy b7) -10, c 0: v = 10, or -10 with the
  // b3 term; x 4000 / 3100 truncates to 12 and -12.
  evaluateFen("rnbqkbnr/pppppppp/8/8/8/1P6/P1P5/2K5 w kq - 0 1");
  EXPECT_EQ(whiteKingSafety(board, latestPawns()), -12);
  evaluateFen("rnbqkbnr/pppppppp/8/8/8/1P6/P1P5/2K2B2 w kq - 0 1");
  EXPECT_EQ(whiteKingSafety(board, latestPawns()), 12);
}

TEST(KingSafety, CentralKingOnOpenFiles) {
  // d1 -20 and the c, d, e files empty of pawns -30; Black's material is
  // exactly 3100, so the scaled value is the raw one.
  evaluateFen("rnbqkbn1/pp3pp1/8/8/8/8/PP3PPP/3K4 w - - 0 1");
  EXPECT_EQ(board.blackMaterial, 3100);
  EXPECT_EQ(whiteKingSafety(board, latestPawns()), -50);
}

TEST(KingSafety, ShelterTableForBothColours) {
  // Files a-d vary White's rearmost pawn, e-h Black's, against each kind of
  // enemy pawn; values read from White's (files a-d) or Black's (e-h) side.
  evaluateFen("4k3/5p1p/3p2pP/1p1P1P2/P1P5/1Pp1P3/6P1/4K3 w - - 0 1");
  // a: own a4 (beyond), enemy none -35. b: own b3, enemy b5 (elsewhere) -10.
  // c: own c4 (beyond), enemy c3 -30. d: own d5 (beyond), enemy d6 (elsewhere) -20.
  EXPECT_EQ(whiteShelter(latestPawns(), 1), -35);
  EXPECT_EQ(whiteShelter(latestPawns(), 2), -10);
  EXPECT_EQ(whiteShelter(latestPawns(), 3), -30);
  EXPECT_EQ(whiteShelter(latestPawns(), 4), -20);
  // e: none against e3 (3rd rank from Black's side is rank 6, so elsewhere) -25.
  // f: own f7, enemy f5 (4th rank from Black) -5. g: own g6, enemy g2 -10.
  // h: own h7, enemy h6 (3rd rank from Black) -10.
  EXPECT_EQ(blackShelter(latestPawns(), 5), -25);
  EXPECT_EQ(blackShelter(latestPawns(), 6), -5);
  EXPECT_EQ(blackShelter(latestPawns(), 7), -10);
  EXPECT_EQ(blackShelter(latestPawns(), 8), -10);
}

// Every term mirrors exactly, so the colour-flipped position scores the
// negative, as long as the king-side bishop term is not in play.
TEST(Evaluate, MirroredPositionsScoreTheNegative) {
  const char* fens[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
      "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
      "r1r3k1/1p3pbp/p2p1np1/2pP4/2P1P3/2N2P2/PP2B1PP/1R1R2K1 w - - 0 1",
      "2kr3r/ppp2ppp/2n1b3/8/8/2N1B3/PPP2PPP/2KR3R w - - 0 1",
      // Both kings on b-files behind b3/b6 without bishops.
      "1k1r3r/p1pq1ppp/1pn5/8/8/1PN5/P1PQ1PPP/1K1R3R w - - 0 1",
      "r2qk2r/pp3ppp/2n2n2/8/8/2N2N2/PP3PPP/R2QK2R w KQkq - 0 1",
      // No bishops, g3 against g6: the king-side term applies to both kings.
      "r2q1rk1/pp3p1p/2n3p1/8/8/2N3P1/PP3P1P/R2Q1RK1 w - - 0 1",
      "6k1/1R3ppp/8/8/8/8/1r3PPP/6K1 w - - 0 1",
      "4k3/3b1p2/2p1p3/8/8/2P1P3/3B1P2/4K3 w - - 0 1",
      "8/1P4k1/8/3p4/5P2/2K5/6p1/8 w - - 0 1",
      "4k3/8/8/8/8/8/8/1BB1KB2 w - - 0 1",
      "8/pp3k2/8/2P5/8/8/5PPP/6K1 w - - 0 1",
      "r1b2rk1/2q1bppp/p2p1n2/np2p3/3PP3/5N1P/PPBN1PP1/R1BQR1K1 w - - 0 12",
      "2r2rk1/pp2bppp/2n1pn2/3p4/2PP4/P1N1PN2/1P2BPPP/2RQ1RK1 w - - 0 1",
      "3r1k2/p4ppp/1p6/2pN4/2P5/1P4P1/P4P1P/3R2K1 w - - 0 1",
      "rq3rk1/1b2bppp/p2ppn2/1p6/3NP3/1BN1Q3/PPP2PPP/2KR3R w - - 0 1",
      "8/8/4k3/3pP3/3P4/4K3/8/8 w - d6 0 1",
      "r3k3/1P6/8/2N5/5n2/8/6p1/R3K3 w Qq - 0 1",
  };
  for (const char* fen : fens) {
    int32_t score = evaluateFen(fen);
    ASSERT_FALSE(kingSideBishopTermDiffers()) << "pick another position: " << fen;
    EXPECT_EQ(evaluateFen(mirrorFen(fen)), -score) << fen;
  }
}

TEST(Evaluate, KingSideBishopTermIsAsymmetric) {
  // White asks for any g-pawn, Black for one on g6, so the sum of a position
  // and its mirror is White's king safety minus the mirrored Black's.
  struct AsymmetricCase {
    const char* fen;
    int32_t whiteSafety, mirroredBlackSafety;
  };
  const AsymmetricCase cases[] = {
      // g2 and g7: White (30 - 20) x 4000 / 3100 = 12, Black 30 x 4000 / 3100 = 38.
      {"rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RN1Q1RK1 w kq - 0 1", 12, 38},
      // g4 and g5: White (10 - 20) -> -12, Black 10 -> 12.
      {"rnbqkbnr/pppppppp/8/8/6P1/5N2/PPPPPP1P/RN1Q1RK1 w kq - 0 1", -12, 12},
  };
  for (const AsymmetricCase& c : cases) {
    int32_t score = evaluateFen(c.fen);
    EXPECT_EQ(whiteKingSafety(board, latestPawns()), c.whiteSafety) << c.fen;
    int32_t mirroredScore = evaluateFen(mirrorFen(c.fen));
    EXPECT_EQ(blackKingSafety(board, latestPawns()), c.mirroredBlackSafety) << c.fen;
    EXPECT_EQ(score + mirroredScore, c.whiteSafety - c.mirroredBlackSafety) << c.fen;
  }
}

// Random games: the score of the played board (counters kept by make/unmake)
// equals that of the same squares set up afresh, and its mirror scores the
// negative.
TEST(Evaluate, PlayedPositionsMatchFreshAndMirroredBoards) {
  const char* starts[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
  };
  std::mt19937 random(20240611);
  std::vector<std::vector<int8_t>> positions;
  std::vector<int32_t> playedScores;
  for (int game = 0; game < 60; game++) {
    int side = setPosition(starts[game % 4]);
    for (int ply = 1; ply < 50; ply++) {
      MoveList list;
      list.count = 0;
      generateCaptures(board, ply, side, list);
      generateQuietMoves(board, ply, side, list);
      removeIllegalMoves(board, list, ply, side);
      if (list.count == 0) break;
      makeMove(board, ply, list.moves[random() % list.count], side);
      side = 1 - side;
      playedScores.push_back(evaluate(board, worker.pawnCache));
      positions.emplace_back(board.squares, board.squares + 64);
    }
  }
  int compared = 0;
  for (size_t i = 0; i < positions.size(); i++) {
    int32_t fresh = evaluateSquares(positions[i].data());
    ASSERT_EQ(fresh, playedScores[i]) << "position " << i;
    if (kingSideBishopTermDiffers()) continue;
    ASSERT_EQ(evaluateMirroredSquares(positions[i].data()), -fresh) << "position " << i;
    compared++;
  }
  EXPECT_GT(compared, 2000);
}
