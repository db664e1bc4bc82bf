# The two commands a newcomer needs: `make run` and `make test`.
# Each installs its own Debian packages when missing and builds in its own folder.
BUILD_ROOT ?= build
JOBS ?= $(shell nproc)
SERVICE_HOST ?= localhost
CMAKE_COMMON = -G Ninja -DCMAKE_C_COMPILER=clang-19 -DCMAKE_CXX_COMPILER=clang++-19

.PHONY: run test bench

test:
	scripts/install-deps.sh test
	cmake -S . -B $(BUILD_ROOT)/test $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Debug \
	  -DWEBVIEW_SANITIZE=ON -DWEBVIEW_TESTS=ON -DWEBVIEW_BENCHMARKS=OFF
	cmake --build $(BUILD_ROOT)/test -j $(JOBS)
	scripts/run-tests.sh $(BUILD_ROOT)/test

run:
	scripts/install-deps.sh run
	cmake -S . -B $(BUILD_ROOT)/run $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DWEBVIEW_SANITIZE=OFF -DWEBVIEW_TESTS=OFF -DWEBVIEW_BENCHMARKS=OFF \
	  -DWEBVIEW_SERVICE_HOST=$(SERVICE_HOST)
	cmake --build $(BUILD_ROOT)/run -j $(JOBS)
	scripts/run-app.sh $(BUILD_ROOT)/run

bench:
	scripts/install-deps.sh test
	cmake -S . -B $(BUILD_ROOT)/bench $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Release \
	  -DWEBVIEW_SANITIZE=OFF -DWEBVIEW_TESTS=OFF -DWEBVIEW_BENCHMARKS=ON
	cmake --build $(BUILD_ROOT)/bench -j $(JOBS)
	scripts/run-benchmarks.sh $(BUILD_ROOT)/bench
