# Entry points. `make run` installs, builds and starts the app on $DISPLAY;
# `make test` installs, builds and runs every test suite.
BUILD ?= build
JOBS ?= $(shell nproc)
# Address of the wallpaper photo service; empty: wallpapers show their colours.
PHOTO_BASE ?=

.PHONY: all deps test-deps web build run test unit-test web-test e2e-test tsan-test bench clean

all: build

deps:
	scripts/install-deps.sh

test-deps:
	scripts/install-deps.sh --test

web/node_modules/.package-lock.json: web/package-lock.json
	cd web && npm ci --no-audit --no-fund
	touch $@

web: web/node_modules/.package-lock.json
	cd web && VITE_QUORVANE_PHOTO_BASE=$(PHOTO_BASE) npm run build

build: web
	cmake -S . -B $(BUILD) -G Ninja -DQV_PHOTO_BASE=$(PHOTO_BASE)
	cmake --build $(BUILD) -j $(JOBS)

run: deps build
	$(BUILD)/quorvane

unit-test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -L unit

web-test: web/node_modules/.package-lock.json
	cd web && npm test

e2e-test: build
	cd $(BUILD) && ctest --output-on-failure -j 2 -L e2e

tsan-test:
	cmake -S . -B $(BUILD)-tsan -G Ninja -DQV_SANITIZE=thread -DQV_BUILD_APP=OFF -DQV_BUILD_BENCH=OFF
	cmake --build $(BUILD)-tsan -j $(JOBS) --target concurrency_tests
	cd $(BUILD)-tsan && ctest --output-on-failure --repeat until-pass:2 -j $(JOBS) -L concurrency

test: test-deps build
	$(MAKE) web-test
	cd $(BUILD) && ctest --output-on-failure --repeat until-pass:2 -j $(JOBS)
	$(MAKE) tsan-test

bench: build
	$(BUILD)/bench/run-all

clean:
	rm -rf $(BUILD) $(BUILD)-tsan web/dist
