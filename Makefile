# Thin wrapper over the CMake presets, so that two commands do everything on a fresh Debian 12 machine.
#   make run      the window program, built with only what it needs (build/run/)
#   make test     every test (build/dev/, or build/ci/ when CI is set)
#   make test-tsan  the tests of the threaded layers under ThreadSanitizer (build/tsan/)
#   make install  the programs and their desktop files into PREFIX (default /usr/local), under DESTDIR if set
#   make package  a .deb in build/package/
#   make windows       the Windows programs, cross-built with MinGW-w64, in build/windows/dist/
#   make test-windows  the tests of the Windows build, run under Wine
PRESET ?= $(if $(CI),ci,dev)
FUZZ_SECONDS ?= 30
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all deps configure build run test test-asan test-tsan bench fuzz install package windows test-windows format clean

all: build

deps:
	@bash scripts/install-deps.sh test

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	cmake --build --preset $(PRESET) -j $(JOBS)

# No tests, benchmarks or their packages: only the two programs.
run:
	@bash scripts/install-deps.sh run
	@cmake --preset run >/dev/null
	cmake --build --preset run -j $(JOBS)
	./build/run/app/lexomir

test: build
	ctest --preset $(PRESET) -j $(JOBS)

test-asan:
	@$(MAKE) --no-print-directory test PRESET=asan

# The tests of the layers that run threads (cli, batch, web, segmentation) under ThreadSanitizer; only what
# they need is built.
test-tsan: deps
	@cmake --preset tsan >/dev/null
	cmake --build --preset tsan -j $(JOBS)
	ctest --preset tsan -j $(JOBS)

bench:
	@$(MAKE) --no-print-directory build PRESET=dev
	bash bench/run-all.sh build/dev

fuzz: deps
	@cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS)
	bash fuzz/run-all.sh build/fuzz $(FUZZ_SECONDS)

install:
	@bash scripts/install-deps.sh run
	@cmake --preset run >/dev/null
	cmake --build --preset run -j $(JOBS)
	DESTDIR="$(DESTDIR)" cmake --install build/run --prefix "$(PREFIX)" --strip

# The release build with the Makefile generator, as Debian's tools build, then CPack's .deb. Warnings are
# errors in CI, as in the other builds.
package:
	@bash scripts/install-deps.sh package
	@cmake --preset package -DLEXOMIR_WERROR=$(if $(CI),ON,OFF) >/dev/null
	cmake --build --preset package -j $(JOBS)
	cd build/package && cpack -G DEB
	@ls -1 build/package/*.deb

# The Windows build's Wine keeps its state in the build tree; made once, before the tests start at once.
WINE_ENV = WINEPREFIX=$(CURDIR)/build/windows/wine WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
# Warnings are errors in CI, as in the Linux builds. The tests compare the Windows tool with the Linux one
# of the same preset, which make test-windows builds: named from the start, so the build is configured once.
LINUX_CLI = $(CURDIR)/build/$(PRESET)/cli/lexomir-cli
WINDOWS_FLAGS = $(if $(CI),-DLEXOMIR_WERROR=ON,-DLEXOMIR_WERROR=OFF) -DLEXOMIR_LINUX_CLI=$(LINUX_CLI)

# Configured when the flags or the presets changed since the last time, not on every make (a change to a
# CMakeLists.txt makes the build configure again by itself).
WINDOWS_STAMP = build/windows/make-flags

windows:
	@bash scripts/install-deps.sh windows
	@[ -f build/windows/build.ninja ] && [ "$$(cat $(WINDOWS_STAMP) 2>/dev/null)" = "$(WINDOWS_FLAGS)" ] && \
	  [ $(WINDOWS_STAMP) -nt CMakePresets.json ] || \
	  { cmake --preset windows $(WINDOWS_FLAGS) >/dev/null && echo "$(WINDOWS_FLAGS)" >$(WINDOWS_STAMP); }
	cmake --build --preset windows -j $(JOBS) --target lexomir-cli lexomir lexomir_windows_package
	@ls -1 build/windows/dist/*.exe build/windows/*.zip build/windows/*-setup.exe

# The Linux tool is built too: one test asks both programs the same questions and compares every byte.
# Wine 8 makes no window without an X display: the tests share one Xvfb, and a Wine session started on it
# (a server left from an earlier run still talks to that run's display).
# The programs are those make windows built; only the tests are built here.
test-windows: windows
	@cmake --preset $(PRESET) >/dev/null
	cmake --build --preset $(PRESET) -j $(JOBS) --target lexomir-cli
	cmake --build --preset windows -j $(JOBS)
	@$(WINE_ENV) wineserver -k 2>/dev/null || true
	xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" sh -c '$(WINE_ENV) wine wineboot --init && ctest --preset windows -j $(JOBS)'

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build
