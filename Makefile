# A thin wrapper around CMake. `make run` and `make test` are all a new machine needs.
BUILD    ?= build
MODE     ?= SPELL
JOBS     ?= $(shell nproc 2>/dev/null || echo 2)
WERROR   ?= $(if $(CI),ON,OFF)
PACKAGES := cmake g++ make pkg-config libncurses-dev libgtest-dev libvterm-dev

.PHONY: help run test bench build configure deps clean

help: ## list the targets
	@grep -E '^[a-z]+:.*## ' $(MAKEFILE_LIST) | sed -E 's/:.*## /\t/' | expand -t 12

run: build ## build and run the program on the demo word sets (MODE=TYPE for the TYPE set)
	@[ -d $(BUILD)/demo ] || cp -r demo $(BUILD)/demo
	cd $(BUILD)/demo && ../wordsets $(MODE)

test: build ## build and run every test
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench: build ## build and run the benchmarks; prints one table
	cmake --build $(BUILD) --target wordsets_e2e_bench -j $(JOBS)
	$(BUILD)/bench/wordsets_e2e_bench

build: configure ## build the program and the tests
	cmake --build $(BUILD) -j $(JOBS)

configure: deps
	@[ -f $(BUILD)/CMakeCache.txt ] || cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DWORDSETS_WERROR=$(WERROR)

deps: ## install the Debian packages the build needs (as root), or name them
	@missing=""; for p in $(PACKAGES); do dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "installing:$$missing"; \
	    { apt-get update -qq && apt-get install -y -qq $$missing; } >/dev/null || { echo "could not install:$$missing"; exit 1; }; \
	  else echo "wordsets needs these Debian packages:$$missing (sudo apt-get install$$missing)"; exit 1; fi; \
	fi

clean: ## remove the build tree
	rm -rf $(BUILD)
