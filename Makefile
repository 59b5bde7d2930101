# The two set-up commands: `make demo` and `make test`.
SHELL := /bin/bash
.SHELLFLAGS := -o pipefail -c
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: deps configure build demo test bench fuzz clean

deps:
	@bash tools/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

demo: build
	@mkdir -p out
	MAYA_SCRIPT_PATH=$(CURDIR)/scripts$${MAYA_SCRIPT_PATH:+:$$MAYA_SCRIPT_PATH} \
	  $(BUILD)/kxhost --plugin $(BUILD)/kolvex.so --script examples/demo.mel --snapshot out/demo | tee out/demo.log
	MAYA_SCRIPT_PATH=$(CURDIR)/scripts$${MAYA_SCRIPT_PATH:+:$$MAYA_SCRIPT_PATH} \
	  $(BUILD)/kxhost --plugin $(BUILD)/kolvex.so --script examples/explosion.mel --frames 1 48 \
	  --snapshot out/explosion | tee out/explosion.log
	MAYA_SCRIPT_PATH=$(CURDIR)/scripts$${MAYA_SCRIPT_PATH:+:$$MAYA_SCRIPT_PATH} \
	  $(BUILD)/kxhost --plugin $(BUILD)/kolvex.so --script examples/slab.mel --snapshot out/slab | tee out/slab.log
	MAYA_SCRIPT_PATH=$(CURDIR)/scripts$${MAYA_SCRIPT_PATH:+:$$MAYA_SCRIPT_PATH} \
	  $(BUILD)/kxhost --plugin $(BUILD)/kolvex.so --script examples/debris.mel --snapshot out/debris | tee out/debris.log
	MAYA_SCRIPT_PATH=$(CURDIR)/scripts$${MAYA_SCRIPT_PATH:+:$$MAYA_SCRIPT_PATH} \
	  $(BUILD)/kxhost --plugin $(BUILD)/kolvex.so --script examples/record.mel --snapshot out/record | tee out/record.log
	MAYA_SCRIPT_PATH=$(CURDIR)/scripts$${MAYA_SCRIPT_PATH:+:$$MAYA_SCRIPT_PATH} \
	  $(BUILD)/kxhost --plugin $(BUILD)/kolvex.so --script examples/damage.mel --snapshot out/damage | tee out/damage.log
	MAYA_SCRIPT_PATH=$(CURDIR)/scripts$${MAYA_SCRIPT_PATH:+:$$MAYA_SCRIPT_PATH} \
	  $(BUILD)/kxhost --plugin $(BUILD)/kolvex.so --script examples/rigid.mel --snapshot out/rigid | tee out/rigid.log
	MAYA_SCRIPT_PATH=$(CURDIR)/scripts$${MAYA_SCRIPT_PATH:+:$$MAYA_SCRIPT_PATH} \
	  $(BUILD)/kxhost --plugin $(BUILD)/kolvex.so --script examples/sweep.mel --snapshot out/sweep | tee out/sweep.log

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	@cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@for b in $(BUILD)/bench/*; do [ -f $$b ] && [ -x $$b ] && $$b; done

fuzz: deps
	@bash tools/fuzz.sh

clean:
	rm -rf $(BUILD) out
