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
