# The two commands of the README:
#   make run    install what is missing, build, and start TAVRO in this terminal,
#               in a demonstration directory (build/demo)
#   make test   install what is missing, build with warnings as errors, run every test
# Also: make build, make bench, make clean, make format (the sources by the
# checked-in .clang-format, which make test checks), and make test-sanitize (the
# same tests built with AddressSanitizer and UndefinedBehaviorSanitizer, in build-sanitize).
# Installing:
#   make install [PREFIX=/usr/local] [DESTDIR=...]   the program and its manual page
#   make uninstall                                     removes what the last install put
#   make deb                                           the Debian package, in build/

BUILD_DIR ?= build
SANITIZE ?= OFF
BENCHMARKS ?= ON
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: run test test-sanitize build deps bench clean configure program install uninstall deb format

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DTAVRO_WERROR=$(if $(WERROR),$(WERROR),ON) \
	  -DTAVRO_SANITIZE=$(SANITIZE) -DTAVRO_BENCHMARKS=$(BENCHMARKS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# Starts in a demonstration directory made anew in the build tree (three
# small archives and a ZIP comment that DIZCMT names); see scripts/make-demo.sh.
run: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target tavro
	@bash scripts/make-demo.sh $(BUILD_DIR)/demo
	@cd $(BUILD_DIR)/demo && DIZCMT="$$PWD/comment.diz" $(abspath $(BUILD_DIR))/tavro

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 600

test-sanitize:
	@$(MAKE) --no-print-directory test BUILD_DIR=build-sanitize SANITIZE=ON BENCHMARKS=OFF

# Only what is installed: the program and the compressed manual page.
program: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target tavro tavro_manual

# The list of installed files, DESTDIR put in front, is kept for `make
# uninstall`; cmake's own install_manifest.txt is overwritten by every cpack run.
install: program
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix "$(PREFIX)"
	@sed 's|^|$(DESTDIR)|' $(BUILD_DIR)/install_manifest.txt > $(BUILD_DIR)/installed-files.txt

uninstall:
	@if [ ! -f $(BUILD_DIR)/installed-files.txt ]; then echo "Nothing installed from $(BUILD_DIR)." >&2; exit 1; fi
	@xargs -r -d '\n' rm -fv -- < $(BUILD_DIR)/installed-files.txt
	@rm -f $(BUILD_DIR)/installed-files.txt

deb: program
	@cd $(BUILD_DIR) && cpack -G DEB

# Formats every C++ source with the checked-in .clang-format; `make test` checks it.
format: deps
	@find src tests bench -name '*.cpp' -o -name '*.h' | xargs clang-format -i

bench: build
	@for b in $(BUILD_DIR)/bench/*/bench_*; do echo "== $$b"; "$$b"; done

clean:
	rm -rf $(BUILD_DIR) build-sanitize
