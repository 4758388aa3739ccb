#!/usr/bin/env bash
# Builds what it runs (the game, the data generator and the headless runner; the tests and
# benchmarks are left to scripts/test.sh), brings the sample data set in run/ up to date and starts
# the game there. Data files the user changed in run/GameData are kept (makedata says so); the
# settings and replays there are never touched. Without a display it says so and lets the built-in
# automatic player play the game through the headless runner instead: caution, opening, title,
# stage 1 and its boss.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh zorva makedata zorva-headless
mkdir -p run
build/tools/makedata --update run
cd run
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: the built-in automatic player plays the game headless to the first boss; screenshots in run/shots/."
  mkdir -p shots
  exec ../build/tools/zorva-headless --play --ticks 11400 --shot-every 100 --out shots
fi
exec ../build/src/zorva
