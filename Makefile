# Builds the engine through CMake, for tools that expect "make" in the
# source folder (OpenBench, fishtest):
#
#   make [CXX=clang++] [EXE=path/to/binary] [-j N]
#
# builds build-make/<compiler>/zerdo (Release, no tests) and, with EXE=,
# copies it to that name. "make clean" removes the build folder and EXE.
# The tests are built by tools/run-tests.sh (see the README).

BUILD_ROOT := build-make
CMAKE ?= cmake
BUILD_DIR := $(BUILD_ROOT)/$(notdir $(firstword $(CXX)))
ENGINE := $(BUILD_DIR)/zerdo

.PHONY: all clean FORCE
all: $(if $(EXE),$(EXE),$(ENGINE))

# CMake decides what to rebuild, so make always asks it; its build shares
# make's job slots (make -j N).
$(ENGINE): FORCE
	$(CMAKE) -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DZERDO_TESTS=OFF \
	  -DCMAKE_CXX_COMPILER="$(firstword $(CXX))"
	$(CMAKE) --build $(BUILD_DIR) --target zerdo

ifneq ($(EXE),)
$(EXE): $(ENGINE)
	cp $(ENGINE) $(EXE)
endif

clean:
	rm -rf $(BUILD_ROOT)
ifneq ($(EXE),)
	rm -f $(EXE)
endif

FORCE:
