#!/usr/bin/env bash
# Prints the person rider's tables from a ctest log, and what they add up to: the time a person
# takes to clear the whole game, her median rides and fights of the five stages plus the whole
# game's fixed scenes (the opening skipped, the menus, loads, banners, tallies, the ending watched)
# as the whole-game run measured them.
set -euo pipefail
log="${1:?usage: ride-tables.sh CTEST_LOG}"
for what in '^person-ride stage ' '^person-ride clear time ' '^whole-game scene time'; do
  grep -E "$what" "$log" | sort -V || true
done
awk '
  /^person-ride clear time stage / {
    mode = $6; sub(":", "", mode)
    if ($8 == "nan" || $11 == "nan") short[mode] = short[mode] " " $5
    ride[mode] += $8; fight[mode] += $11; stages[mode]++
  }
  /^whole-game scene time:/ { scene = $4; seen = 1 }
  END {
    for (m in stages) {
      if (!seen || stages[m] < 5 || short[m] != "") {
        printf "person-ride clear of the whole game (%s): not all stages were cleared or timed%s\n", m, short[m]
        continue
      }
      printf "person-ride clear of the whole game (%s): %.1f minutes (rides %.1f s, fights %.1f s, scenes %.1f s)\n",
             m, (ride[m] + fight[m] + scene) / 60, ride[m], fight[m], scene
    }
  }' "$log"
