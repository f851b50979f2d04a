# SPDX-License-Identifier: MIT
# Thin wrapper over CMake. Each goal installs the packages it needs (scripts/install-deps.sh) and
# builds only what it uses: `make run` builds the program and starts it, `make test` builds the
# program with its tests and runs them, `make bench` runs the benchmarks and prints their figures
# and ratios, then the offline dictionary's memory, how the window answers while a translation
# waits, whole sessions and start-ups of the program beside a bare Qt program (under X when
# DISPLAY is set), and the command line's offline translation beside --version as whole
# processes, `make quality` scores the offline engine, `make fuzz` runs the fuzz targets,
# and `make package` makes the Debian package, $(BUILD)/quillmere_<version>_<arch>.deb.
BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)
# Short runs, repeated in shuffled order, so that drift on a busy machine spreads over every
# benchmark instead of skewing one; each figure reported is the median of the repetitions.
BENCH_FLAGS ?= --benchmark_min_time=0.2 --benchmark_repetitions=10 \
	--benchmark_enable_random_interleaving=true --benchmark_display_aggregates_only=true

CONFIGURE = cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Configures $(BUILD) if it is new, without the tests: the program alone needs no test library.
configured = test -f $(BUILD)/CMakeCache.txt || $(CONFIGURE) -DQUILLMERE_BUILD_TESTS=OFF $(CMAKE_FLAGS)
# $(call enable,OPTION) configures $(BUILD) with OPTION on unless it already is. A new tree
# gets the tests only when OPTION is the one that asks for them.
enable = grep -qsx '$(1):BOOL=ON' $(BUILD)/CMakeCache.txt || \
	$(CONFIGURE) $$(test -f $(BUILD)/CMakeCache.txt || echo -DQUILLMERE_BUILD_TESTS=OFF) \
	  -D$(1)=ON $(CMAKE_FLAGS)

.PHONY: deps run test stand-in bench quality fuzz package

deps:
	@scripts/install-deps.sh

run:
	@scripts/install-deps.sh run
	@$(configured)
	cmake --build $(BUILD) --parallel $(JOBS) --target quillmere
	$(BUILD)/src/app/quillmere

test:
	@scripts/install-deps.sh test
	@$(call enable,QUILLMERE_BUILD_TESTS)
	cmake --build $(BUILD) --parallel $(JOBS)
	QT_QPA_PLATFORM=offscreen ctest --test-dir $(BUILD) --output-on-failure --parallel $(JOBS)

# The loopback stand-in for the translation service, built in the same tree as the program, for
# trying the tool without an account (README).
stand-in:
	@scripts/install-deps.sh test
	@$(call enable,QUILLMERE_BUILD_TESTS)
	cmake --build $(BUILD) --parallel $(JOBS) --target quillmere_fake_service

package:
	@scripts/install-deps.sh package
	@$(configured)
	cmake --build $(BUILD) --parallel $(JOBS) --target package

bench:
	@scripts/install-deps.sh bench
	@$(call enable,QUILLMERE_BUILD_BENCH)
	cmake --build $(BUILD) --parallel $(JOBS) --target quillmere_bench \
	  quillmere_dictionary_memory quillmere_waiting_window quillmere_session quillmere_launch \
	  quillmere_command_launch quillmere_pick_launch quillmere_lines_throughput
	$(BUILD)/bench/quillmere_bench $(BENCH_FLAGS)
	$(BUILD)/bench/quillmere_dictionary_memory
	$(BUILD)/bench/quillmere_waiting_window
	$(BUILD)/bench/quillmere_session
	$(BUILD)/bench/quillmere_launch
	$(BUILD)/bench/quillmere_command_launch
	$(BUILD)/bench/quillmere_pick_launch
	$(BUILD)/bench/quillmere_lines_throughput

# Scores the offline engine on the development tables (each must reach 90 %), then on our own
# held-out phrases (for the eye: misses are printed, nothing fails on them), then prints the share
# of the development pairs mined from code, kept apart from the learned tables by repository,
# whose translation holds the words of the identifier beside the comment.
OFFLINE_DATA ?= ../shared/offline
QUALITY_COMMAND ?= $(BUILD)/src/app/quillmere translate --engine offline
HELD_OUT := $(wildcard tests/dictionary/quality/*.tsv)
DEV_PAIRS := $(wildcard data/corpus/dev_pairs.tsv data/corpus/held_out_pairs.tsv)

quality:
	@scripts/install-deps.sh run
	@$(configured)
	cmake --build $(BUILD) --parallel $(JOBS) --target quillmere
	@status=0; \
	for table in $(OFFLINE_DATA)/dev_zh_en.tsv $(OFFLINE_DATA)/dev_en_zh.tsv; do \
	  echo "== $$table"; \
	  $(OFFLINE_DATA)/score.py $$table --min 90 -- $(QUALITY_COMMAND) || status=1; \
	done; \
	for table in $(HELD_OUT); do \
	  echo "== $$table (held out)"; \
	  $(OFFLINE_DATA)/score.py $$table -- $(QUALITY_COMMAND); \
	done; \
	for pairs in $(DEV_PAIRS); do \
	  echo "== $$pairs"; \
	  tools/learn/dev_set.py share $$pairs -- $(QUALITY_COMMAND); \
	done; \
	exit $$status

# Runs every fuzz target for FUZZ_SECONDS each (clang build in build-fuzz); what a run
# finds beyond the committed seeds stays in build-fuzz/corpus, and the inputs that crash, leak,
# run out of memory or run slowly go to build-fuzz/artifacts/<target>/, never into the source
# tree. One worth keeping becomes a named seed under fuzz/corpus or a test case.
FUZZ_SECONDS ?= 300
FUZZ_TARGETS := json escape_decoder code_page url_encode cookies text regex index

fuzz:
	@scripts/install-deps.sh fuzz
	@test -f build-fuzz/CMakeCache.txt || CXX=clang++ cmake -S . -B build-fuzz -G Ninja \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMERE_FUZZ=ON -DQUILLMERE_BUILD_TESTS=OFF
	cmake --build build-fuzz --parallel $(JOBS) --target $(FUZZ_TARGETS:%=%_fuzzer)
	@for target in $(FUZZ_TARGETS); do \
	  mkdir -p build-fuzz/corpus/$$target build-fuzz/artifacts/$$target; \
	  build-fuzz/fuzz/$${target}_fuzzer -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	    -rss_limit_mb=4096 -artifact_prefix=build-fuzz/artifacts/$$target/ \
	    build-fuzz/corpus/$$target fuzz/corpus/$$target \
	    > build-fuzz/$$target.log 2>&1; \
	  status=$$?; \
	  echo "$$target: $$(grep -E '^stat::number_of_executed_units' build-fuzz/$$target.log)"; \
	  if [ $$status -ne 0 ]; then tail -40 build-fuzz/$$target.log; exit 1; fi; \
	done
