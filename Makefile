# The project's commands. Each installs what it needs first.
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 20
SHELL := /bin/bash

.PHONY: all deps fuzz-deps build test whole run bench fuzz asan tsan clean

all: build

deps:
	bash scripts/install-deps.sh

# clang and its fuzzer runtime on top of the usual packages.
fuzz-deps:
	bash scripts/install-deps.sh --fuzz

build: deps
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

test: build
	ctest --preset default -j $(JOBS)

# Every test program whole, in one process, shuffled once per seed (three
# random seeds unless SEEDS="1 2 3" names them; each run prints its seeds).
whole: build
	bash scripts/run-whole.sh build/default --jobs $(JOBS) $(if $(SEEDS),--seeds "$(SEEDS)")

# The client, until SIGINT or SIGTERM; ARGS are passed on (ARGS="--frames 120").
run: deps
	cmake --preset default
	cmake --build --preset default -j $(JOBS) --target corvel-client
	build/default/apps/corvel-client $(ARGS)

# The asan and tsan build presets build only the test programs they run.
# Under asan the programs run whole and shuffled (SEEDS as for whole), which
# covers every case of the per-case runs at a fraction of their start-ups.
asan: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	bash scripts/run-whole.sh build/asan --no-jvm --jobs $(JOBS) $(if $(SEEDS),--seeds "$(SEEDS)")

tsan: deps
	cmake --preset tsan
	cmake --build --preset tsan -j $(JOBS)
	ctest --preset tsan -j $(JOBS)

bench: build
	@set -e; for b in build/default/bench/*_bench; do echo "== $$b"; $$b; done

# Every target at once, at most JOBS at a time, each with its own corpus,
# artifacts and log; the output of each failed target is printed. One input
# that runs past a minute fails its target (a hang would block the pass).
fuzz: fuzz-deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	@set -eu; out=build/fuzz; running=0; names=(); \
	for f in $$(cat $$out/fuzzers.txt); do \
	  mkdir -p $$out/corpus/$$f $$out/artifacts/$$f $$out/logs; rm -f $$out/logs/$$f.rc; \
	  seeds=""; [ -d fuzz/corpus/$$f ] && seeds=fuzz/corpus/$$f; \
	  if [ $$running -ge $(JOBS) ]; then wait -n || true; running=$$((running - 1)); fi; \
	  echo "== $$f ($(FUZZ_SECONDS) s)"; \
	  ( $$out/fuzz/$$f -max_total_time=$(FUZZ_SECONDS) -timeout=60 -print_final_stats=1 \
	      -artifact_prefix=$$out/artifacts/$$f/ $$out/corpus/$$f $$seeds >$$out/logs/$$f.log 2>&1 \
	    && rc=0 || rc=$$?; echo $$rc >$$out/logs/$$f.rc ) & \
	  names+=($$f); running=$$((running + 1)); \
	done; \
	wait; failed=(); \
	for f in "$${names[@]}"; do \
	  if [ "$$(cat $$out/logs/$$f.rc 2>/dev/null)" = 0 ]; then \
	    echo "$$f: ok, $$(grep -o 'number_of_executed_units: *[0-9]*' $$out/logs/$$f.log | grep -o '[0-9]*$$') runs"; \
	  else failed+=("$$f"); fi; \
	done; \
	for f in "$${failed[@]}"; do echo "== $$f FAILED; its output ($$out/logs/$$f.log):"; cat $$out/logs/$$f.log; done; \
	[ $${#failed[@]} -eq 0 ] || { echo "fuzz: failed: $${failed[*]}"; exit 1; }

clean:
	rm -rf build
