# The two commands of the README:
#   make run    install what is missing, build, and start TAVRO in this terminal,
#               in a demonstration directory (build/demo)
#   make test   install what is missing, build with warnings as errors, run every test
# Also: make build, make bench, make clean, make format (the sources by the
# checked-in .clang-format, which make test checks), make test-sanitize (the
# same tests built with AddressSanitizer and UndefinedBehaviorSanitizer, in build-sanitize),
# and make fuzz (each fuzz target for a minute, from the corpus the tests keep).
# Installing (in a build tree of its own, build-release/; nothing is
# installed from the package archive and no test library is needed):
#   make install [prefix=/usr/local] [bindir=...] [mandir=...] [DESTDIR=...]
#                    the program, its manual page, its bash completion and its
#                    documentation, stripped (PREFIX is the same as prefix; also
#                    exec_prefix and datarootdir, as GNU programs have them)
#   make uninstall   removes what the last install put there, and the directories
#                    it made, when empty
#   make deb         the Debian package, in build-release/, with the flags of
#                    dpkg-buildflags (packagers: TAVRO_MAINTAINER="Name <address>");
#                    dpkg-buildpackage -b builds it from debian/ the Debian way
# CXXFLAGS and LDFLAGS, from the environment or the command line, come after
# the build's own flags, so they win.

BUILD_DIR ?= build
RELEASE_DIR ?= build-release
SANITIZE ?= OFF
BENCHMARKS ?= ON
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
prefix ?= $(PREFIX)
exec_prefix ?= $(prefix)
bindir ?= $(exec_prefix)/bin
datarootdir ?= $(prefix)/share
mandir ?= $(datarootdir)/man
DESTDIR ?=
TAVRO_MAINTAINER ?=
# A directory under the prefix is given to CMake relative to it, as its own
# defaults are, so that `cmake --install build-release --prefix DIR` still
# moves everything; one elsewhere stays absolute.
under_prefix = $(patsubst $(prefix)/%,%,$(1))
INSTALL_DIRS = -DCMAKE_INSTALL_BINDIR=$(call under_prefix,$(bindir)) \
  -DCMAKE_INSTALL_DATAROOTDIR=$(call under_prefix,$(datarootdir)) -DCMAKE_INSTALL_MANDIR=$(call under_prefix,$(mandir))
# The package: Debian's flags, then the user's, in the usual directories;
# it is made under umask 022, so that no member's mode is the user's (its
# time stamps are the date of the changelog's latest entry: see
# cmake/CPackProjectConfig.cmake.in).
DEB_FLAGS = "-DCMAKE_CXX_FLAGS=$$(dpkg-buildflags --get CPPFLAGS) $$(dpkg-buildflags --get CXXFLAGS) $(CXXFLAGS)" \
  "-DCMAKE_EXE_LINKER_FLAGS=$$(dpkg-buildflags --get LDFLAGS) $(LDFLAGS)"
DEB_DIRS = -DCMAKE_INSTALL_BINDIR=bin -DCMAKE_INSTALL_DATAROOTDIR=share -DCMAKE_INSTALL_MANDIR=share/man
GENERATOR := $(if $(shell command -v ninja 2>/dev/null),-G Ninja,)

.PHONY: run test test-sanitize build deps bench clean configure release install uninstall deb format fuzz

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DBUILD_TESTING=ON -DTAVRO_WERROR=$(if $(WERROR),$(WERROR),ON) \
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

# What is installed, built on its own: no tests, no benchmarks, warnings
# not fatal (a newer compiler's new warning must not stop an install).
RELEASE_FLAGS = "-DCMAKE_CXX_FLAGS=$(CXXFLAGS)" "-DCMAKE_EXE_LINKER_FLAGS=$(LDFLAGS)"
release:
	@cmake -S . -B $(RELEASE_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
	  -DTAVRO_BENCHMARKS=OFF -DTAVRO_WERROR=OFF -DTAVRO_SANITIZE=OFF $(RELEASE_FLAGS) $(INSTALL_DIRS) \
	  $(if $(TAVRO_MAINTAINER),"-DTAVRO_MAINTAINER=$(TAVRO_MAINTAINER)") >/dev/null
	@cmake --build $(RELEASE_DIR) -j $(JOBS)

# The list of installed files, DESTDIR put in front, and the directories the
# install made are kept for `make uninstall` (cmake's own install_manifest.txt
# is overwritten by every cpack run). The directories are found by a dry
# install into a staging directory first.
STAGE = $(abspath $(RELEASE_DIR))/stage
install: release
	@rm -rf $(STAGE)
	@DESTDIR="$(STAGE)" cmake --install $(RELEASE_DIR) --prefix "$(prefix)" >/dev/null
	@sed 's|^$(STAGE)||' $(RELEASE_DIR)/install_manifest.txt | while IFS= read -r f; do \
	  d=$$(dirname "$$f"); while [ "$$d" != / ] && [ ! -d "$(DESTDIR)$$d" ]; do echo "$(DESTDIR)$$d"; d=$$(dirname "$$d"); done; \
	done | sort -ru > $(RELEASE_DIR)/installed-dirs.txt
	@rm -rf $(STAGE)
	@DESTDIR="$(DESTDIR)" cmake --install $(RELEASE_DIR) --prefix "$(prefix)" --strip
	@sed 's|^|$(DESTDIR)|' $(RELEASE_DIR)/install_manifest.txt > $(RELEASE_DIR)/installed-files.txt

uninstall:
	@if [ ! -f $(RELEASE_DIR)/installed-files.txt ]; then echo "Nothing installed from $(RELEASE_DIR)." >&2; exit 1; fi
	@xargs -r -d '\n' rm -fv -- < $(RELEASE_DIR)/installed-files.txt
	@if [ -f $(RELEASE_DIR)/installed-dirs.txt ]; then \
	  xargs -r -d '\n' rmdir -v --ignore-fail-on-non-empty -- < $(RELEASE_DIR)/installed-dirs.txt; fi
	@rm -f $(RELEASE_DIR)/installed-files.txt $(RELEASE_DIR)/installed-dirs.txt

deb: RELEASE_FLAGS = $(DEB_FLAGS)
deb: INSTALL_DIRS = $(DEB_DIRS)
deb: release
	@cd $(RELEASE_DIR) && umask 022 && cpack -G DEB

# Formats every C++ source with the checked-in .clang-format; `make test` checks it.
format: deps
	@find src tests bench -name '*.cpp' -o -name '*.h' | xargs clang-format -i

# Each fuzz target for FUZZ_SECONDS (60) from the corpus the tests keep, built
# with clang and the sanitizers in build-fuzz; see scripts/fuzz.sh.
FUZZ_SECONDS ?= 60
fuzz: deps
	@JOBS=$(JOBS) bash scripts/fuzz.sh $(FUZZ_SECONDS)

bench: build
	@for b in $(BUILD_DIR)/bench/*/bench_*; do echo "== $$b"; "$$b"; done

clean:
	rm -rf $(BUILD_DIR) build-sanitize build-fuzz $(RELEASE_DIR)
