#!/usr/bin/env bash
# Times the whole tabwright-cli schedule process against the open-source peer timetabler's
# command-line program (fet-cl, Debian package "fet"; the column is skipped without it) on
# generated junior secondary schools. The peer gets the regular periods only, with its basic
# constraints; tabwright-cli schedules everything, self-study and every condition included.
# Usage: bench/compare_with_peer.sh [build folder, default build/dev]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/dev}
cli=$build/tabwright/cli/tabwright-cli
gen=$build/tools/schoolgen/schoolgen
export_fet=$build/bench/fet_export
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

ms() { echo $(( ($(date +%s%N) - $1) / 1000000 )); }

printf '%-8s %10s %16s %14s\n' classes lessons "tabwright ms" "peer ms"
for per in 4 10 20; do
    school=$work/school$per.tz
    "$gen" "$school" --classes-per-grade "$per" --seed 1
    lessons=$("$export_fet" "$school" "$work/school$per.fet" | cut -d' ' -f1)
    start=$(date +%s%N)
    for _ in 1 2 3; do "$cli" schedule "$school" -o "$work/out.tz" --seed 1 > /dev/null; done
    ours=$(( $(ms "$start") / 3 ))
    peer=-
    if command -v fet-cl > /dev/null; then
        start=$(date +%s%N)
        for _ in 1 2 3; do
            rm -rf "$work/peer"
            fet-cl --inputfile="$work/school$per.fet" --outputdir="$work/peer" --timelimitseconds=600 > /dev/null
        done
        peer=$(( $(ms "$start") / 3 ))
    fi
    printf '%-8s %10s %16s %14s\n' $((per * 3)) "$lessons" "$ours" "$peer"
done
