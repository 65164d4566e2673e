#!/usr/bin/env bash
# Compares tabwright-cli schedule with the open-source peer timetabler's command-line program
# (fet-cl; scripts/install-deps --peer installs it with its example files) on the peer's own
# example schools and on generated ones, all in one run.
#
# Each example school is imported (tabwright-cli import-fet; files the importer refuses are
# listed, an import over 60 s is skipped) and written back for the peer by fet_export with the
# same hard conditions; generated schools go to fet_export directly. The peer then gets the file
# and tabwright-cli the .tz, both with the same time limit T, one after the other.
#
# Columns: lessons = periods of the regular lessons, a merged lesson once (the peer's activity
# durations); placed by each (ours counted from the scheduled file by fet_export --placed, the
# peer's from its timetable, or its highest stage when it stopped); wall time of each process; the
# ratio of the times, ours / peer. The peer is "solved" when it reports success within T; ours
# is stopped after 10 T.
# At the end: the median ratio over the schools the peer solved, and how many schools ours placed
# completely.
#
# Usage: bench/peer_compare.sh [--time-limit T] [--only TEXT] [--no-generated] [BUILD]
#   T seconds for each program (default 120); TEXT keeps the schools whose path contains it;
#   BUILD is the build folder (default build/ci).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=120
only=
generated=1
build=$root/build/ci
while (($#)); do
    case "$1" in
    --time-limit) seconds=$2; shift 2 ;;
    --only) only=$2; shift 2 ;;
    --no-generated) generated=0; shift ;;
    -*) echo "peer_compare.sh: unknown option $1" >&2; exit 2 ;;
    *) build=$1; shift ;;
    esac
done
cli=$build/tabwright/cli/tabwright-cli
export_fet=$build/bench/fet_export
schoolgen=$build/tools/schoolgen/schoolgen
for program in "$cli" "$export_fet" "$schoolgen"; do
    [[ -x $program ]] || { echo "peer_compare.sh: $program is missing; build first" >&2; exit 2; }
done
command -v fet-cl > /dev/null || { echo "peer_compare.sh: fet-cl is missing (scripts/install-deps --peer)" >&2; exit 2; }

examples=/usr/share/doc/fet-data/examples/FET-5-official
# The example folders this comparison may use; the others are kept for acceptance.
folders=(Algeria Belize Bulgaria Denmark Egypt Germany Hong-Kong Hungary Indonesia Iran Malta
    Namibia Russia Saudi-Arabia South-Africa Tunisia United-Arab-Emirates United-Kingdom anonymous)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Only the timetable the placed count reads: the peer's HTML pages would take most of its time.
peer_options=(--warnsubgroupswiththesameactivities=false --writetimetablessubgroups=true)
for kind in conflicts statistics dayshorizontal daysvertical timehorizontal timevertical groups \
    years teachers teachersfreeperiods rooms subjects activitytags activities; do
    option=--writetimetables$kind
    [[ $kind == conflicts ]] && option=--writetimetableconflicts
    peer_options+=("$option=false")
done

now() { date +%s%N; }
ms_since() { echo $((($(now) - $1) / 1000000)); }

# The periods of the peer's activities that its timetable (subgroups file) holds.
peer_placed() {
    python3 - "$1" "$2" << 'EOF'
import re, sys
school = open(sys.argv[1], encoding="utf-8").read()
durations = {int(i): int(d) for d, i in re.findall(
    r"<Duration>(\d+)</Duration>\s*<Total_Duration>\d+</Total_Duration>\s*<Id>(\d+)</Id>", school)}
try:
    timetable = open(sys.argv[2], encoding="utf-8-sig").read()
except OSError:
    print(0)
    sys.exit()
print(sum(durations.get(int(i), 0) for i in set(re.findall(r'<Activity id="(\d+)"', timetable))))
EOF
}

ratios=$work/ratios
complete=0
compared=0
refused=()
skipped=()
unsolved=()
peer_refused=()
ours_stopped=()
ours_failed=()

printf '%-56s %8s %8s %8s %9s %9s %9s  %s\n' school lessons ours peer "ours ms" "peer ms" \
    ours/peer "peer result"

