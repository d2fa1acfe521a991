#!/usr/bin/env bash
# Set-up and build entry point.
#   tools/dev.sh sample   install what is missing, build, play the sample game
#   tools/dev.sh test     install what is missing, build, run every test
#   tools/dev.sh bench    release build of the benchmarks, then run them
#   tools/dev.sh loaded [N]  build as test does, then run the tests N times
#                         (default 3) beside one busy loop per core; with
#                         TEST_CPUS=0,1 the tests run on those cores only and
#                         the busy loops on every other core
#   tools/dev.sh tsan [N] ThreadSanitizer build of the movie, sound and parts
#                         tests, then the tests the movie's threads share
#                         N rounds (default 3); any report fails the round
#   tools/dev.sh deps     only install what is missing
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
ROOT=$PWD
JOBS=${JOBS:-$(nproc)}

PACKAGES=(
  build-essential g++ clang libclang-rt-14-dev cmake ninja-build ccache pkg-config
  googletest libgtest-dev libgmock-dev libbenchmark-dev libcairo2-dev
  zlib1g-dev libdeflate-dev libpng-dev libjpeg62-turbo-dev libogg-dev libvorbis-dev libsamplerate0-dev
  libsdl2-dev libcurl4-openssl-dev libssl-dev libfreetype-dev libfontconfig-dev
  fonts-ipafont-gothic fonts-ipafont-mincho
  libgl1-mesa-dri libegl-mesa0 libegl-dev libgl-dev libepoxy-dev xvfb
  libpcre2-dev libjemalloc-dev
  lld lua5.4 luajit python3
  assimp-utils
)

deps() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
}

configure() {  # configure <dir> <cmake args...>
  local dir=$1; shift
  cmake -S "$ROOT" -B "$dir" -G Ninja "$@"
}

build_release() {
  # The compiler the tests build with, so the game runs what they checked.  A
  # folder set up with another compiler starts over: CMake would drop the
  # other settings with the compiler's.
  if [ -f build/release/CMakeCache.txt ] && ! grep -q '^CMAKE_CXX_COMPILER:.*clang++$' build/release/CMakeCache.txt; then
    rm -rf build/release
  fi
  configure build/release -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release \
    -DTAZRE_TESTS=OFF "$@"
  cmake --build build/release -j "$JOBS"
}

sample() {
  # With a display (xvfb-run gives one) the game opens its window, draws
  # every frame into it, takes the player's clicks, plays through the sound
  # device SDL picks and ends at the window's close button; without one it
  # plays headless in console mode, silent unless SDL_AUDIODRIVER names a
  # driver (disk records the mix into the file SDL_DISKAUDIOFILE names).
  # Either way it plays to its end by itself when nobody clicks, and leaves
  # a screenshot of each step in the folder.
  deps
  build_release
  local game=build/release/samples/game
  echo "running the sample game in $game"
  if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    (cd "$game" && "$ROOT/build/release/system/tazrerun")
  else
    (cd "$game" && SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} "$ROOT/build/release/system/tazrerun" -C=1)
  fi
}

fuzz_smoke() {
  # Every fuzz target runs briefly on the seeds its writer makes, so none rots;
  # JOBS targets at a time.
  local dir=build/test/fuzz
  rm -rf "$dir/corpus" "$dir/failed" && mkdir -p "$dir/corpus" "$dir/failed"
  "$dir/tazre_fuzz_seeds" "$dir/corpus" >/dev/null
  local seconds=${FUZZ_SECONDS:-1}
  local target
  for target in "$dir"/fuzz_*; do
    [ -f "$target" ] && [ -x "$target" ] || continue
    while [ "$(jobs -rp | wc -l)" -ge "$JOBS" ]; do wait -n || true; done
    fuzz_one "$dir" "$target" "$seconds" &
  done
  wait
  local failed
  failed=$(ls "$dir/failed")
  [ -z "$failed" ] || { for name in $failed; do tail -n 60 "$dir/$name.log"; done; echo "fuzz targets failed: $failed" >&2; return 1; }
}

