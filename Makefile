# make play: install what is missing, build, run the game on the demo content.
# make test: install what is missing, build, run every test.
JOBS ?= $(shell nproc)
GEN  := -G Ninja

.PHONY: play test build game configure deps format clean

deps:
	@scripts/deps.sh

# The optimised tree; `build` makes all of it, `game` only what play needs.
configure: deps
	cmake -S . -B build/release $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build build/release -j $(JOBS)

game: configure
	@echo "Building the game, its engine, plug-ins and content in build/release (no tests or benchmarks)..."
	@cmake --build build/release -j $(JOBS) --target play

# With a display the game draws through OpenGL; without one it runs silently
# on the memory device up to the main menu.
play: game
	@cd content && if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  VUX_DEVICE=$${VUX_DEVICE:-gl} ../build/release/bin/VUXKT; \
	else \
	  VUX_DEVICE=$${VUX_DEVICE:-memory} ALSOFT_DRIVERS=$${ALSOFT_DRIVERS:-null} \
	    SDL_VIDEODRIVER=$${SDL_VIDEODRIVER:-offscreen} ../build/release/bin/VUXKT; \
	fi

test: deps
	scripts/test.sh

format:
	find platform engine game plugins tools tests bench \( -name '*.cpp' -o -name '*.h' \) -print0 \
	  | xargs -0 -r clang-format -i

clean:
	rm -rf build
