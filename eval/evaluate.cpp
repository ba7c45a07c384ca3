#include "eval/evaluate.h"

int32_t whiteRearPawnRow[10];
int32_t blackRearPawnRow[10];

int32_t evaluate(int, int, int, int) { return 0; }
int32_t whiteKingSafety() { return 0; }
int32_t blackKingSafety() { return 0; }
int32_t whiteShelter(int) { return 0; }
int32_t blackShelter(int) { return 0; }
