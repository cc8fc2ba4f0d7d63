# A thin wrapper around CMake. `make run` and `make test` are all a new machine needs.
BUILD    ?= build
MODE     ?= SPELL
JOBS     ?= $(shell nproc 2>/dev/null || echo 2)
WERROR   ?= $(if $(CI),ON,OFF)
PACKAGES := cmake g++ make pkg-config libncurses-dev libutf8proc-dev libhunspell-dev hunspell-en-gb hunspell-en-us libgtest-dev libvterm-dev libbenchmark-dev groff-base dpkg-dev
PREFIX   ?= /usr/local
FUZZ_PACKAGES := clang libclang-rt-14-dev
SANITIZE_BUILD ?= build-sanitize
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_RUNS ?= 3000
SANITIZERS := -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer

.PHONY: help run test bench bench-peers torture sanitize fuzz fuzz-check install package fuzz-build build configure deps fuzz-deps clean

help: ## list the targets
	@grep -E '^[a-z-]+:.*## ' $(MAKEFILE_LIST) | sed -E 's/:.*## /\t/' | expand -t 12

run: build ## build and run the program on the demo word sets (MODE=TYPE for the TYPE set)
	@[ -d $(BUILD)/demo ] || cp -r demo $(BUILD)/demo
	cd $(BUILD)/demo && ../wordsets $(MODE)

test: build ## build and run every test
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench: build ## build and run the benchmarks (in-process and the real binary); prints one table
	@cmake --build $(BUILD) --target wordsets_e2e_bench wordsets_inprocess_bench -j $(JOBS) > /dev/null
	@$(BUILD)/bench/wordsets_e2e_bench --header-only
	@$(BUILD)/bench/wordsets_inprocess_bench --benchmark_format=csv 2> /dev/null | awk -f bench/table_rows.awk
	@$(BUILD)/bench/wordsets_e2e_bench --rows-only

bench-peers: build ## the same pseudo-terminal workload on wordsets and the editors installed (nano, mg, ne, vim; BENCH_PEERS=mg for some, BENCH_BEFORE=binary beside an earlier build, BENCH_RUNS=9 for more runs)
	@cmake --build $(BUILD) --target wordsets_peers_bench -j $(JOBS) > /dev/null
	@$(BUILD)/bench/wordsets_peers_bench

torture: build ## kill the real program with SIGKILL at TORTURE_KILLS (1000) random moments of typing, saving and adding a file, with a table of what each kind of kill left; a fresh seed each run, printed; SEED=n replays a run
	@seed=$(or $(SEED),$$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')); echo "torture: seed $$seed (SEED=$$seed replays it)"; \
	  WORDSETS_CRASH_KILLS=$(or $(TORTURE_KILLS),1000) WORDSETS_CRASH_SEED=$$seed $(BUILD)/tests/wordsets_e2e_tests --gtest_filter='CrashE2e.*' --gtest_brief=1

sanitize: deps ## run every test under AddressSanitizer and UndefinedBehaviorSanitizer
	@[ -f $(SANITIZE_BUILD)/CMakeCache.txt ] && grep -q "^WORDSETS_WERROR:BOOL=$(WERROR)$$" $(SANITIZE_BUILD)/CMakeCache.txt || \
	  cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug \
	  -DWORDSETS_WERROR=$(WERROR) -DWORDSETS_STATIC_RUNTIME=OFF -DCMAKE_CXX_FLAGS="$(SANITIZERS)"
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS)

fuzz: fuzz-build ## fuzz the keys, the key decoder, catalog bytes, then word files and spelling settings, for FUZZ_SECONDS (60) each; crashes are kept in fuzz/crashes/ (catalogs in fuzz/catalog-seeds/, spelling inputs in fuzz/spell-seeds/)
	@mkdir -p $(FUZZ_BUILD)/corpus $(FUZZ_BUILD)/decoder-corpus $(FUZZ_BUILD)/catalog-corpus $(FUZZ_BUILD)/spell-corpus fuzz/crashes
	$(FUZZ_BUILD)/fuzz/wordsets_key_fuzzer $(abspath $(FUZZ_BUILD))/corpus $(CURDIR)/fuzz/seeds \
	  -max_total_time=$(FUZZ_SECONDS) -timeout=10 -artifact_prefix=$(CURDIR)/fuzz/crashes/
	$(FUZZ_BUILD)/fuzz/wordsets_decoder_fuzzer $(abspath $(FUZZ_BUILD))/decoder-corpus $(CURDIR)/fuzz/decoder-seeds \
	  -max_total_time=$(FUZZ_SECONDS) -timeout=10 -artifact_prefix=$(CURDIR)/fuzz/crashes/decoder-
	$(FUZZ_BUILD)/fuzz/wordsets_catalog_fuzzer $(abspath $(FUZZ_BUILD))/catalog-corpus $(CURDIR)/fuzz/catalog-seeds \
	  -max_total_time=$(FUZZ_SECONDS) -timeout=10 -artifact_prefix=$(CURDIR)/fuzz/catalog-seeds/
	$(FUZZ_BUILD)/fuzz/wordsets_spell_fuzzer $(abspath $(FUZZ_BUILD))/spell-corpus $(CURDIR)/fuzz/spell-seeds \
	  -max_total_time=$(FUZZ_SECONDS) -timeout=10 -artifact_prefix=$(CURDIR)/fuzz/spell-seeds/