# compare LABEL TZ: one school, both programs.
compare() {
    local label=$1 tz=$2 fet=$work/school.fet peer=$work/peer line periods
    if ! line=$("$export_fet" "$tz" "$fet" 2> "$work/export.err"); then
        skipped+=("$label (fet_export: $(head -1 "$work/export.err"))")
        return
    fi
    periods=${line%% *}

    rm -rf "$peer"
    local start status=solved peer_ms result placed_peer code
    start=$(now)
    # fet-cl does not always stop at its own limit: it gets a TERM signal a little later.
    timeout -k 10 $((seconds + 5)) fet-cl --inputfile="$fet" --outputdir="$peer" \
        --timelimitseconds="$seconds" "${peer_options[@]}" > "$work/peer.out" 2>&1
    peer_ms=$(ms_since "$start")
    result=$(tr -d '\r' < "$peer/logs/result.txt" 2> /dev/null | grep -v '^$' | tail -1)
    case "$result" in
    "Simulation successful")
        placed_peer=$(peer_placed "$fet" "$peer/timetables/school/school_subgroups.xml") ;;
    "Time exceeded" | "Simulation interrupted")
        status=">${seconds}s"
        placed_peer=$(peer_placed "$fet" "$peer/timetables/school-highest/school_subgroups.xml")
        unsolved+=("$label") ;;
    *)
        status=refused
        placed_peer=-
        peer_refused+=("$label: $(grep -m1 '^Message:' "$work/peer.out" || echo "$result")") ;;
    esac

    # The search keeps to T; the passes before it do not, and a few schools take minutes there.
    rm -f "$work/ours.tz"
    start=$(now)
    timeout -k 10 $((seconds * 10)) "$cli" schedule "$tz" -o "$work/ours.tz" --seed 1 \
        --time-limit "$seconds" --json > /dev/null 2> "$work/ours.err"
    code=$?
    local ours_ms placed_ours=- ratio=-
    ours_ms=$(ms_since "$start")
    if ((code == 124 || code == 137)); then
        ours_stopped+=("$label")
    elif ((code != 0)); then
        ours_failed+=("$label: $(head -1 "$work/ours.err")")
    else
        placed_ours=$("$export_fet" --placed "$work/ours.tz" 2> /dev/null | cut -d' ' -f1)
        placed_ours=${placed_ours:--}
    fi
    compared=$((compared + 1))
    [[ $placed_ours == "$periods" ]] && complete=$((complete + 1))
    if [[ $status == solved ]]; then
        ratio=$(awk -v a="$ours_ms" -v b="$peer_ms" 'BEGIN { printf "%.2f", a / (b > 0 ? b : 1) }')
        echo "$ratio" >> "$ratios" # a stopped run counts with the time it had
        ((code == 124 || code == 137)) && ratio=">$ratio"
    fi
    printf '%-56s %8s %8s %8s %9s %9s %9s  %s\n' "$label" "$periods" "$placed_ours" \
        "$placed_peer" "$ours_ms" "$peer_ms" "$ratio" "$status"
}

while IFS= read -r file; do
    label=${file#"$examples"/}
    label=${label%.fet}
    [[ -z $only || $label == *"$only"* ]] || continue
    timeout 60 "$cli" import-fet "$file" -o "$work/school.tz" > /dev/null 2> "$work/import.err"
    code=$?
    if ((code == 124)); then
        skipped+=("$label (import over 60 s)")
        continue
    elif ((code != 0)); then
        refused+=("$label: $(head -1 "$work/import.err" | sed 's/^[^：]*：//')")
        continue
    fi
    compare "$label" "$work/school.tz"
done < <(for folder in "${folders[@]}"; do find "$examples/$folder" -name '*.fet'; done | sort)

if ((generated)); then
    for per in 4 10 20; do
        [[ -z $only || "generated-$per" == *"$only"* ]] || continue
        "$schoolgen" "$work/generated.tz" --classes-per-grade "$per" --seed 1 > /dev/null
        compare "generated junior, $((per * 3)) classes" "$work/generated.tz"
    done
fi

# list CAPTION ITEMS...: a caption with the count and one line per item, nothing when empty.
list() {
    local caption=$1
    shift
    (($#)) || return 0
    echo "$caption ($#):"
    printf '  %s\n' "$@"
}

echo
list "refused by the importer" "${refused[@]}"
list "skipped" "${skipped[@]}"
list "files the peer refused" "${peer_refused[@]}"
list "not finished by the peer within ${seconds} s" "${unsolved[@]}"
list "ours stopped after $((seconds * 10)) s" "${ours_stopped[@]}"
list "ours failed" "${ours_failed[@]}"
solved=$( [[ -f $ratios ]] && wc -l < "$ratios" || echo 0)
median=-
if ((solved > 0)); then
    median=$(sort -g "$ratios" | awk '{ v[NR] = $1 } END {
        if (NR % 2) printf "%.2f", v[(NR + 1) / 2]; else printf "%.2f", (v[NR / 2] + v[NR / 2 + 1]) / 2 }')
fi
echo "median time ours/peer over the $solved schools the peer solved: $median"
echo "schools ours placed completely: $complete of $compared"
