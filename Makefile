# Corvane: `make run` to try it, `make test` to check it. Both install what
# they need (Debian packages, npm dependencies) and can be run again safely.

SHELL := /bin/bash
JOBS ?= $(shell nproc)
TEST_BUILD := build/test
RELEASE_BUILD := build/release

.PHONY: all deps npm-deps web web-e2e build-test build-release run test bench clean

all: build-release

deps:
	@./scripts/install-deps.sh

# npm ci only when the lock file changed since the last install.
web/node_modules/.installed: web/package-lock.json
	cd web && npm ci --no-audit --no-fund
	@touch $@
e2e/node_modules/.installed: e2e/package-lock.json
	cd e2e && npm ci --no-audit --no-fund
	@touch $@
npm-deps: deps web/node_modules/.installed e2e/node_modules/.installed

web: npm-deps
	cd web && npm run build

# The end-to-end suite runs its own service on another port; this build of the
# interface points at it (web/.env.e2e).
web-e2e: web
	cd web && npx vite build --mode e2e --outDir dist-e2e

build-test: deps web web-e2e
	cmake -S . -B $(TEST_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCORVANE_SANITIZE=ON
	cmake --build $(TEST_BUILD) -j $(JOBS)

build-release: deps web
	cmake -S . -B $(RELEASE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(RELEASE_BUILD) -j $(JOBS)

run: build-release
	./scripts/run.sh $(RELEASE_BUILD)

test: build-test web-e2e
	./scripts/test-all.sh $(TEST_BUILD)

bench: build-release
	./scripts/bench.sh $(RELEASE_BUILD)

clean:
	rm -rf build web/dist web/dist-e2e
