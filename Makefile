# Corvane: `make run` to try it, `make test` to check it. Both install what
# they need (Debian packages, npm dependencies) and can be run again safely;
# what is already built and unchanged is not built again.

SHELL := /bin/bash
JOBS ?= $(shell nproc)
TEST_BUILD := build/test
RELEASE_BUILD := build/release

.PHONY: all deps npm-deps web web-e2e build-test build-release run demo-update test bench clean

all: build-release

deps:
	@./scripts/install-deps.sh

# npm ci only when the lock file changed since the last install.
web/node_modules/.installed: web/package-lock.json | deps
	cd web && npm ci --no-audit --no-fund
	@touch $@
e2e/node_modules/.installed: e2e/package-lock.json | deps
	cd e2e && npm ci --no-audit --no-fund
	@touch $@
npm-deps: deps web/node_modules/.installed e2e/node_modules/.installed

# Everything the interface build reads: its folder without the installed
# packages, the built output and the type checker's cache.
WEB_SOURCES := $(shell find web \( -path web/node_modules -o -path web/dist -o -path web/dist-e2e \) -prune \
	-o -type f ! -name '*.tsbuildinfo' -print)

# The interface is built again only when a source changed (or the output is
# missing); an unchanged build would still make the host re-link.
web: web/dist/index.html
web/dist/index.html: web/node_modules/.installed $(WEB_SOURCES)
	cd web && npm run build
	@touch $@

# The end-to-end suite runs its own service on another port; this build of the
# interface points at it (web/.env.e2e).
web-e2e: web/dist-e2e/index.html
web/dist-e2e/index.html: web/dist/index.html
	cd web && npx vite build --mode e2e --outDir dist-e2e
	@touch $@

build-test: deps web web-e2e
	cmake -S . -B $(TEST_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCORVANE_SANITIZE=ON
	cmake --build $(TEST_BUILD) -j $(JOBS)

build-release: deps web
	cmake -S . -B $(RELEASE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(RELEASE_BUILD) -j $(JOBS)

# Builds only what it runs (the service and the desktop host); the build
# folder regenerates itself when the CMake files change. It is configured
# again only when the demo's update signing key changed (run.sh --configure).
run: deps web
	@./scripts/run.sh --configure $(RELEASE_BUILD)
	cmake --build $(RELEASE_BUILD) -j $(JOBS) --target corvane-service corvane
	./scripts/run.sh $(RELEASE_BUILD)

# A newer desktop app (0.1.87), signed with the demo key, where `make run`'s
# service offers it: the demo app's next start shows the update notice.
demo-update: deps web
	@./scripts/run.sh --configure $(RELEASE_BUILD)
	cmake --build $(RELEASE_BUILD) -j $(JOBS) --target corvane-demo-next
	rm -rf var/demo-next && mkdir -p var/demo-next
	cp $(RELEASE_BUILD)/host/corvane-demo-next var/demo-next/corvane
	./scripts/make-release.sh -a var/demo-next -v 0.1.87 -k "$${CORVANE_DEMO_KEYS:-var/demo-keys}/minisign.key" -n "Demo update"

test: build-test web-e2e e2e/node_modules/.installed
	./scripts/test-all.sh $(TEST_BUILD)

bench: build-release
	./scripts/bench.sh $(RELEASE_BUILD)

clean:
	rm -rf build web/dist web/dist-e2e