fuzz-check: fuzz-build ## replay the seeds and every kept crash, then FUZZ_RUNS (3000) fixed runs of each fuzzer
	@rm -rf $(FUZZ_BUILD)/check $(FUZZ_BUILD)/decoder-check $(FUZZ_BUILD)/catalog-check $(FUZZ_BUILD)/spell-check && \
	  mkdir -p $(FUZZ_BUILD)/check $(FUZZ_BUILD)/decoder-check $(FUZZ_BUILD)/catalog-check $(FUZZ_BUILD)/spell-check
	$(FUZZ_BUILD)/fuzz/wordsets_key_fuzzer $(abspath $(FUZZ_BUILD))/check $(CURDIR)/fuzz/seeds $(CURDIR)/fuzz/crashes \
	  -runs=$(FUZZ_RUNS) -seed=1 -timeout=10 -artifact_prefix=$(abspath $(FUZZ_BUILD))/
	$(FUZZ_BUILD)/fuzz/wordsets_decoder_fuzzer $(abspath $(FUZZ_BUILD))/decoder-check $(CURDIR)/fuzz/decoder-seeds \
	  -runs=$$(( $(FUZZ_RUNS) * 10 )) -seed=1 -timeout=10 -artifact_prefix=$(abspath $(FUZZ_BUILD))/
	$(FUZZ_BUILD)/fuzz/wordsets_catalog_fuzzer $(abspath $(FUZZ_BUILD))/catalog-check $(CURDIR)/fuzz/catalog-seeds \
	  -runs=$(FUZZ_RUNS) -seed=1 -timeout=10 -artifact_prefix=$(abspath $(FUZZ_BUILD))/
	$(FUZZ_BUILD)/fuzz/wordsets_spell_fuzzer $(abspath $(FUZZ_BUILD))/spell-check $(CURDIR)/fuzz/spell-seeds \
	  -runs=$(FUZZ_RUNS) -seed=1 -timeout=10 -artifact_prefix=$(abspath $(FUZZ_BUILD))/

fuzz-build: fuzz-deps ## build the fuzz targets with clang and the sanitizers (build-fuzz/)
	@[ -f $(FUZZ_BUILD)/CMakeCache.txt ] || cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_COMPILER=clang++ -DWORDSETS_TESTS=OFF -DWORDSETS_FUZZ=ON -DWORDSETS_STATIC_RUNTIME=OFF \
	  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all"
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

build: configure ## build the program and the tests
	cmake --build $(BUILD) -j $(JOBS)

configure: deps ## configure the build tree (build/, Release); a changed WERROR reaches an existing tree too
	@mkdir -p $(BUILD) 2>/dev/null && [ -w $(BUILD) ] || { echo "wordsets: cannot write the build tree $(BUILD): give a writable one, e.g. make $(MAKECMDGOALS) BUILD=/tmp/wordsets-build"; exit 1; }
	@[ -f $(BUILD)/CMakeCache.txt ] && grep -q "^WORDSETS_WERROR:BOOL=$(WERROR)$$" $(BUILD)/CMakeCache.txt || \
	  cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DWORDSETS_WERROR=$(WERROR)

deps: ## install the Debian packages the build needs (as root), or name them
	@missing=""; for p in $(PACKAGES); do dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "installing:$$missing"; \
	    { apt-get update -qq && apt-get install -y -qq $$missing; } >/dev/null || { echo "could not install:$$missing"; exit 1; }; \
	  else echo "wordsets needs these Debian packages:$$missing (sudo apt-get install$$missing)"; exit 1; fi; \
	fi

fuzz-deps: ## install the packages the fuzz target needs (clang, libFuzzer)
	@$(MAKE) --no-print-directory deps PACKAGES="$(PACKAGES) $(FUZZ_PACKAGES)"

install: build ## install wordsets, its manual page and the demo sets under PREFIX (/usr/local)
	cmake --install $(BUILD) --prefix $(PREFIX)

package: build ## build a Debian package (build/wordsets_<version>_amd64.deb)
	cd $(BUILD) && cpack -G DEB

clean: ## remove the build trees
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD)
