# The two commands of a fresh machine: `make run` and `make test`.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
VELMO_BASE ?= $(CURDIR)/demo

.PHONY: all bootstrap configure build run test bench clean

all: build

bootstrap:
	@scripts/bootstrap

configure: bootstrap
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@mkdir -p $(VELMO_BASE)
	VELMO_BASE=$(VELMO_BASE) $(BUILD_DIR)/bin/velmo servizi

test: build
	@scripts/firebird-server
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# The numbering benchmark works through the local server, in a folder the server may write.
bench: build
	@scripts/firebird-server
	@for b in $(BUILD_DIR)/bench/*_bench; do echo "== $$b"; $$b || exit 1; done

clean:
	rm -rf $(BUILD_DIR)
