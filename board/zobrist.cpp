/*
 * Fills the table of hash keys from a generator with a fixed seed, so a fresh run always draws the
 * same sequence.
 */
#include "board/zobrist.h"

uint64_t zobrist[6][2][64];

namespace {

const uint32_t seedTable[55] = {
    1410651636, 3012776752, 3497475623, 2892145026, 1571949714, 3253082284, 3489895018,
    387949491,  2597396737, 1981903553, 3160251843, 129444464,  1851443344, 4156445905,
    224604922,  1455067070, 3953493484, 1460937157, 2528362617, 317430674,  3229354360,
    117491133,  832845075,  1961600170, 1321557429, 747750121,  545747446,  810476036,
    503334515,  4088144633, 2824216555, 3738252341, 3493754131, 3672533954, 29494241,
    1180928407, 4213624418, 33062851,   3221315737, 1145213552, 2957984897, 4078668503,
    2262661702, 65478801,   2527208841, 1960622036, 315685891,  1196037864, 804614524,
    1421733266, 2017105031, 3882325900, 810735053,  384606609,  2393861397};

// Only the low 32 bits of the state are ever used, so 32-bit words suffice.
uint32_t randomState[55];
// Two places in the ring of 55 words, both stepping downwards. From 54 and 23, the 25th call has
// randomJ back at 54, reading the word the first call made.
int randomK, randomJ;
bool randomFirstCall = true;

}  // namespace

uint32_t random32() {
  if (randomFirstCall) {
    for (int i = 0; i < 55; i++) randomState[i] = seedTable[i];
    randomK = 54;
    randomJ = 23;
    randomFirstCall = false;
  }
  // Unsigned addition wraps modulo 2 to the 32nd.
  randomState[randomK] += randomState[randomJ];
  uint32_t result = randomState[randomK];
  if (--randomJ < 0) randomJ = 54;
  if (--randomK < 0) randomK = 54;
  return result;
}

uint64_t random64() {
  // Separate statements fix which draw becomes the low half.
  uint64_t low = random32();
  uint64_t high = random32();
  return low | (high << 32);
}

void generateKeys() {
  // Changing the loop order would deal the same numbers to different men and squares.
  for (int s = 0; s < 64; s++)
    for (int kind = 0; kind < 12; kind++) zobrist[kind / 2][kind % 2][s] = random64();
}
