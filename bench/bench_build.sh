# Sourced by the benchmark scripts, after they set `here` to their folder:
# the repository, and bench_build to configure a Release build when there
# is none yet and build the named targets into it.
#   bench_build DEFAULT_DIR E2E TARGET...
# The build is KIVEL_BUILD_DIR or DEFAULT_DIR under the repository, with the
# terminal harness (-DKIVEL_E2E) ON or OFF; it is left in `build`.
repo=$(dirname "$here")
bench_build() {
    build=${KIVEL_BUILD_DIR:-$repo/$1}
    e2e=$2
    shift 2
    if [ ! -f "$build/build.ninja" ]; then
        cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKIVEL_BENCH=ON \
            -DKIVEL_E2E="$e2e" >/dev/null
    fi
    ninja -C "$build" "$@" >/dev/null
}
# The fastest of RUNS runs of a command (its output dropped), in
# microseconds:  bench_best RUNS COMMAND...
bench_best() {
    runs=$1
    shift
    min=999999999
    n=0
    while [ "$n" -lt "$runs" ]; do
        t0=$(date +%s%N)
        "$@" >/dev/null
        t1=$(date +%s%N)
        us=$(((t1 - t0) / 1000))
        if [ "$us" -lt "$min" ]; then min=$us; fi
        n=$((n + 1))
    done
    echo "$min"
}