fuzz_one() {  # fuzz_one <dir> <target> <seconds>
  local dir=$1 target=$2 seconds=$3 name work
  name=$(basename "$target")
  name=${name#fuzz_}
  mkdir -p "$dir/corpus/$name"
  work=$(mktemp -d)
  echo "fuzz $name (${seconds}s)"
  # The time-out bounds a hang, not speed: a seed that runs an operation to
  # its work budget takes seconds under the sanitizers on a busy machine.
  # Whatever libFuzzer keeps (a crash, a slow or timed-out input) lands beside
  # the log, never in the folder the command was started from.
  mkdir -p "$dir/artifacts"
  "$target" -max_total_time="$seconds" -timeout=120 -rss_limit_mb=4096 -print_final_stats=0 \
    -artifact_prefix="$dir/artifacts/$name-" \
    "$work" "$dir/corpus/$name" >"$dir/$name.log" 2>&1 || touch "$dir/failed/$name"
  rm -rf "$work"
}

layers() {
  # The include rules between the top folders, and the check on planted
  # violations, before anything is built.
  python3 tools/check_layers.py
  python3 tools/check_layers.py --self-test
}

switch_build() {
  # The interpreter's portable switch dispatch, so that it does not rot: the
  # machine's tests and what they start, optimised but without sanitizers or
  # debug information (so its tests under an address-space limit run here).
  CC=clang CXX=clang++ configure build/switch -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1" \
    -DCMAKE_C_FLAGS_DEBUG="-O1" -DTAZRE_VM_SWITCH_DISPATCH=ON -DTAZRE_UNITY=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
  cmake --build build/switch -j "$JOBS" --target tazre_tests_vm tazre_tests_memory
}

switch_dispatch() {
  echo "machine tests with switch dispatch"
  (cd build/switch/tests && ./tazre_tests_vm --gtest_brief=1)
}

memory_runs() {
  # The engine plays loops of a game's repeated frame work (captures, movies,
  # a 3D layer's targets, frames stepped but not shown) at two lengths, and
  # the longer run's peak resident size may pass the shorter one's by a few
  # picture-size buffers only (tests/memory/).  They need glibc's allocator,
  # which the sanitizers replace, so they run from the switch-dispatch build.
  # ctest gives them the test environment and runs their shards side by side.
  ctest --test-dir build/switch -R '^memory\.' -j "$JOBS" --output-on-failure
}

outside_snapshot() {
  # What no test may change: the names in the file-system root and in HOME,
  # three levels deep (caches left out), and the checkout outside build/.
  {
    find / -mindepth 1 -maxdepth 1 -printf '/%f\n' 2>/dev/null
    find "$HOME" -mindepth 1 -maxdepth 3 -path "$HOME/.cache" -prune -o -print 2>/dev/null
    git status --porcelain --untracked-files=all 2>/dev/null | sed 's/^/checkout: /'
  } | sort
}

STAGES=()
stage() {  # stage <title> <command...>: runs the command and keeps its time
  local title=$1 start=$SECONDS
  shift
  echo "== $title"
  "$@"
  STAGES+=("$(printf '%5d s  %s' $((SECONDS - start)) "$title")")
  echo "== $title: $((SECONDS - start)) s"
}

main_build() {
  # One clang build serves the unit tests and the fuzz targets: AddressSanitizer
  # and UndefinedBehaviorSanitizer everywhere, libraries instrumented for
  # coverage (-fsanitize=fuzzer-no-link), warnings as errors; the libraries
  # in unity batches (TAZRE_UNITY).
  CC=clang CXX=clang++ configure build/test -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-gline-tables-only -O1" \
    -DCMAKE_C_FLAGS_DEBUG="-gline-tables-only -O1" -DTAZRE_SANITIZE=ON -DTAZRE_FUZZ=ON -DTAZRE_UNITY=ON \
    -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
  cmake --build build/test -j "$JOBS"
}

unit_tests() {
  # A shard that fails is run once more: on a loaded machine LeakSanitizer's
  # thread-stopping tracer can crash at the exit of a process whose GL worker
  # threads are still ending, or whose record of dynamic TLS blocks went
  # stale ("Tracer caught signal 11"): the test binaries end their GL context
  # before exit and the check leaves dynamic TLS out (intercept_tls_get_addr=0:
  # built into each test binary as its default, and added by the test support
  # to every engine a test starts, so a test run by hand from its binary gets
  # it too), so this should be rare.  A real failure fails both times.
  # So that a race shows instead of hiding behind the second attempt, the
  # run ends with the list of every test that failed once and then passed.
  local log=build/test/Testing/Temporary/UnitTestsOutput.log status=0
  mkdir -p "$(dirname "$log")"
  ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0} \
  UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
    ctest --test-dir build/test --output-on-failure -j "$JOBS" --repeat until-pass:2 2>&1 | tee "$log" || status=$?
  # ctest writes one result line per attempt ("3/40 Test #3: name ....
  # ***Failed", then "Test #3: name ....   Passed" for the retry).
  local retried
  retried=$(awk '
    match($0, /^ *([0-9]+\/[0-9]+ )?Test +#[0-9]+: [^ ]+ /) {
      name = substr($0, RSTART, RLENGTH); sub(/^.*: /, "", name); sub(/ $/, "", name)
      if ($0 ~ /\*\*\*/) failed[name] = 1
      else if ($0 ~ / Passed /) passed[name] = 1
    }
    END { for (name in failed) if (name in passed) print name }' "$log" | sort)
  printf '%s' "$retried" >build/test/Testing/Temporary/Retried.txt
  retried_tests
  return "$status"
}

retried_tests() {  # what the last unit-test stage retried
  local file=build/test/Testing/Temporary/Retried.txt
  [ -f "$file" ] || return 0
  if [ -s "$file" ]; then
    echo "== RETRIED: these tests failed their first attempt and passed their second:"
    sed 's/^/   /' "$file"
    echo
  else
    echo "== no test needed a second attempt"
  fi
}

test() {
  local began=$SECONDS
  stage "dependencies" deps
  stage "layering check" layers
  stage "build: sanitizers, tests and fuzz targets" main_build
  stage "build: switch dispatch" switch_build
  # Tests and fuzz targets work under private homes of their own: the run
  # fails when the root folder, HOME or the checkout changed meanwhile.
  local before after
  before=$(outside_snapshot)
  stage "machine tests, switch dispatch" switch_dispatch
  stage "memory runs" memory_runs
  stage "fuzz smoke" fuzz_smoke
  stage "unit tests" unit_tests
  after=$(outside_snapshot)
  if [ "$before" != "$after" ]; then
    echo "the test run changed the root folder, HOME or the checkout:" >&2
    diff <(echo "$before") <(echo "$after") >&2 || true
    return 1
  fi
  echo "== stage times ($JOBS jobs)"
  printf '%s\n' "${STAGES[@]}"
  printf '%5d s  all\n' $((SECONDS - began))
  retried_tests
}

loaded() {
  # The test stages on a machine that is busy with other work: every outcome
  # that leans on wall-clock time shows here first.
  local runs=${1:-3} cpus=${TEST_CPUS:-} all load=() run passed=0 began
  stage "dependencies" deps
  stage "build: sanitizers, tests and fuzz targets" main_build
  stage "build: switch dispatch" switch_build
  all=$(seq 0 $(($(nproc --all) - 1)))
  local runner=()
  if [ -n "$cpus" ]; then
    runner=(taskset -c "$cpus")
    JOBS=$(taskset -c "$cpus" nproc)
  fi
  local cpu
  for cpu in $all; do
    if [ -n "$cpus" ] && [[ ",$(expand_cpus "$cpus")," == *",$cpu,"* ]]; then
      continue
    fi
    taskset -c "$cpu" sh -c 'exec yes >/dev/null' &
    load+=($!)
  done
  trap 'kill "${load[@]}" 2>/dev/null || true' EXIT
  echo "== ${#load[@]} busy loops; tests on ${cpus:-every core} with $JOBS jobs"
  for run in $(seq "$runs"); do
    began=$SECONDS
    if "${runner[@]}" env JOBS="$JOBS" bash -c 'source tools/dev.sh --source && switch_dispatch && memory_runs && fuzz_smoke && unit_tests'; then
      passed=$((passed + 1))
      echo "== loaded run $run: passed in $((SECONDS - began)) s"
    else
      echo "== loaded run $run: FAILED after $((SECONDS - began)) s"
    fi
  done
  kill "${load[@]}" 2>/dev/null || true
  echo "== $passed of $runs loaded runs passed"
  [ "$passed" -eq "$runs" ]
}

expand_cpus() {  # expand_cpus 0,2-4 -> 0,2,3,4
  local part out=()
  IFS=, read -ra parts <<<"$1"
  for part in "${parts[@]}"; do
    if [[ $part == *-* ]]; then out+=($(seq "${part%-*}" "${part#*-}")); else out+=("$part"); fi
  done
  local IFS=,
  echo "${out[*]}"
}

tsan() {
  # The movie player's decoding thread, the sound streams' threads and the
  # audio device's callback share frames, rings and state with the game's
  # thread: their tests run under ThreadSanitizer.  A report in the engine's
  # code fails the round (exit code 66); tools/tsan.supp lists what is left
  # out, all of it outside the engine (the GL driver, the C++ library's
  # lock-free parts it cannot see).
  local rounds=${1:-3} round passed=0 status
  stage "dependencies" deps
  CC=clang CXX=clang++ configure build/tsan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-gline-tables-only -O1" \
    -DCMAKE_C_FLAGS_DEBUG="-gline-tables-only -O1" -DTAZRE_TSAN=ON -DTAZRE_UNITY=ON >/dev/null
  stage "build: thread sanitizer" cmake --build build/tsan -j "$JOBS" --target tazre_tests_movie tazre_tests_sound tazre_tests_parts
  for round in $(seq "$rounds"); do
    status=0
    tsan_round || status=$?
    if [ "$status" -eq 0 ]; then passed=$((passed + 1)); echo "== tsan round $round: clean"; else echo "== tsan round $round: FAILED"; fi
  done
  echo "== $passed of $rounds thread-sanitizer rounds clean"
  [ "$passed" -eq "$rounds" ]
}

tsan_round() {
  local dir=build/tsan/tests status=0 binary filter
  local -a runs=(
    "tazre_tests_movie:*"
    "tazre_tests_sound:*"
    "tazre_tests_parts:MovieLoad.*:MovieSprite.*:PartsEngineMovieLoadFirstFrame.*:MediaFunctionsTest.*"
  )
  for run in "${runs[@]}"; do
    binary=${run%%:*}
    filter=${run#*:}
    echo "-- $binary $filter"
    (cd "$dir" && env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy MESA_GL_VERSION_OVERRIDE=3.3 \
      MESA_GLSL_VERSION_OVERRIDE=330 LIBGL_ALWAYS_SOFTWARE=1 \
      TSAN_OPTIONS="exitcode=66 halt_on_error=0 second_deadlock_stack=1 suppressions=$ROOT/tools/tsan.supp" \
      "./$binary" --gtest_brief=1 --gtest_filter="$filter") || status=1
  done
  return "$status"
}

bench() {
  # The release build itself, with the benchmarks: the same compiler and
  # flags as the game.  The machine's benchmarks measure Lua 5.4 and, where
  # it is installed, LuaJIT's interpreter in the same run.
  deps
  build_release -DTAZRE_BENCH=ON
  build/release/bench/tazre_bench "$@"
}

cmd=${1:-}
shift || true
case "$cmd" in
  --source) return 0 ;;  # the functions only, for a loaded run's stages
  deps) deps ;;
  sample) sample ;;
  test) test ;;
  loaded) loaded "$@" ;;
  tsan) tsan "$@" ;;
  bench) bench "$@" ;;
  *) echo "usage: tools/dev.sh sample|test|loaded [N]|tsan [N]|bench|deps" >&2; exit 2 ;;
esac
