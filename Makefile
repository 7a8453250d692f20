# make       builds dist/quillvane-ai-1.4.0.vsix and dist/QuillVaneSetup.exe
# make test  builds, then runs every suite and prints "N passed, N failed"
# make lint  runs the linters and format checks; make format applies the formats
# make release  builds, then fills dist/release/ (signing: SIGN_* variables, see README.md)
SHELL := /bin/bash

VSIX := dist/quillvane-ai-1.4.0.vsix
EXE  := dist/QuillVaneSetup.exe

# Debian packages; each list is installed when something in it is missing.
# pipx, python3-venv: the e2e suite installs a stand-in backend wheel with Debian's pipx.
BUILD_APT := make cmake nodejs g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
TEST_APT  := wine wine64 googletest chromium libkrb5-dev libsecret-1-dev ripgrep pipx python3-venv
# googletest: clang-tidy reads the tests' build too.
LINT_APT  := clang-tidy-19 clang-format-19 googletest
# Signing and checking the release; the tests make a throwaway CA with openssl.
RELEASE_APT := osslsigncode openssl

.PHONY: all test lint format release build-deps test-deps lint-deps release-deps clean FORCE

all: $(VSIX) $(EXE)

build-deps:
	scripts/apt-install.sh $(BUILD_APT)
	scripts/npm-ci.sh extension

# The editor builds the e2e suite runs on, from its table (read once Node is installed).
E2E_BUILDS = $(shell node -e 'console.log(Object.keys(require("./e2e/builds.json")).join(" "))')
# The oldest Node the editors the manifest admits run extensions on.
NODE_FLOOR := 16.20.2
# Node for Windows, under Wine: that floor and the line of current editor
# builds (toolchains/node-win-VERSION).
WINDOWS_NODES := $(NODE_FLOOR) 22.23.3

test-deps: build-deps release-deps
	scripts/apt-install.sh $(TEST_APT)
	scripts/install-node.sh $(NODE_FLOOR) >/dev/null
	for v in $(WINDOWS_NODES); do scripts/install-node.sh win-$$v >/dev/null || exit 1; done
	scripts/install-code-server.sh

release-deps:
	scripts/apt-install.sh $(RELEASE_APT)

# The linters, and the packages whose types they read.
lint-deps: build-deps
	scripts/apt-install.sh $(LINT_APT)
	scripts/npm-ci.sh .
	scripts/npm-ci.sh e2e

# clang-tidy on the tests takes longer: make test runs it.
lint: lint-deps
	scripts/lint.sh

format: lint-deps
	scripts/format.sh

$(VSIX): build-deps FORCE
	npm --prefix extension run package

$(EXE): $(VSIX) build-deps FORCE
	cmake -S installer -B build/installer \
	    -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/installer/cmake/mingw-w64-x86_64.cmake \
	    -DCMAKE_BUILD_TYPE=Release -DEMBEDDED_VSIX=$(CURDIR)/$(VSIX)
	cmake --build build/installer --target QuillVaneSetup
	install -m 0644 build/installer/QuillVaneSetup.exe $@

# After make's artefacts: notices, SBOM, signing, SHA256SUMS (release/release.mjs).
release: all release-deps
	node release/release.mjs dist/release

# Every suite runs even when an earlier one fails, so the closing line counts all.
test: all test-deps lint-deps
	rm -rf build/test-results
	-scripts/run-suite.sh lint scripts/lint.sh --tests
	-scripts/run-suite.sh runtime npm --prefix extension run test:runtime
	-scripts/run-suite.sh runtime-node16 scripts/test-runtime-node.sh $(NODE_FLOOR)
	-scripts/run-suite.sh windows scripts/test-windows-node.sh $(WINDOWS_NODES)
	-scripts/run-suite.sh package npm --prefix extension run test:package
	-scripts/run-suite.sh installer installer/test.sh
	-scripts/run-suite.sh release node --test release/test/
	-for b in $(E2E_BUILDS); do scripts/run-suite.sh e2e-$$b e2e/run.sh $$b; done
	scripts/test-summary.sh

clean:
	rm -rf build dist extension/out extension/out-test
