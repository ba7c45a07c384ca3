#include "search/fullkey.h"

namespace {

// SplitMix64 over a fixed seed: keys unrelated to those of the men.
constexpr uint64_t splitMix(uint64_t& state) {
  state += 0x9E3779B97F4A7C15ULL;
  uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

constexpr FullKeyParts drawParts() {
  FullKeyParts parts{};
  uint64_t state = 0x5A45524430u;
  parts.whiteToMove = splitMix(state);
  for (uint64_t& k : parts.castling) k = splitMix(state);
  parts.castling[0] = 0;  // every right kept: the key of the men alone
  for (uint64_t& k : parts.enPassantFile) k = splitMix(state);
  return parts;
}

}  // namespace

const FullKeyParts fullKeyParts = drawParts();
