#!/usr/bin/env python3
"""Sequential probability ratio test on a match's W-D-L.

    tools/sprt.py WINS DRAWS LOSSES [--elo0 0] [--elo1 10] [--alpha 0.05] [--beta 0.05]

Prints the games, the score, the Elo with its 95 % interval, the log-likelihood
ratio of H1 (elo1) against H0 (elo0) in the trinomial approximation large
testing frameworks use, its bounds, and the verdict: H1 (keep), H0 (reject)
or go on.
"""
import argparse
import math
import sys


def score_of_elo(elo):
    return 1.0 / (1.0 + 10.0 ** (-elo / 400.0))


def elo_of_score(score):
    if score <= 0.0 or score >= 1.0:
        return math.copysign(math.inf, score - 0.5)
    return -400.0 * math.log10(1.0 / score - 1.0)


def main():
    parser = argparse.ArgumentParser(description="SPRT on W-D-L")
    parser.add_argument("wins", type=int)
    parser.add_argument("draws", type=int)
    parser.add_argument("losses", type=int)
    parser.add_argument("--elo0", type=float, default=0.0)
    parser.add_argument("--elo1", type=float, default=10.0)
    parser.add_argument("--alpha", type=float, default=0.05)
    parser.add_argument("--beta", type=float, default=0.05)
    args = parser.parse_args()
    w, d, l = args.wins, args.draws, args.losses
    if min(w, d, l) < 0 or not 0 < args.alpha < 1 or not 0 < args.beta < 1:
        print("sprt.py: counts must not be negative, alpha and beta lie in (0, 1)", file=sys.stderr)
        return 2
    n = w + d + l
    lower = math.log(args.beta / (1.0 - args.alpha))
    upper = math.log((1.0 - args.beta) / args.alpha)
    if n == 0:
        print(f"games 0  LLR 0.00  bounds [{lower:.2f}, {upper:.2f}]  go on")
        return 0
    score = (w + 0.5 * d) / n
    variance = (w * (1.0 - score) ** 2 + d * (0.5 - score) ** 2 + l * score ** 2) / n
    s0, s1 = score_of_elo(args.elo0), score_of_elo(args.elo1)
    if variance <= 0.0:
        llr = 0.0
    else:
        llr = n * (s1 - s0) * (2.0 * score - s0 - s1) / (2.0 * variance)
    margin = 1.959964 * math.sqrt(variance / n)
    elo = elo_of_score(score)
    elo_low = elo_of_score(max(score - margin, 1e-9))
    elo_high = elo_of_score(min(score + margin, 1.0 - 1e-9))
    verdict = "H1 accepted (keep)" if llr >= upper else "H0 accepted (reject)" if llr <= lower else "go on"
    print(f"games {n}  W-D-L {w}-{d}-{l}  score {100.0 * score:.1f} %  "
          f"Elo {elo:+.1f} ({elo_low:+.1f} .. {elo_high:+.1f})  "
          f"LLR {llr:.2f}  bounds [{lower:.2f}, {upper:.2f}]  {verdict}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
