# The two entry points: `make run` starts the game, `make test` runs every test.
# Both set up what is missing first (Debian packages, the virtual environment, the build).

PYTHON      ?= python3
VENV        := .venv
VPY         := $(VENV)/bin/python
BUILD_DIR   := build
BUILD_TYPE  ?= Release
JOBS        ?= $(shell nproc)
# pytest runs one worker per core; PYTEST_ARGS= (empty) runs it in one process.
PYTEST_ARGS ?= -n auto

.PHONY: run test build setup apt venv fonts ctest pytest clean

run: build fonts
	$(VPY) -m QuorvCode

test: build fonts
	@$(MAKE) --no-print-directory ctest pytest

ctest:
	ctest --test-dir $(BUILD_DIR) --output-on-failure --no-tests=error --timeout 300 -j $(JOBS)

pytest:
	$(VPY) -m pytest $(PYTEST_ARGS)

setup: apt venv

apt:
	@tools/setup/ensure_apt.sh

venv: apt $(VENV)/.installed

$(VENV)/.installed: tools/setup/requirements.txt
	test -x $(VPY) || $(PYTHON) -m venv $(VENV)
	$(VPY) -m pip install -q --upgrade pip
	$(VPY) -m pip install -q -r tools/setup/requirements.txt
	touch $@

$(BUILD_DIR)/CMakeCache.txt: | venv
	PATH="$(CURDIR)/$(VENV)/bin:$$PATH" cmake -S . -B $(BUILD_DIR) -G Ninja \
	    -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DPython_EXECUTABLE="$(CURDIR)/$(VPY)"

# The Chinese fonts come out of a Debian package; the step does nothing once they are extracted.
fonts: venv
	@$(VPY) tools/assets/extract_fonts.py

build: venv $(BUILD_DIR)/CMakeCache.txt
	PATH="$(CURDIR)/$(VENV)/bin:$$PATH" cmake --build $(BUILD_DIR) -j $(JOBS)

clean:
	rm -rf $(BUILD_DIR)
	find QuorvCode -name '*.so' -delete
