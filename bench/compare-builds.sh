#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# bench/compare-builds.sh: CPU per picture of two k3_bench builds, run alternately, per screen.
#
# Usage: bench/compare-builds.sh OLD_BENCH NEW_BENCH [DATA_DIR]
#        bench/compare-builds.sh --table KEPT_DIR      (the table again, from runs kept with KEEP)
#
# Runs the pictures section of the two benchmark programs alternately (old, new, old, new, ...),
# RUNS times each, first on Mesa's software renderer (llvmpipe), then with GALLIUM_NOOP=1 (a
# driver that draws nothing: what is left is the program's and the driver's CPU work, as on a
# machine whose graphics card fills the pixels). Prints, per screen and per scene family of the
# playing screen (the mean of its falling, ball and driller cases) and per driver, the median of
# the runs' CPU time per picture (all threads) for each build and their ratio new / old.
#
# DATA_DIR holds Data/ (default: the new program's directory). Environment: RUNS (default 3);
# FRAMES and NOOP_FRAMES, the pictures a run and case on llvmpipe (default 2) and without drawing
# (default 10: the intro and menu cost a few tenths of a millisecond there, and two pictures a
# run measure their start more than them); DRIVERS (default "llvmpipe noop"); KEEP (a directory
# that keeps every run's figures and report). Each figure is already the median of five runs
# inside the program.
# Without a display it runs itself under xvfb-run. About eleven minutes at a load of 8 on two
# cores (a run on llvmpipe about 65 s, one without drawing about 50 s), less on an idle machine.
set -euo pipefail

# The table from the runs' figures in $out. cpu_ms_per_picture/<screen> of every run; a playing
# screen's figure counts towards its family (play_<family>_<mode>: the mean over the modes); the
# median over the runs per build.
print_table() {
    for driver in llvmpipe noop; do
        for build in old new; do
            for figures in "$out/$driver.$build".*.tsv; do
                [ -e "$figures" ] || continue
                run=${figures##*/}
                awk -F'\t' -v driver="$driver" -v build="$build" -v run="$run" '
                    $1 ~ /^cpu_ms_per_picture\// {
                        screen = substr($1, length("cpu_ms_per_picture/") + 1)
                        if (screen ~ /^play_/) sub(/_(falling|ball|driller)$/, "", screen)
                        sum[screen] += $2; count[screen]++
                        if (!(screen in seen)) { seen[screen] = 1; order[++n] = screen }
                    }
                    END { for (k = 1; k <= n; k++) printf "%s\t%d\t%s\t%s\t%s\t%.6f\n", driver, k, order[k], build, run, sum[order[k]] / count[order[k]] }
                ' "$figures"
            done
        done
    done | sort -s -t$'\t' -k2,2n -k1,1 | awk -F'\t' '
        function median(list, m,    v, i, j, t) {
            split(list, v, " ")
            for (i = 1; i <= m; i++) for (j = i + 1; j <= m; j++) if (v[j] + 0 < v[i] + 0) { t = v[i]; v[i] = v[j]; v[j] = t }
            return m % 2 ? v[(m + 1) / 2] : (v[m / 2] + v[m / 2 + 1]) / 2
        }
        {
            key = $1 "\t" $3
            if (!(key in seen)) { seen[key] = 1; order[++n] = key }
            values[key, $4] = values[key, $4] " " $6; count[key, $4]++
        }
        END {
            printf "%-22s %-9s %12s %12s %8s\n", "screen", "driver", "old ms", "new ms", "new/old"
            for (k = 1; k <= n; k++) {
                split(order[k], part, "\t")
                o = median(values[order[k], "old"], count[order[k], "old"])
                w = median(values[order[k], "new"], count[order[k], "new"])
                printf "%-22s %-9s %12.3f %12.3f %8.3f\n", part[2], part[1], o, w, (o > 0 ? w / o : 0)
            }
        }'
}

if [ "${1:-}" = --table ] && [ $# -eq 2 ]; then
    out=$2
    print_table
    exit 0
fi
if [ $# -lt 2 ] || [ $# -gt 3 ]; then
    sed -n '5,21p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
fi
old=$(readlink -f "$1")
new=$(readlink -f "$2")
data=$(readlink -f "${3:-$(dirname "$new")}")
runs=${RUNS:-3}
frames=${FRAMES:-2}
noop_frames=${NOOP_FRAMES:-10}
drivers=${DRIVERS:-llvmpipe noop}
for program in "$old" "$new"; do
    if [ ! -x "$program" ]; then
        echo "compare-builds: $program is not an executable benchmark program" >&2
        exit 2
    fi
done
if [ ! -d "$data/Data/GFX" ]; then
    echo "compare-builds: no Data/GFX in $data" >&2
    exit 2
fi

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1024x768x24 -noreset" "$0" "$old" "$new" "$data"
fi

out=${KEEP:-$(mktemp -d)}
mkdir -p "$out"
[ -n "${KEEP:-}" ] || trap 'rm -rf "$out"' EXIT

echo "old: $old"
echo "new: $new"
echo "data: $data/Data; $runs runs of each build per driver, alternately"
echo "pictures a run and case: $frames on llvmpipe, $noop_frames without drawing"
echo "load at start: $(cut -d' ' -f1-3 /proc/loadavg)"

# One run of one build with one driver: its figures go to $out/<driver>.<build>.<run>.tsv.
run_one() {
    local driver=$1 build=$2 run=$3 program=$4
    local figures="$out/$driver.$build.$run.tsv"
    local started=$SECONDS
    local noop=() pictures=$frames
    if [ "$driver" = noop ]; then
        noop=(GALLIUM_NOOP=1)
        pictures=$noop_frames
    fi
    if ! env LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe "${noop[@]}" SDL_AUDIODRIVER=dummy \
        "$program" "$data" --only=pictures --frames="$pictures" --tsv \
        >"$figures" 2>"$out/$driver.$build.$run.report"; then
        echo "compare-builds: $build run $run ($driver) failed; its report: $out/$driver.$build.$run.report" >&2
        exit 1
    fi
    echo "  $driver $build run $run: $((SECONDS - started)) s, load $(cut -d' ' -f1 /proc/loadavg)"
}

for driver in $drivers; do
    for run in $(seq 1 "$runs"); do
        run_one "$driver" old "$run" "$old"
        run_one "$driver" new "$run" "$new"
    done
done
echo "load at end: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
print_table
