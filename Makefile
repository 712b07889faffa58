# The two commands of the README:
#   make run    install what is missing, build, and start TAVRO in this terminal
#   make test   install what is missing, build with warnings as errors, run every test
# Also: make build, make bench, make clean, and make test-sanitize (the same
# tests built with AddressSanitizer and UndefinedBehaviorSanitizer, in build-sanitize).

BUILD_DIR ?= build
SANITIZE ?= OFF
BENCHMARKS ?= ON
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: run test test-sanitize build deps bench clean configure

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DTAVRO_WERROR=$(if $(WERROR),$(WERROR),ON) \
	  -DTAVRO_SANITIZE=$(SANITIZE) -DTAVRO_BENCHMARKS=$(BENCHMARKS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target tavro
	@./$(BUILD_DIR)/tavro

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 600

test-sanitize:
	@$(MAKE) --no-print-directory test BUILD_DIR=build-sanitize SANITIZE=ON BENCHMARKS=OFF

bench: build
	@for b in $(BUILD_DIR)/bench/*/bench_*; do echo "== $$b"; "$$b"; done

clean:
	rm -rf $(BUILD_DIR) build-sanitize
